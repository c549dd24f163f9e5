// Writing GIF files: the table and the indices (quantized, exact, bilevel), the entry kept for
// transparency, interlacing, comments, and round trips through our reader.
#include <gtest/gtest.h>

#include "io/codecs/gif/gif_format.h"
#include "io/image_io.h"
#include "support/test_support.h"
#include "io/codecs/gif/gif_builder.h"

namespace vm::test {
namespace {

// Outcome of one save: whether SaveToStream succeeded, the bytes it wrote (possibly partial on
// failure) and the error text TImageIO reported.
struct Written {
  bool ok;
  std::vector<uint8_t> bytes;
  std::string error;
};

// Runs setUp on the writer's parameters before saving, so each test changes only the fields it
// cares about; a failed save is returned rather than asserted, so tests can expect failure.
Written save(TIEBitmap& bitmap, const std::function<void(TIOParams&)>& setUp = nullptr) {
  TImageIO io(&bitmap);
  if (setUp) setUp(io.Params());
  TIEMemoryStream stream;
  const bool ok = io.SaveToStream(stream, 2);
  return {ok, stream.Data(), io.LastError()};
}

// Loads the bytes into a new bitmap; a failed load is reported through EXPECT_TRUE, but the bitmap
// is still returned. When native is false the default pixel format is used; params, when given,
// receives the parameters the load filled.
std::unique_ptr<TIEBitmap> reload(const std::vector<uint8_t>& bytes, TIOParams* params = nullptr, bool native = false) {
  auto bitmap = std::make_unique<TIEBitmap>();
  TImageIO io(bitmap.get());
  io.Params().NativePixelFormat = native;
  TIEMemoryStream stream(bytes);
  EXPECT_TRUE(io.LoadFromStream(stream)) << io.LastError();
  if (params) *params = io.Params();
  return bitmap;
}

// Offsets in a file we wrote: 13-byte header, global table, then the 8-byte control extension
// and the 10-byte descriptor.
size_t tableEnd(const std::vector<uint8_t>& f) { return 13 + 3 * (size_t(2) << (f[10] & 7)); }
// Entry i of the global colour table, which starts right after the 13-byte header at three bytes
// per entry; entry 255 lies at offsets 778 to 780.
TRGB tableEntry(const std::vector<uint8_t>& f, int i) { return rgb(f[13 + i * 3], f[14 + i * 3], f[15 + i * 3]); }

TEST(GifWriter, AlphaKeepsTheLastEntryForTransparency) {
  TIEBitmap bitmap = noiseBitmap(40, 30, ie24RGB, 3);
  TIEBitmap* alpha = bitmap.AlphaChannel();
  // Alpha 0 where (x + y) is a multiple of 3, otherwise 128 on columns that are multiples of 7,
  // otherwise 255; for example (7,1) gets 128 and (1,0) gets 255.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) alpha->Scanline(y)[x] = (x + y) % 3 == 0 ? 0 : (x % 7 == 0 ? 128 : 255);
  const auto out = save(bitmap);
  ASSERT_TRUE(out.ok) << out.error;
  const auto& f = out.bytes;
  EXPECT_EQ(f[10], 0xF7);  // a global table of 256 entries
  EXPECT_EQ(tableEntry(f, 255), rgb(0, 0, 0));
  // With 256 entries the table ends at 13 + 768 = 781; offset 3 into the control extension is its
  // packed flags byte and offset 6 is the transparent index.
  const size_t control = tableEnd(f);
  EXPECT_EQ(f[control + 3] & 1, 1);   // transparency flag
  EXPECT_EQ(f[control + 6], 255);     // transparent index
  const auto back = reload(f);
  // GIF transparency is all or nothing, so only fully opaque pixels come back opaque; a
  // half-transparent 128 such as (7,1) comes back as 0.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(back->AlphaChannel()->Scanline(y)[x], alpha->Scanline(y)[x] == 255 ? 255 : 0) << x << "," << y;
}

TEST(GifWriter, FewColoursAreKeptExactlyInOrderOfAppearance) {
  TIEBitmap bitmap(50, 20, ie24RGB);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 50; ++x) {
      // Colour c first appears at raster position c: row 0 holds c = 0..49 and row 1 holds 50..99.
      // So (3,1) gives c = 53, and entry 53 of the table must hold that colour.
      const int c = (y * 50 + x) % 100;
      bitmap.SetPixels(x, y, rgb(uint8_t(c * 2), uint8_t(255 - c), uint8_t(c * 37)));
    }
  const auto out = save(bitmap);
  ASSERT_TRUE(out.ok) << out.error;
  for (int c = 0; c < 100; ++c) EXPECT_EQ(tableEntry(out.bytes, c), rgb(uint8_t(c * 2), uint8_t(255 - c), uint8_t(c * 37)));
  EXPECT_TRUE(samePixels(*reload(out.bytes), bitmap));
}

TEST(GifWriter, InterlacedRowsRoundTrip) {
  TIEBitmap bitmap = noiseBitmap(13, 37, ie8p, 9);
  const auto out = save(bitmap, [](TIOParams& p) { p.GIF_Interlaced = true; });
  ASSERT_TRUE(out.ok) << out.error;
  // Skips the 8-byte control extension; byte 9 of the 10-byte descriptor holds its flags, where
  // 0x40 marks interlaced rows.
  EXPECT_EQ(out.bytes[tableEnd(out.bytes) + 8 + 9] & 0x40, 0x40);
  TIOParams params;
  // Loaded natively, the palette image comes back with its indices, so samePixels compares it to
  // the source without conversion.
  const auto back = reload(out.bytes, &params, true);
  EXPECT_TRUE(params.GIF_Interlaced);
  EXPECT_TRUE(samePixels(*back, bitmap));
}

TEST(GifWriter, PaletteImagesRoundTripAtEveryDepth) {
  for (int bits = 2; bits <= 8; ++bits) {
    SCOPED_TRACE(bits);
    TIEBitmap bitmap = noiseBitmap(301, 97, ie8p, uint32_t(bits));
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x) bitmap.Scanline(y)[x] &= uint8_t((1 << bits) - 1);
    const auto out = save(bitmap, [&](TIOParams& p) { p.BitsPerSample = bits; });
    ASSERT_TRUE(out.ok) << out.error;
    // The size field n stands for 2 << n entries, so n = bits - 1 gives exactly 1 << bits entries.
    EXPECT_EQ(out.bytes[10] & 7, bits - 1);
    // Both sides go to RGB, so the check holds even if the file's table differs from the source
    // palette in order.
    TIEBitmap expected(bitmap);
    expected.SetPixelFormat(ie24RGB);
    TIEBitmap back(*reload(out.bytes));
    back.SetPixelFormat(ie24RGB);
    EXPECT_TRUE(samePixels(back, expected));
  }
}

TEST(GifWriter, BilevelImagesWithAndWithoutAlpha) {
  TIEBitmap bitmap = noiseBitmap(21, 5, ie1g, 4);
  const auto plain = save(bitmap, [](TIOParams& p) { p.BitsPerSample = 1; });
  ASSERT_TRUE(plain.ok);
  // Only the global-table flag is set and the size field is 0, so the table has two entries.
  EXPECT_EQ(plain.bytes[10], 0x80);
  EXPECT_TRUE(samePixels(*reload(plain.bytes), bitmap));

  // The transparent pixels need an entry of their own: the file has 2 bits.
  bitmap.AlphaChannel()->Fill(255);
  // A single transparent pixel at (3,2) is enough to force the larger table.
  bitmap.AlphaChannel()->Scanline(2)[3] = 0;
  const auto withAlpha = save(bitmap, [](TIOParams& p) { p.BitsPerSample = 1; });
  ASSERT_TRUE(withAlpha.ok);
  const auto& f = withAlpha.bytes;
  // Size field 1 means four entries, and the control extension names entry 3 as transparent.
  EXPECT_EQ(f[10] & 7, 1);
  EXPECT_EQ(f[tableEnd(f) + 6], 3);
  const auto back = reload(f);
  EXPECT_EQ(back->AlphaChannel()->GetPixels_ie8(3, 2), 0);
  EXPECT_EQ(back->AlphaChannel()->GetPixels_ie8(4, 2), 255);
  TIEBitmap expected(bitmap);
  expected.SetPixelFormat(ie24RGB);
  // The transparent pixel at (3,2) is skipped, because only its alpha is checked.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 21; ++x)
      if (x != 3 || y != 2) {
        ASSERT_EQ(back->GetPixels(x, y), expected.GetPixels(x, y));
      }
}

TEST(GifWriter, TwoColourImagesKeepTheirColoursAtOneBit) {
  // Yellow is met first, but the darker navy takes entry 0.
  const TRGB yellow = rgb(255, 255, 0), navy = rgb(0, 0, 128);
  TIEBitmap bitmap(19, 7, ie24RGB);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 19; ++x) bitmap.SetPixels(x, y, (x * 3 + y) % 5 == 0 ? navy : yellow);
  // Making (0,0) yellow puts yellow first in raster order, so entry 0 going to navy shows that
  // order of appearance does not decide the table here.
  bitmap.SetPixels(0, 0, yellow);
  const auto out = save(bitmap, [](TIOParams& p) { p.BitsPerSample = 1; });
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.bytes[10], 0x80);
  EXPECT_EQ(tableEntry(out.bytes, 0), navy);
  EXPECT_EQ(tableEntry(out.bytes, 1), yellow);
  EXPECT_TRUE(samePixels(*reload(out.bytes), bitmap));

  // A third colour: the bitmap's own conversion to black and white.
  bitmap.SetPixels(5, 5, rgb(10, 200, 10));
  const auto three = save(bitmap, [](TIOParams& p) { p.BitsPerSample = 1; });
  ASSERT_TRUE(three.ok) << three.error;
  // With three colours at one bit, the table is plain black then white, not colours taken from the
  // image.
  EXPECT_EQ(tableEntry(three.bytes, 0), rgb(0, 0, 0));
  EXPECT_EQ(tableEntry(three.bytes, 1), rgb(255, 255, 255));
}

TEST(GifWriter, LongCommentLinesAreSplitIntoSubBlocks) {
  TIEBitmap bitmap = noiseBitmap(4, 4, ie24RGB);
  const std::string longLine(600, 'x');
  const auto out = save(bitmap, [&](TIOParams& p) { p.GIF_Comments = {"short", "", longLine}; });
  ASSERT_TRUE(out.ok);
  const auto& f = out.bytes;
  // The comment extension ends the file: 0x21 0xFE, sub-blocks of 5, 255, 255, 90, then 0.
  const size_t commentSize = 2 + 6 + 256 + 256 + 91 + 1;
  ASSERT_GT(f.size(), commentSize + 1);
  // The last byte is the 0x3B trailer, so the comment extension starts 612 bytes before it.
  const size_t at = f.size() - 1 - commentSize;
  EXPECT_EQ(f[at], 0x21);
  EXPECT_EQ(f[at + 1], 0xFE);
  EXPECT_EQ(f[at + 2], 5);
  // at + 8 is the first length byte after the 5-byte "short" block, at + 2 + 1 + 5.
  EXPECT_EQ(f[at + 8], 255);
  EXPECT_EQ(f.back(), 0x3B);
  TIOParams params;
  reload(f, &params);
  // Each sub-block comes back as its own comment, and the empty comment is absent.
  EXPECT_EQ(params.GIF_Comments, (std::vector<std::string>{"short", std::string(255, 'x'), std::string(255, 'x'),
                                                            std::string(90, 'x')}));
}

TEST(GifWriter, FrameParametersAreWritten) {
  TIEBitmap bitmap = noiseBitmap(5, 5, ie24RGB);
  const auto out = save(bitmap, [](TIOParams& p) {
    p.GIF_Action = ioGIF_RestorePrev;
    p.GIF_DelayTime = 321;
    p.GIF_XPos = 7;
    p.GIF_YPos = 9;
    p.GIF_Version = "GIF87a";
  });
  ASSERT_TRUE(out.ok);
  TIOParams params;
  params.GIF_RAWLoad = true;
  auto bitmapBack = std::make_unique<TIEBitmap>();
  TImageIO io(bitmapBack.get());
  io.Params().GIF_RAWLoad = true;
  TIEMemoryStream stream(out.bytes);
  ASSERT_TRUE(io.LoadFromStream(stream));
  EXPECT_EQ(io.Params().GIF_Version, "GIF87a");
  EXPECT_EQ(io.Params().GIF_Action, ioGIF_RestorePrev);
  EXPECT_EQ(io.Params().GIF_DelayTime, 321);
  EXPECT_EQ(io.Params().GIF_XPos, 7);
  EXPECT_EQ(io.Params().GIF_YPos, 9);
}

TEST(GifWriter, NoEncoderWritesNoImage) {
  TIEBitmap bitmap = noiseBitmap(5, 5, ie24RGB);
  // The engine's encoder is global, so it is saved and put back right after the save and before
  // any expectation, which keeps later tests unaffected.
  const TGIFLZWCompFunc engineEncoder = DefGIF_LZWCOMPFUNC();
  DefGIF_LZWCOMPFUNC() = nullptr;
  const auto out = save(bitmap);
  DefGIF_LZWCOMPFUNC() = engineEncoder;
  EXPECT_FALSE(out.ok);
  // A replacement encoder in the parameters is used instead of the engine's.
  int calls = 0;
  const auto replaced = save(bitmap, [&](TIOParams& p) {
    // Forwards to the engine's encoder so the file is still valid; calls == 1 shows one encoder
    // call for the single image.
    p.GIF_LZWCompFunc = [&](TIEStream& s, int h, int w, int bits, const uint8_t* indices, bool interlaced) {
      ++calls;
      engineEncoder(s, h, w, bits, indices, interlaced);
    };
  });
  EXPECT_TRUE(replaced.ok);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vm::test
