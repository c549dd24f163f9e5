// The bitmap's own I/O parameters: made on first use, copied by AssignEx and AssignRect when
// asked, kept by the operations that only replace pixels; and a bitmap made from a file.
#include <gtest/gtest.h>

#include "image/exception.h"
#include "io/codecs/gif/gif_builder.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// A 4 x 3 picture whose parameters say it came from "a.tif" at 72 dpi.
TIEBitmap described() {
  TIEBitmap b = noiseBitmap(4, 3, ie24RGB, 5);
  b.Params().FileName = "a.tif";
  b.Params().FileType = ioTIFF;
  b.Params().SetDpi(72);
  return b;
}

TEST(BitmapParams, MadeOnFirstUseForThisBitmap) {
  TIEBitmap b(5, 2, ie8g);
  EXPECT_FALSE(b.HasParams());
  TIOParams& p = b.Params();
  EXPECT_TRUE(b.HasParams());
  EXPECT_EQ(p.AttachedTo, &b);
  EXPECT_EQ(p.Width, 5);
  EXPECT_EQ(p.Height, 2);
  EXPECT_EQ(p.DpiX(), IEGlobalSettings().DefaultDPIX);
  EXPECT_EQ(&b.Params(), &p) << "one record per bitmap";
}

TEST(BitmapParams, AssignExCopiesThemOnlyWhenAsked) {
  TIEBitmap source = described();
  EXPECT_EQ(source.Params().AttachedTo, &source) << "a copy belongs to the new bitmap";

  TIEBitmap with, without;
  without.Params().FileName = "own.png";
  with.AssignEx(source, true);
  without.AssignEx(source, false);
  EXPECT_TRUE(samePixels(with, source));
  EXPECT_TRUE(samePixels(without, source));
  EXPECT_EQ(with.Params().FileName, "a.tif");
  EXPECT_EQ(with.Params().DpiX(), 72);
  EXPECT_EQ(with.Params().AttachedTo, &with);
  EXPECT_EQ(without.Params().FileName, "own.png");

  // The copy is a copy: changing it leaves the source as it was.
  with.Params().SetDpi(600);
  EXPECT_EQ(source.Params().DpiX(), 72);

  // A source that never had parameters gives the defaults.
  TIEBitmap plain(2, 2, ie24RGB);
  with.Assign(plain);
  EXPECT_TRUE(with.Params().FileName.empty());
  EXPECT_EQ(with.Params().DpiX(), IEGlobalSettings().DefaultDPIX);
}

TEST(BitmapParams, AssignRectCopiesThemWhenAsked) {
  TIEBitmap source = described();
  source.AlphaChannel()->SetPixels_ie8(2, 1, 40);
  for (const bool assignParams : {true, false}) {
    SCOPED_TRACE(assignParams);
    TIEBitmap part;
    part.Params().FileName = "own.png";
    part.AssignRect(source, TIERect{1, 1, 9, 9}, assignParams);  // clipped to 3 x 2
    EXPECT_EQ(part.Width(), 3);
    EXPECT_EQ(part.Height(), 2);
    EXPECT_EQ(part.GetPixels(0, 0), source.GetPixels(1, 1));
    EXPECT_EQ(part.AlphaChannel()->GetPixels_ie8(1, 0), 40);
    EXPECT_EQ(part.Params().FileName, assignParams ? "a.tif" : "own.png");
  }
  TIEBitmap outside;
  outside.AssignRect(source, TIERect{10, 10, 12, 12}, true);
  EXPECT_TRUE(outside.IsEmpty());
}

TEST(BitmapParams, PixelOperationsKeepThem) {
  TIEBitmap b = described();
  b.SetPixelFormat(ie8g);
  EXPECT_EQ(b.Params().FileName, "a.tif");
  ASSERT_TRUE(b.Resize(8, 8, 0));
  EXPECT_EQ(b.Params().DpiX(), 72);
  TIEBitmap copy(b);
  EXPECT_EQ(copy.Params().FileName, "a.tif");
}

// Frame 1 of a two-frame GIF: green over the red of frame 0 in its right half.
std::vector<uint8_t> twoFrameGif() {
  GifBuilder gif(2, 1, {rgb(255, 0, 0), rgb(0, 255, 0)});
  gif.control(ioGIF_DontRemove, 0).image({0, 0, 2, 1, {0, 0}, false, {}, 2});
  gif.control(ioGIF_DontRemove, 0).image({1, 0, 1, 1, {1}, false, {}, 2});
  return gif.bytes();
}

TEST(BitmapFromFile, ReadsWithTheGivenOptionsAndKeepsTheDescription) {
  ScratchDir dir;
  const auto path = dir / "two.gif";
  writeFile(path, twoFrameGif());

  TIOParams options;
  options.SetImageIndex(1);
  TIEBitmap b(path, &options);
  ASSERT_EQ(b.Width(), 2);
  EXPECT_EQ(b.GetPixels(0, 0), rgb(255, 0, 0));
  EXPECT_EQ(b.GetPixels(1, 0), rgb(0, 255, 0));
  EXPECT_EQ(options.FileType, ioGIF);
  EXPECT_EQ(options.ImageCount(), 2);
  EXPECT_EQ(options.FileName, path);
  EXPECT_EQ(b.Params().FileType, ioGIF);
  EXPECT_EQ(b.Params().ImageIndex(), 1);
  EXPECT_EQ(b.Params().AttachedTo, &b);

  TIEBitmap first(path);
  EXPECT_EQ(first.GetPixels(1, 0), rgb(255, 0, 0));
}

TEST(BitmapFromFile, UnreadableFilesRaise) {
  ScratchDir dir;
  writeFile(dir / "text.gif", std::string("no picture here, only words"));
  auto truncated = twoFrameGif();
  truncated.resize(10);
  writeFile(dir / "short.gif", truncated);
  for (const char* name : {"missing.gif", "text.gif", "short.gif"}) {
    SCOPED_TRACE(name);
    TIOParams options;
    EXPECT_THROW(TIEBitmap(dir / name, &options), EIEException);
  }
}

}  // namespace
}  // namespace vm::test
