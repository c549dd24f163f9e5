// The PCX reader on files built byte by byte.
#include <gtest/gtest.h>

#include "io/codecs/pcx/pcx_format.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "support/raster_test_support.h"

namespace vm::test {
namespace {

using Loaded = LoadedImage;

Loaded load(const std::vector<uint8_t>& bytes) { return loadBytes(bytes, ioPCX); }

// Header, data and tail are joined without any check, so a test can give data or a palette that
// disagrees with the header, as the refusal cases do.
std::vector<uint8_t> pcxFile(PcxHeader h, const std::vector<uint8_t>& data, const std::vector<uint8_t>& tail = {}) {
  uint8_t header[kPcxHeaderSize];
  h.serialize(header);
  std::vector<uint8_t> file(header, header + kPcxHeaderSize);
  file.insert(file.end(), data.begin(), data.end());
  file.insert(file.end(), tail.begin(), tail.end());
  return file;
}

// Sizes go in as inclusive maxima, so width 3 stores xMax 2; encoding 1 is run-length and 0 is
// raw.
PcxHeader header(int width, int height, int bits, int planes, int bytesPerLine, int encoding = 1) {
  PcxHeader h;
  h.xMax = uint16_t(width - 1);
  h.yMax = uint16_t(height - 1);
  h.bitsPerPixel = uint8_t(bits);
  h.planes = uint8_t(planes);
  h.bytesPerLine = uint16_t(bytesPerLine);
  h.encoding = uint8_t(encoding);
  h.hDpi = h.vDpi = 72;
  return h;
}

// A 256-colour palette whose entry i is (i, 255 - i, 7), with a marker byte.
std::vector<uint8_t> trailingPalette(uint8_t marker = kPcxPaletteMarker) {
  std::vector<uint8_t> tail{marker};
  // The tail is 769 bytes: the marker, then 256 red, green, blue triples.
  for (int i = 0; i < 256; ++i) tail.insert(tail.end(), {uint8_t(i), uint8_t(255 - i), 7});
  return tail;
}

TEST(PcxReader, RunsCrossPlaneLinesAndScanLines) {
  // 3 x 2 pixels, 3 planes of 4 bytes: one run of 13 zeros and one of 11 200s cover all 24 bytes.
  const std::vector<uint8_t> data = {0xC0 | 13, 0, 0xC0 | 11, 200};
  Loaded l = load(pcxFile(header(3, 2, 8, 3, 4), data));
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.bitmap->GetPixels(0, 0), (TRGB{0, 0, 0}));       // r, g, b all in the first run
  // TRGB braces list blue, green, red here: red 0 comes from byte 12, and green and blue 200 from
  // bytes 16 and 20.
  EXPECT_EQ(l.bitmap->GetPixels(0, 1), (TRGB{200, 200, 0}));   // red from run one, green and blue from run two
  EXPECT_EQ(l.params.BitsPerSample, 8);
  EXPECT_EQ(l.params.SamplesPerPixel, 3);
  EXPECT_EQ(l.params.DpiX(), 72);
}

TEST(PcxReader, TrailingPaletteWhateverItsMarker) {
  for (uint8_t marker : {uint8_t(kPcxPaletteMarker), uint8_t(0)}) {
    // Index 250 is at least 0xC0, so it can only be written as a run of one (0xC1). With entry i =
    // (i, 255 - i, 7), index 5 reads as red 5, green 250, blue 7, even when the marker is 0.
    Loaded l = load(pcxFile(header(2, 1, 8, 1, 2), {5, 0xC1, 250}, trailingPalette(marker)));
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_EQ(l.bitmap->GetPixels(0, 0), (TRGB{7, 250, 5}));
    EXPECT_EQ(l.bitmap->GetPixels(1, 0), (TRGB{7, 5, 250}));
    EXPECT_EQ(l.params.ColorMapCount(), 256);
  }
}

TEST(PcxReader, SixteenColoursInFourPlanesOrPacked) {
  PcxHeader h = header(8, 1, 1, 4, 2, 0);
  for (int i = 0; i < 16; ++i) h.palette[size_t(i)] = TRGB{uint8_t(i), uint8_t(i * 2), uint8_t(i * 3)};
  // Pixel x has index x + 8 * (x == 0): plane k holds bit k of each index.
  const std::vector<uint8_t> planes = {0x55, 0, 0x33, 0, 0x0F, 0, 0x80, 0};
  // At width 8, the second byte of each plane line is padding, which the reader must skip.
  Loaded l = load(pcxFile(h, planes));
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.bitmap->PixelFormat(), ie24RGB);
  EXPECT_EQ(l.params.BitsPerSample, 4);
  EXPECT_EQ(l.params.SamplesPerPixel, 1);
  EXPECT_EQ(l.params.ColorMapCount(), 16);
  EXPECT_EQ(GetFileTypeStr(l.params), "PaintBrush (PCX Uncompressed)");
  EXPECT_EQ(l.bitmap->GetPixels(0, 0), h.palette[8]);
  for (int x = 1; x < 8; ++x) EXPECT_EQ(l.bitmap->GetPixels(x, 0), h.palette[size_t(x)]) << x;

  PcxHeader packed = header(3, 1, 4, 1, 2, 0);
  packed.palette = h.palette;
  // Pixels are packed high nibble first: 0x9A gives indices 9 and 10, and 0xF0 gives 15 plus a pad
  // nibble.
  Loaded p = load(pcxFile(packed, {0x9A, 0xF0}));
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.bitmap->GetPixels(0, 0), h.palette[9]);
  EXPECT_EQ(p.bitmap->GetPixels(2, 0), h.palette[15]);
}

TEST(PcxReader, OneBitPalettes) {
  struct Case {
    TRGB entry0, entry1;
    TIEPixelFormat format;
    TRGB pixel0;
  } cases[] = {
      {{0, 0, 0}, {255, 255, 255}, ie1g, {0, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}, ie1g, {0, 0, 0}},  // no palette given: black and white
      {{255, 255, 255}, {0, 0, 0}, ie1g, {255, 255, 255}},
      {{0, 0, 255}, {255, 0, 0}, ie24RGB, {0, 0, 255}},
  };
  for (const auto& c : cases) {
    PcxHeader h = header(9, 1, 1, 1, 2, 0);
    h.palette[0] = c.entry0;
    h.palette[1] = c.entry1;
    // Bits run MSB first. 0x7F gives pixel 0 index 0 and pixels 1 to 7 index 1, and the top bit of
    // 0x80 gives pixel 8 index 1, so pixel 8 must match pixel 1.
    Loaded l = load(pcxFile(h, {0x7F, 0x80}));
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_EQ(l.bitmap->PixelFormat(), c.format);
    EXPECT_EQ(l.bitmap->GetPixels(0, 0), c.pixel0);
    EXPECT_EQ(l.bitmap->GetPixels(8, 0), l.bitmap->GetPixels(1, 0));
  }
}

TEST(PcxReader, RefusesHeadersThatWouldReadOutOfBounds) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"x min above x max", [] {
         PcxHeader h = header(4, 1, 8, 3, 4);
         h.xMin = 10;
         return pcxFile(h, {0xC0 | 12, 1});
       }()},
      {"bytes per line below the width", pcxFile(header(16, 1, 8, 3, 4), std::vector<uint8_t>(48))},
      {"bytes per line below the width in bits", pcxFile(header(17, 1, 1, 1, 2), std::vector<uint8_t>(4))},
      {"palette offset inside the header", pcxFile(header(2, 1, 8, 1, 2), {1, 2, 3})},
      {"5 bits", pcxFile(header(2, 1, 5, 1, 2), std::vector<uint8_t>(900))},
      {"7 bits", pcxFile(header(2, 1, 7, 1, 2), std::vector<uint8_t>(900))},
      {"9 bits", pcxFile(header(2, 1, 9, 1, 4), std::vector<uint8_t>(8))},
      {"encoding 2", pcxFile(header(2, 1, 8, 3, 2, 2), std::vector<uint8_t>(6))},
      {"manufacturer", [] {
         PcxHeader h = header(2, 1, 8, 3, 2);
         h.manufacturer = 11;
         return pcxFile(h, std::vector<uint8_t>(6));
       }()},
      {"header cut", std::vector<uint8_t>(100, 10)},
  };
  // Each case must fail and leave a message. For example, 17 one-bit pixels need 3 bytes per line,
  // not 2, and 3 data bytes leave no room for a 769-byte palette after the header.
  for (const auto& c : cases) {
    Loaded l = load(c.file);
    EXPECT_FALSE(l.ok) << c.name;
    EXPECT_FALSE(l.error.empty()) << c.name;
  }
}

TEST(PcxReader, TruncatedDataFailsButKeepsTheLinesRead) {
  // 1 x 3 pixels, 3 planes of 2 bytes: two full lines, then the data ends.
  Loaded l = load(pcxFile(header(1, 3, 8, 3, 2, 0), {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 9}));
  EXPECT_FALSE(l.ok);
  ASSERT_EQ(l.bitmap->Height(), 3);
  EXPECT_EQ(l.bitmap->GetPixels(0, 1), (TRGB{6, 5, 4}));
}

}  // namespace
}  // namespace vm::test
