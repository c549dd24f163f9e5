// The BMP reader on small bitmaps built byte by byte: header variants, depths, bit fields,
// RLE, and the files that once read out of bounds or reported success for nothing.
#include <gtest/gtest.h>

#include <climits>
#include "bmp_fixture.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "support/raster_test_support.h"

namespace vm::test {
namespace {

using Loaded = LoadedImage;

Loaded load(const std::vector<uint8_t>& bytes, const std::function<void(TIOParams&)>& setup = {}) {
  return loadBytes(bytes, ioBMP, setup);
}

TRGB px(const TIEBitmap& b, int x, int y) { return b.GetPixels(x, y); }

// Two rows of 2 x 24-bit pixels (6 bytes + 2 padding each).
std::vector<uint8_t> rows24(std::initializer_list<TRGB> top, std::initializer_list<TRGB> bottom, bool topDown) {
  Bytes b;
  for (const auto* row : topDown ? std::array{&top, &bottom} : std::array{&bottom, &top}) {
    for (const TRGB& c : *row) b.u8(c.b).u8(c.g).u8(c.r);
    b.u16(0);
  }
  return b.data;
}

TEST(BmpReader, TopDownAndBottomUpRowsLoadAlike) {
  const TRGB a{1, 2, 3}, b{4, 5, 6}, c{7, 8, 9}, d{10, 11, 12};
  BmpLayout up{.width = 2, .height = 2, .pixels = rows24({a, b}, {c, d}, false)};
  BmpLayout down{.width = 2, .height = -2, .pixels = rows24({a, b}, {c, d}, true)};
  for (const auto& layout : {up, down}) {
    Loaded l = load(bmpFile(layout));
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_EQ(l.params.Height, 2);
    EXPECT_EQ(px(*l.bitmap, 0, 0), a);
    EXPECT_EQ(px(*l.bitmap, 1, 0), b);
    EXPECT_EQ(px(*l.bitmap, 0, 1), c);
    EXPECT_EQ(px(*l.bitmap, 1, 1), d);
  }
}

// Pixels 0 1 1 0 0 0 0 0 | 1 ... in one row of 9.
TEST(BmpReader, OneBitPalettes) {
  const std::vector<uint8_t> row = {0x60, 0x80, 0, 0};
  struct Case {
    TRGB entry0, entry1;
    TIEPixelFormat format;
    TRGB first, second;  // pixels 0 and 1 as read
  } cases[] = {
      {{0, 0, 0}, {255, 255, 255}, ie1g, {0, 0, 0}, {255, 255, 255}},
      {{255, 255, 255}, {0, 0, 0}, ie1g, {255, 255, 255}, {0, 0, 0}},  // inverted bits
      {{255, 0, 0}, {0, 0, 255}, ie24RGB, {255, 0, 0}, {0, 0, 255}},   // blue, red: shown in colour
  };
  for (const auto& c : cases) {
    Loaded l = load(bmpFile({.width = 9, .height = 1, .bits = 1, .palette = {c.entry0, c.entry1}, .pixels = row}));
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_EQ(l.bitmap->PixelFormat(), c.format);
    EXPECT_EQ(px(*l.bitmap, 0, 0), c.first);
    EXPECT_EQ(px(*l.bitmap, 1, 0), c.second);
    EXPECT_EQ(px(*l.bitmap, 8, 0), c.second);
    EXPECT_EQ(l.params.ColorMapCount(), 2);
  }
  // With NativePixelFormat a coloured 1-bit image keeps its indices.
  Loaded native = load(bmpFile({.width = 9, .height = 1, .bits = 1, .palette = {{255, 0, 0}, {0, 0, 255}}, .pixels = row}),
                       [](TIOParams& p) { p.NativePixelFormat = true; });
  ASSERT_EQ(native.bitmap->PixelFormat(), ie8p);
  EXPECT_EQ(native.bitmap->GetPixels_ie8(1, 0), 1);
  EXPECT_EQ(native.bitmap->Palette(1), (TRGB{0, 0, 255}));
}

TEST(BmpReader, PaletteDepthsAndIndicesPastThePalette) {
  const std::vector<TRGB> palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
  struct Case {
    uint16_t bits;
    std::vector<uint8_t> row;  // indices 0, 2, 1, 7 (7 is past the 3-entry palette)
  } cases[] = {
      {2, {0x27, 0, 0, 0}},  // 00 10 01 11 -> 0 2 1 3
      {4, {0x02, 0x17, 0, 0}},
      {8, {0, 2, 1, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    Loaded l = load(bmpFile({.width = 4, .height = 1, .bits = c.bits, .coloursUsed = 3, .palette = palette, .pixels = c.row}));
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_EQ(px(*l.bitmap, 0, 0), palette[0]);
    EXPECT_EQ(px(*l.bitmap, 1, 0), palette[2]);
    EXPECT_EQ(px(*l.bitmap, 2, 0), palette[1]);
    EXPECT_EQ(px(*l.bitmap, 3, 0), (TRGB{0, 0, 0}));  // past the palette: black, not a read past it
    EXPECT_EQ(l.params.ColorMapCount(), 3);
    EXPECT_EQ(l.params.BitsPerSample, c.bits);
  }
}

TEST(BmpReader, SixteenBitLayouts) {
  struct Case {
    const char* name;
    uint32_t compression;
    std::vector<uint32_t> masks;
    uint16_t value;
    TRGB expected;
  } cases[] = {
      {"5-5-5 without masks", 0, {}, 0x7FFF, {248, 248, 248}},
      {"5-5-5 red", 0, {}, 0x7C00, {0, 0, 248}},
      {"5-6-5 bit fields", 3, {0xF800, 0x07E0, 0x001F}, 0xFFFF, {248, 252, 248}},
      {"4-4-4-4 bit fields", 3, {0x0F00, 0x00F0, 0x000F}, 0x0A5F, {0xF0, 0x50, 0xA0}},
      // Two, three and one bits: channels narrower than their sum of 8 (no shift goes negative).
      {"2-3-1 bit fields", 3, {0x0030, 0x000E, 0x0001}, 0x003F, {128, 224, 192}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l = load(bmpFile({.width = 1, .height = 1, .bits = 16, .compression = c.compression, .masks = c.masks,
                             .pixels = {uint8_t(c.value), uint8_t(c.value >> 8), 0, 0}}));
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_EQ(px(*l.bitmap, 0, 0), c.expected);
    EXPECT_EQ(l.params.BitsPerSample, 5);
    EXPECT_EQ(l.params.SamplesPerPixel, 3);
  }
}

TEST(BmpReader, ThirtyTwoBitAlpha) {
  auto file = [](std::vector<uint8_t> alphas, uint32_t headerSize = 40) {
    Bytes pixels;
    for (uint8_t a : alphas) pixels.u8(30).u8(20).u8(10).u8(a);
    std::vector<uint32_t> masks;
    if (headerSize != 40) masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    return bmpFile({.headerSize = headerSize, .width = int32_t(alphas.size()), .height = 1, .bits = 32,
                    .compression = headerSize != 40 ? 3u : 0u, .masks = masks, .pixels = pixels.data});
  };
  auto withAlpha = [](TIOParams& p) { p.BMP_HandleTransparency = true; };
  EXPECT_FALSE(load(file({0, 0}), withAlpha).bitmap->HasAlphaChannel());
  EXPECT_FALSE(load(file({255, 255}), withAlpha).bitmap->HasAlphaChannel());
  EXPECT_FALSE(load(file({0, 128})).bitmap->HasAlphaChannel());
  for (uint32_t headerSize : {40u, 56u, 108u, 124u}) {
    Loaded l = load(file({0, 128}, headerSize), withAlpha);
    ASSERT_TRUE(l.bitmap->HasAlphaChannel()) << headerSize;
    EXPECT_EQ(l.bitmap->AlphaChannel()->GetPixels_ie8(1, 0), 128);
    EXPECT_EQ(px(*l.bitmap, 1, 0), (TRGB{30, 20, 10}));
  }
}

// Masks whose order is not the usual one, from a 52-byte header.
TEST(BmpReader, BitFieldsFromA52ByteHeader) {
  Loaded l = load(bmpFile({.headerSize = 52, .width = 1, .height = 1, .bits = 32, .compression = 3,
                           .masks = {0x000000FF, 0x0000FF00, 0x00FF0000}, .pixels = {1, 2, 3, 0}}));
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(px(*l.bitmap, 0, 0), (TRGB{3, 2, 1}));
  EXPECT_EQ(l.params.BMP_Version, ioBMP_BM);
}

TEST(BmpReader, Rle8AbsoluteRunsAndDeltas) {
  const std::vector<TRGB> palette = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}};
  // Stored row 0: 5 5 5 1 2 3 (one pad byte after the odd absolute run), then a delta of two
  // right and one up from x = 1 of stored row 1, then a run of two.
  const std::vector<uint8_t> data = {3, 5, 0, 3, 1, 2, 3, 0, 0, 0,  // row 0
                                     1, 4, 0, 2, 2, 1, 2, 1, 0, 1};  // row 1: 4, move to x 3 of row 2
  Loaded l = load(bmpFile({.width = 6, .height = 3, .bits = 8, .compression = 1, .palette = palette, .pixels = data}));
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.params.BMP_Compression, ioBMP_RLE);
  const TIEBitmap& b = *l.bitmap;
  const int bottom = 2;
  const uint8_t expectedBottom[] = {5, 5, 5, 1, 2, 3};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(px(b, x, bottom).r, expectedBottom[x]) << x;
  EXPECT_EQ(px(b, 0, 1).r, 4);
  EXPECT_EQ(px(b, 1, 1).r, 0);  // not reached: black
  EXPECT_EQ(px(b, 3, 0).r, 1);
  EXPECT_EQ(px(b, 4, 0).r, 1);
  EXPECT_EQ(px(b, 2, 0).r, 0);
}

TEST(BmpReader, Rle4RunsAlternateNibbles) {
  std::vector<TRGB> palette(16);
  for (int i = 0; i < 16; ++i) palette[size_t(i)] = TRGB{uint8_t(i), uint8_t(i), uint8_t(i)};
  // A run of 5 of 0x12, an absolute run of 3 (a b c packed, no pad), an end of bitmap.
  const std::vector<uint8_t> data = {5, 0x12, 0, 3, 0xAB, 0xC0, 0, 1};
  Loaded l = load(bmpFile({.width = 8, .height = 1, .bits = 4, .compression = 2, .palette = palette, .pixels = data}));
  ASSERT_TRUE(l.ok) << l.error;
  const uint8_t expected[] = {1, 2, 1, 2, 1, 10, 11, 12};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(px(*l.bitmap, x, 0).r, expected[x]) << x;
}

// Encoders that code a row up to its padded length put pixels past the right edge; they are
// dropped instead of landing on the row's last pixel.
TEST(BmpReader, RlePixelsPastTheRightEdgeAreDropped) {
  const std::vector<TRGB> palette = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  for (uint32_t compression : {1u, 2u}) {
    const uint8_t one = compression == 1 ? 1 : 0x11, two = compression == 1 ? 2 : 0x22;
    Loaded l = load(bmpFile({.width = 3, .height = 1, .bits = uint16_t(compression == 1 ? 8 : 4), .compression = compression,
                             .palette = palette, .pixels = {3, one, 1, two, 0, 1}}));
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_EQ(px(*l.bitmap, 2, 0).r, 1) << compression;
  }
}

// The RLE data length came from the header's file size: a huge value must not size a buffer.
TEST(BmpReader, RleDataLengthComesFromTheStream) {
  const std::vector<TRGB> palette = {{0, 0, 0}, {9, 9, 9}};
  Loaded l = load(bmpFile({.width = 2, .height = 1, .bits = 8, .compression = 1, .palette = palette,
                           .pixels = {2, 1, 0, 1}, .fileSize = 0xFFFFFFF0}));
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(px(*l.bitmap, 1, 0).r, 9);
}

TEST(BmpReader, ResolutionAndHeaderVariants) {
  Loaded l = load(bmpFile({.width = 1, .height = 1, .pelsPerMeter = 3780, .pixels = {0, 0, 0, 0}}));
  EXPECT_EQ(l.params.DpiX(), 96);
  EXPECT_EQ(l.params.DpiY(), 96);
  EXPECT_EQ(l.params.BMP_Version, ioBMP_BM3);
  EXPECT_EQ(GetFileTypeStr(l.params), "Windows Bitmap (BMP v3)");
  Loaded none = load(bmpFile({.width = 1, .height = 1, .pixels = {0, 0, 0, 0}}));
  EXPECT_EQ(none.params.DpiX(), 300);
  const std::pair<uint32_t, TIOBMPVersion> variants[] = {{12, ioBMP_BMOS2V1}, {64, ioBMP_BMOS2V2}, {108, ioBMP_V4},
                                                         {124, ioBMP_V5}, {16, ioBMP_BM}};
  for (auto [size, version] : variants) {
    Loaded v = load(bmpFile({.headerSize = size, .width = 1, .height = 1, .pixels = {1, 2, 3, 0}}));
    ASSERT_TRUE(v.ok) << size << ": " << v.error;
    EXPECT_EQ(v.params.BMP_Version, version);
    EXPECT_EQ(px(*v.bitmap, 0, 0), (TRGB{1, 2, 3}));
  }
}

// Headers that must be refused rather than read past, allocated from or shown as an image.
TEST(BmpReader, RefusesInvalidHeaders) {
  struct Case {
    const char* name;
    BmpLayout layout;
  } cases[] = {
      {"height INT_MIN", {.width = 1, .height = INT_MIN, .pixels = {0, 0, 0, 0}}},
      {"negative width", {.width = -5, .height = 1, .pixels = {0, 0, 0, 0}}},
      {"zero width", {.width = 0, .height = 1}},
      {"width x height above the budget", {.width = INT_MAX, .height = INT_MAX}},
      {"header size 8", {.headerSize = 8}},
      {"unknown bit count", {.bits = 7, .pixels = {0, 0, 0, 0}}},
      {"JPEG compression", {.bits = 0, .compression = 4, .pixels = {0xFF, 0xD8}}},
      {"RLE8 at 24 bits", {.bits = 24, .compression = 1, .pixels = {0, 1}}},
  };
  for (const auto& c : cases) {
    Loaded l = load(bmpFile(c.layout));
    EXPECT_FALSE(l.ok) << c.name;
    EXPECT_FALSE(l.error.empty()) << c.name;
  }
}

TEST(BmpReader, TruncatedPixelsFailButKeepTheRowsRead) {
  std::vector<uint8_t> file = bmpFile({.width = 1, .height = 3, .pixels = {9, 9, 9, 0, 8, 8, 8, 0, 7, 7, 7, 0}});
  file.erase(file.end() - 5, file.end());  // the last stored (top) row is cut
  Loaded l = load(file);
  EXPECT_FALSE(l.ok);
  ASSERT_EQ(l.bitmap->Height(), 3);
  EXPECT_EQ(px(*l.bitmap, 0, 2), (TRGB{9, 9, 9}));
  EXPECT_EQ(px(*l.bitmap, 0, 1), (TRGB{8, 8, 8}));
}

TEST(BmpReader, PreviewReadsTheHeaderOnly) {
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  TIEMemoryStream stream(bmpFile({.width = 3, .height = 2, .bits = 8, .coloursUsed = 1, .palette = {{1, 2, 3}}}));
  ASSERT_TRUE(io.ParamsFromStream(stream, ioBMP));
  EXPECT_EQ(io.Params().Width, 3);
  EXPECT_EQ(io.Params().Height, 2);
  EXPECT_EQ(io.Params().BitsPerSample, 8);
  EXPECT_EQ(io.Params().SamplesPerPixel, 1);
  EXPECT_TRUE(bitmap.IsEmpty());
}

}  // namespace
}  // namespace vm::test
