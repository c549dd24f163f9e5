// Reading GIF files built in the test: pixel formats, composition and disposal, frame
// indexes, interlacing, comments, and damaged or hostile files.
#include <gtest/gtest.h>

#include "image/global_settings.h"
#include "image/system_colors.h"
#include "io/codecs/gif/gif_animation.h"
#include "io/codecs/gif/gif_frame.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "support/test_support.h"
#include "io/codecs/gif/gif_builder.h"

namespace vm::test {
namespace {

// Holds everything one load leaves behind: success, the bitmap, a copy of the parameters and the
// error text.
struct Loaded {
  bool ok = false;
  TIEBitmap bitmap;
  TIOParams params;
  std::string error;
};

// Loads the bytes through a memory stream with the given frame index, raw-load flag and
// native-format flag, then copies out the parameters and error text once loading ends.
std::unique_ptr<Loaded> load(const std::vector<uint8_t>& file, int index = 0, bool raw = false, bool native = false) {
  auto result = std::make_unique<Loaded>();
  TImageIO io(&result->bitmap);
  io.Params().SetImageIndex(index);
  io.Params().GIF_RAWLoad = raw;
  io.Params().NativePixelFormat = native;
  TIEMemoryStream stream(file);
  result->ok = io.LoadFromStream(stream);
  result->params = io.Params();
  result->error = io.LastError();
  return result;
}

// Builds a frame of width times height pixels all set to one index, not interlaced, with no local
// table. The default of 2 bits suits the four-colour tables used here.
GifBuilder::Image filled(int left, int top, int width, int height, uint8_t index, int bits = 2) {
  return {left, top, width, height, std::vector<uint8_t>(size_t(width) * height, index), false, {}, bits};
}

// Indices 0 to 3 are red, green, blue and white, so filled(..., k) draws colour k.
const std::vector<TRGB> kRGBW = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 255, 255)};

TEST(GifReader, PixelFormatFollowsTheTable) {
  struct Case {
    std::vector<TRGB> table;
    bool native;
    TIEPixelFormat format;
  };
  // Black then white loads as ie1g. White then black, or four colours without the native flag,
  // loads as ie24RGB; four colours with the flag stay ie8p. Converted to colour, pixel 1 shows
  // table entry 1 in every case.
  const Case cases[] = {
      {{rgb(0, 0, 0), rgb(255, 255, 255)}, false, ie1g},
      {{rgb(255, 255, 255), rgb(0, 0, 0)}, false, ie24RGB},
      {kRGBW, true, ie8p},
      {kRGBW, false, ie24RGB},
  };
  for (const auto& c : cases) {
    GifBuilder::Image im{0, 0, 2, 1, {0, 1}, false, {}, 2};
    const auto r = load(GifBuilder(2, 1, c.table).image(im).bytes(), 0, false, c.native);
    ASSERT_TRUE(r->ok) << r->error;
    EXPECT_EQ(r->bitmap.PixelFormat(), c.format);
    TIEBitmap rgbCopy(r->bitmap);
    rgbCopy.SetPixelFormat(ie24RGB);
    EXPECT_EQ(rgbCopy.GetPixels(1, 0), c.table[1]);
    // Two entries need 1 bit per index, and four need 2.
    EXPECT_EQ(r->params.BitsPerSample, c.table.size() == 2 ? 1 : 2);
    EXPECT_EQ(r->params.ColorMapCount(), int(c.table.size()));
  }
}

// Frame 0 fills the screen red, frame 1 (restored afterwards) draws green, frame 2 draws blue:
// frame 2 shows red and blue only.
TEST(GifReader, TheViewShowsTheTransparentOrBackgroundColour) {
  // Background index 3 (white); a frame with transparent index 1 (green) or none.
  for (const int transparent : {1, -1}) {
    // Background index 3 is white; the frame is red, and transparent index 1, when present, names
    // green.
    GifBuilder gif(2, 1, kRGBW, 3);
    gif.control(ioGIF_None, 0, transparent).image(filled(0, 0, 2, 1, 0));
    TIEBitmap bitmap;
    TImageIO io(&bitmap);
    TColor viewBackground = clBtnFace;
    // Records the colour the load hands to the attached view; clBtnFace remaining means no call
    // came.
    io.AttachedView.SetBackground = [&](TColor c) { viewBackground = c; };
    TIEMemoryStream stream(gif.bytes());
    ASSERT_TRUE(io.LoadFromStream(stream)) << io.LastError();
    EXPECT_EQ(viewBackground, transparent >= 0 ? makeColor(0, 255, 0) : makeColor(255, 255, 255)) << transparent;
    TIEMemoryStream again(gif.bytes());
    viewBackground = clBtnFace;
    ASSERT_TRUE(io.ParamsFromStream(again));
    EXPECT_EQ(viewBackground, clBtnFace) << "reading the header leaves the view alone";
  }
}

TEST(GifReader, RestorePreviousPutsBackTheCanvas) {
  GifBuilder gif(4, 4, kRGBW);
  gif.control(ioGIF_None, 10).image(filled(0, 0, 4, 4, 0));
  gif.control(ioGIF_RestorePrev, 20).image(filled(0, 0, 2, 2, 1));
  gif.control(ioGIF_None, 30).image(filled(2, 2, 2, 2, 2));
  // Index 2 asks for the third composition; its delay, 30, is the third frame's own, and the count
  // covers all three frames.
  const auto r = load(gif.bytes(), 2);
  ASSERT_TRUE(r->ok) << r->error;
  EXPECT_EQ(r->bitmap.GetPixels(0, 0), rgb(255, 0, 0));
  EXPECT_EQ(r->bitmap.GetPixels(3, 3), rgb(0, 0, 255));
  EXPECT_EQ(r->params.GIF_DelayTime, 30);
  EXPECT_EQ(r->params.ImageCount(), 3);
  // Frame 1 on its own still shows green, because restoring happens only before the next frame is
  // drawn.
  const auto before = load(gif.bytes(), 1);
  EXPECT_EQ(before->bitmap.GetPixels(0, 0), rgb(0, 255, 0));
}

TEST(GifReader, DrawBackgroundClearsTheFrameToTransparent) {
  GifBuilder gif(4, 2, kRGBW, 3);
  // Frame 0, red over the left half, is disposed to the background before frame 1 draws green on
  // the right half.
  gif.control(ioGIF_DrawBackground, 0).image(filled(0, 0, 2, 2, 0));
  gif.control(ioGIF_None, 0).image(filled(2, 0, 2, 2, 1));
  const auto r = load(gif.bytes(), 1);
  ASSERT_TRUE(r->ok) << r->error;
  // The cleared area becomes transparent, with the colour of background index 3 (white), while
  // frame 1's pixels stay opaque.
  EXPECT_EQ(r->bitmap.AlphaChannel()->GetPixels_ie8(0, 0), 0);
  EXPECT_EQ(r->bitmap.GetPixels(0, 0), rgb(255, 255, 255));  // the background colour
  EXPECT_EQ(r->bitmap.AlphaChannel()->GetPixels_ie8(3, 1), 255);
  EXPECT_EQ(r->params.GIF_Background, rgb(255, 255, 255));
}

TEST(GifReader, IndexPastTheLastFrameLoadsTheLastComposition) {
  GifBuilder gif(3, 1, kRGBW);
  // Frame k is one pixel at x = k in colour k, with delay k.
  for (uint8_t k = 0; k < 3; ++k) gif.control(ioGIF_None, k).image(filled(k, 0, 1, 1, k));
  // Index 5 is past the 3 frames and gives the last composition, red to blue across the row, while
  // GIF_ImageIndex reports the 5 asked for.
  const auto r = load(gif.bytes(), 5);
  ASSERT_TRUE(r->ok) << r->error;
  EXPECT_EQ(r->params.ImageCount(), 3);
  EXPECT_EQ(r->params.GIF_ImageIndex, 5);
  EXPECT_EQ(r->bitmap.GetPixels(2, 0), rgb(0, 0, 255));
  EXPECT_EQ(r->bitmap.GetPixels(0, 0), rgb(255, 0, 0));
  // Loading the frame alone needs a frame that exists.
  EXPECT_FALSE(load(gif.bytes(), 5, true)->ok);
}

TEST(GifReader, RawLoadGivesTheFrameAloneWithItsTransparency) {
  GifBuilder gif(8, 8, kRGBW);
  gif.control(ioGIF_None, 0).image(filled(0, 0, 8, 8, 0));
  // Frame 1 is 2 by 1 at (3, 4) with indices 2 and 1 and transparent index 2 (blue), so its first
  // pixel is transparent and its second opaque.
  gif.control(ioGIF_DontRemove, 5, 2).image({3, 4, 2, 1, {2, 1}, false, {}, 2});
  const auto r = load(gif.bytes(), 1, true);
  ASSERT_TRUE(r->ok) << r->error;
  // A raw load gives the frame's own width rather than the screen's 8, and reports the frame's
  // place in GIF_XPos and GIF_YPos.
  EXPECT_EQ(r->bitmap.Width(), 2);
  EXPECT_EQ(r->params.GIF_XPos, 3);
  EXPECT_EQ(r->params.GIF_YPos, 4);
  EXPECT_EQ(r->params.GIF_Action, ioGIF_DontRemove);
  EXPECT_TRUE(r->params.GIF_FlagTranspColor);
  EXPECT_EQ(r->params.GIF_TranspColor, rgb(0, 0, 255));
  EXPECT_EQ(r->bitmap.AlphaChannel()->GetPixels_ie8(0, 0), 0);
  EXPECT_EQ(r->bitmap.AlphaChannel()->GetPixels_ie8(1, 0), 255);
}

TEST(GifReader, InterlacedRowsLandInDisplayOrder) {
  // A 1 by 10 column whose row y holds index y. With 16 greys whose red equals the index, reading
  // red back as y shows each interlaced row went to its display row.
  GifBuilder::Image im{0, 0, 1, 10, {}, true, {}, 4};
  for (uint8_t y = 0; y < 10; ++y) im.indices.push_back(y);
  std::vector<TRGB> greys;
  for (int i = 0; i < 16; ++i) greys.push_back(rgb(uint8_t(i), uint8_t(i), uint8_t(i)));
  const auto r = load(GifBuilder(1, 10, greys).image(im).bytes());
  ASSERT_TRUE(r->ok) << r->error;
  for (int y = 0; y < 10; ++y) EXPECT_EQ(r->bitmap.GetPixels(0, y).r, y);
  EXPECT_TRUE(r->params.GIF_Interlaced);
  EXPECT_EQ(GetFileTypeStr(r->params), "GIF Image (GIF Interlaced)");
}

// The engine decodes a frame row by row into the bitmap; a decoder set in the parameters gets
// the whole frame's buffer instead. Both give the same picture.
TEST(GifReader, DecoderSetInTheParametersDecodesTheFrame) {
  for (const bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced);
    // Index i*7/5 % 16 varies along and across rows, and the table gives each index a different
    // colour, so a misplaced row or pixel changes the picture.
    GifBuilder::Image im{0, 0, 37, 23, {}, interlaced, {}, 4};
    for (int i = 0; i < 37 * 23; ++i) im.indices.push_back(uint8_t(i * 7 / 5 % 16));
    std::vector<TRGB> greys;
    for (int i = 0; i < 16; ++i) greys.push_back(rgb(uint8_t(i * 16), uint8_t(i), uint8_t(255 - i)));
    const auto file = GifBuilder(37, 23, greys).image(im).bytes();
    const auto own = load(file);
    ASSERT_TRUE(own->ok) << own->error;
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x) ASSERT_EQ(own->bitmap.GetPixels(x, y), greys[im.indices[size_t(y * 37 + x)]]);

    TIEBitmap bitmap;
    TImageIO io(&bitmap);
    int calls = 0;
    // A decoder set in the parameters receives the stream, frame height and width, an output
    // buffer, the interlace flag and the colour count. This one counts its calls and passes
    // everything to the default decoder.
    io.Params().GIF_LZWDecompFunc = [&](TIEStream& s, int h, int w, uint8_t* out, bool il, int colours) {
      ++calls;
      GIFDefaultLZWDecompress(s, h, w, out, il, colours);
    };
    TIEMemoryStream stream(file);
    ASSERT_TRUE(io.LoadFromStream(stream)) << io.LastError();
    // One frame means one call, covering the whole frame.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(samePixels(bitmap, own->bitmap));
  }
}

TEST(GifReader, CommentSubBlocksAreLines) {
  // The third sub-block starts with a zero byte and adds no line; the first two become one line
  // each.
  const auto r = load(GifBuilder(1, 1, kRGBW).comment({"abc", "de", std::string("\0x", 2)}).image(filled(0, 0, 1, 1, 0)).bytes());
  ASSERT_TRUE(r->ok);
  EXPECT_EQ(r->params.GIF_Comments, (std::vector<std::string>{"abc", "de"}));
}

TEST(GifReader, PlayerMatchesDirectLoadsInAnyOrder) {
  GifBuilder gif(6, 6, kRGBW);
  // Disposal k % 4 runs through the values 0 to 3, frame 3 has transparent index 1, and frame k is
  // 6 - k wide at (k, k / 2) with delay k.
  for (int k = 0; k < 6; ++k)
    gif.control(k % 4, k, k == 3 ? 1 : -1).image(filled(k, k / 2, 6 - k, 2, uint8_t(k % 4)));
  const auto file = gif.bytes();
  ScratchDir dir;
  writeFile(dir / "a.gif", file);
  GifAnimation player;
  ASSERT_TRUE(player.open(dir / "a.gif"));
  ASSERT_EQ(player.frameCount(), 6);
  EXPECT_EQ(player.delay(4), 4);
  // The order repeats frames and jumps back, so each requested frame must match a fresh direct
  // load whatever was played before it.
  for (int k : {0, 1, 2, 3, 4, 5, 5, 2, 4, 0}) {
    TIEBitmap played;
    TIOParams params;
    ASSERT_TRUE(player.frame(k, played, &params));
    const auto direct = load(file, k);
    EXPECT_TRUE(samePixels(played, direct->bitmap)) << k;
    EXPECT_TRUE(samePixels(*played.AlphaChannel(), *direct->bitmap.AlphaChannel())) << k;
    EXPECT_EQ(params.GIF_DelayTime, direct->params.GIF_DelayTime);
  }
  TIEBitmap none;
  // Frame 6 is past the six frames and is refused.
  EXPECT_FALSE(player.frame(6, none));
}

// Damaged and hostile files load what they hold or fail cleanly.
TEST(GifReader, DamagedFiles) {
  const std::vector<TRGB> two = {rgb(10, 10, 10), rgb(200, 200, 200)};
  // Packs each code into its given width, least significant bit first, as GIF code streams are
  // packed.
  auto codes = [](std::initializer_list<std::pair<int, int>> list) {
    LsbBitWriter w;
    for (auto [code, width] : list) w.write(uint32_t(code), width);
    return w.finish();
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool loads;
  };
  const GifBuilder::Image one{0, 0, 2, 1, {}, false, {}, 2};
  auto header = GifBuilder(2, 1, two).bytes(false);
  // With minimum code size 2, clear is 4, end is 5 and codes start 3 bits wide. After a clear and
  // one literal the next free code is 6, so 7 cannot be decoded, while a missing end code or a
  // missing first clear still yields pixels. Minimum code size 9 puts clear at 512 and end at 513
  // with 10-bit codes; literal 300 names no table colour yet still loads.
  const Case cases[] = {
      {"no signature", {'G', 'I', 'X', '8', '9', 'a', 2, 0, 1, 0, 0, 0, 0, 0x3B}, false},
      {"ends after the header", header, false},
      {"no image", GifBuilder(2, 1, two).bytes(), false},
      {"no end code", GifBuilder(2, 1, two).rawImage(one, 2, codes({{4, 3}, {1, 3}})).bytes(), true},
      {"no clear code first", GifBuilder(2, 1, two).rawImage(one, 2, codes({{1, 3}, {0, 3}, {5, 3}})).bytes(), true},
      {"code above the next free code", GifBuilder(2, 1, two).rawImage(one, 2, codes({{4, 3}, {1, 3}, {7, 3}})).bytes(), false},
      {"minimum code size 10", GifBuilder(2, 1, two).rawImage(one, 10, codes({{1024, 11}})).bytes(), false},
      {"minimum code size 9, literals past the table",
       GifBuilder(2, 1, two).rawImage(one, 9, codes({{512, 10}, {300, 10}, {1, 10}, {513, 10}})).bytes(), true},
      {"background and transparent index past a 2-entry table",
       GifBuilder(2, 1, two, 200).control(0, 0, 77).image(filled(0, 0, 2, 1, 1)).bytes(), true},
      {"no colour table at all", GifBuilder(2, 1, {}, 3).control(0, 0, 3).image(filled(0, 0, 2, 1, 3)).bytes(), true},
      {"frame over the pixel budget", GifBuilder(2, 1, two).rawImage({0, 0, 65535, 65535, {}, false, {}, 2}, 2, {}).bytes(),
       false},
      {"huge frame with no data", GifBuilder(2, 1, two).rawImage({0, 0, 65100, 10, {}, false, {}, 2}, 2, {}).bytes(), false},
      {"image data cut short", [&] {
         // Dropping the last 3 bytes of a file with no trailer removes the zero block and the
         // final code bytes; the frame still loads.
         auto f = GifBuilder(2, 1, two).image(filled(0, 0, 2, 1, 1)).bytes(false);
         f.resize(f.size() - 3);
         return f;
       }(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = load(c.file);
    EXPECT_EQ(r->ok, c.loads) << r->error;
    // A failed load must explain itself in the error text.
    if (!c.loads) {
      EXPECT_FALSE(r->error.empty());
    }
  }
}

TEST(GifReader, IndicesPastTheTableShowItsFirstColour) {
  const std::vector<TRGB> two = {rgb(10, 10, 10), rgb(200, 200, 200)};
  // An 8-bit code stream over a 2-entry table: index 7 names no colour.
  GifBuilder gif(2, 1, two, 200);
  // Bits 8 gives an 8-bit code stream, while background 200 and transparent index 77 lie past the
  // 2 table entries.
  gif.control(0, 0, 77).image({0, 0, 2, 1, {7, 1}, false, {}, 8});
  const auto r = load(gif.bytes());
  ASSERT_TRUE(r->ok) << r->error;
  // Index 7 shows entry 0. Colours named past the table read as black, and the out-of-range
  // transparent index creates no alpha plane.
  EXPECT_EQ(r->bitmap.GetPixels(0, 0), rgb(10, 10, 10));
  EXPECT_EQ(r->bitmap.GetPixels(1, 0), rgb(200, 200, 200));
  EXPECT_EQ(r->params.GIF_Background, rgb(0, 0, 0));
  EXPECT_EQ(r->params.GIF_TranspColor, rgb(0, 0, 0));
  EXPECT_FALSE(r->bitmap.HasAlphaChannel());
}

TEST(GifReader, HeaderOnlyReadDescribesTheFrame) {
  GifBuilder gif(9, 7, kRGBW);
  gif.control(ioGIF_RestorePrev, 42, 1).image(filled(1, 2, 3, 4, 1));
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  TIEMemoryStream stream(gif.bytes());
  // This reads only the header of a one-frame file. Width is the frame's 3 and GIF_WinWidth the
  // screen's 9, the control block's delay and disposal are read too, and the bitmap stays empty.
  ASSERT_TRUE(io.ParamsFromStream(stream));
  EXPECT_EQ(io.Params().Width, 3);
  EXPECT_EQ(io.Params().GIF_WinWidth, 9);
  EXPECT_EQ(io.Params().GIF_DelayTime, 42);
  EXPECT_EQ(io.Params().GIF_Action, ioGIF_RestorePrev);
  EXPECT_TRUE(bitmap.IsEmpty());
}

// A first frame smaller than its screen and placed inside it: reading the header says what
// loading gives, the composed canvas for an animation, the frame for a one-frame file or a
// raw load.
TEST(GifReader, HeaderOnlyReadAndLoadAgreeOnTheSize) {
  struct Case {
    int frames;
    bool raw;
    int width, height, xPos, yPos;
  };
  // Two composed frames give the 9 by 7 screen at (0, 0); one frame, or a raw load, gives the
  // first frame's 3 by 4 at (1, 2).
  const Case cases[] = {
      {2, false, 9, 7, 0, 0},
      {1, false, 3, 4, 1, 2},
      {2, true, 3, 4, 1, 2},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames, raw " << c.raw);
    GifBuilder gif(9, 7, kRGBW);
    gif.control(ioGIF_DontRemove, 0).image(filled(1, 2, 3, 4, 1));
    if (c.frames == 2) gif.control(ioGIF_DontRemove, 0).image(filled(5, 5, 2, 2, 2));
    const auto path = dir / "offset.gif";
    writeFile(path, gif.bytes());

    TIEBitmap header, loaded;
    TImageIO describe(&header), load(&loaded);
    // Both readers get the same raw flag, so the header read describes what the load returns.
    for (TImageIO* io : {&describe, &load}) io->Params().GIF_RAWLoad = c.raw;
    ASSERT_TRUE(describe.ParamsFromFile(path)) << describe.LastError();
    ASSERT_TRUE(load.LoadFromFile(path, ioGIF)) << load.LastError();
    EXPECT_EQ(loaded.Width(), c.width);
    EXPECT_EQ(loaded.Height(), c.height);
    for (const TIOParams* p : {&describe.Params(), &load.Params()}) {
      EXPECT_EQ(p->Width, c.width);
      EXPECT_EQ(p->Height, c.height);
      EXPECT_EQ(p->OriginalWidth, c.width);
      EXPECT_EQ(p->GIF_XPos, c.xPos);
      EXPECT_EQ(p->GIF_YPos, c.yPos);
      EXPECT_EQ(p->GIF_WinWidth, 9);
    }
    EXPECT_EQ(describe.Params().GIF_Action, load.Params().GIF_Action);
  }
}

}  // namespace
}  // namespace vm::test
