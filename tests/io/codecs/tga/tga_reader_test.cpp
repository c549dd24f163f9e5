// The Targa reader on files built byte by byte.
#include <gtest/gtest.h>

#include "io/codecs/tga/tga_format.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "support/raster_test_support.h"

namespace vm::test {
namespace {

using Loaded = LoadedImage;

// Reads the bytes as a Targa file by naming ioTGA.
Loaded load(const std::vector<uint8_t>& bytes) { return loadBytes(bytes, ioTGA); }

// Returns the serialized header (kTgaHeaderSize bytes) followed by rest, with no footer. Callers
// put the ID field, colour map and pixels into rest in file order.
std::vector<uint8_t> tgaFile(TgaHeader h, const std::vector<uint8_t>& rest) {
  uint8_t raw[kTgaHeaderSize];
  h.serialize(raw);
  std::vector<uint8_t> file(raw, raw + kTgaHeaderSize);
  file.insert(file.end(), rest.begin(), rest.end());
  return file;
}

// Sets only type, depth, size and descriptor; callers change the other fields on the returned
// copy. Targa types used here: 1 mapped, 2 true colour, 3 grey, and 10 for RLE true colour.
TgaHeader header(int type, int depth, int width, int height, uint8_t descriptor = 0) {
  TgaHeader h;
  h.imageType = uint8_t(type);
  h.depth = uint8_t(depth);
  h.width = uint16_t(width);
  h.height = uint16_t(height);
  h.descriptor = descriptor;
  return h;
}

TEST(TgaReader, RowAndPixelOrders) {
  // Pixels a b / c d stored in each of the four orders.
  const std::vector<uint8_t> a = {1, 1, 1}, b = {2, 2, 2}, c = {3, 3, 3}, d = {4, 4, 4};
  auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // Bit 5 of the descriptor means top to bottom and bit 4 right to left. So 0x00 stores the bottom
  // row first (c d a b), 0x10 gives d c b a, and 0x30 gives b a d c. Each must read back as a b /
  // c d, with r of 1 to 4.
  const std::pair<uint8_t, std::vector<uint8_t>> orders[] = {
      {0x00, cat({c, d, a, b})}, {0x20, cat({a, b, c, d})}, {0x10, cat({d, c, b, a})}, {0x30, cat({b, a, d, c})}};
  for (const auto& [descriptor, pixels] : orders) {
    // A 2x2 image at 24 bits. Each pixel's three bytes are equal, so byte order does not matter
    // and checking r is enough.
    Loaded l = load(tgaFile(header(2, 24, 2, 2, descriptor), pixels));
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_EQ(l.bitmap->GetPixels(0, 0).r, 1) << int(descriptor);
    EXPECT_EQ(l.bitmap->GetPixels(1, 0).r, 2) << int(descriptor);
    EXPECT_EQ(l.bitmap->GetPixels(0, 1).r, 3) << int(descriptor);
    EXPECT_EQ(l.bitmap->GetPixels(1, 1).r, 4) << int(descriptor);
  }
}

TEST(TgaReader, RunLengthPacketsGoOnIntoTheNextRow) {
  // 3 x 2, top to bottom: a run of 4 of (9,8,7), then a raw packet of 2.
  Loaded l = load(tgaFile(header(10, 24, 3, 2, 0x20), {0x83, 7, 8, 9, 0x01, 1, 1, 1, 2, 2, 2}));
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_TRUE(l.params.TGA_Compressed);
  EXPECT_EQ(GetFileTypeStr(l.params), "Targa Image (TARGA Compressed)");
  // In 0x83, the high bit marks a run and the low 7 bits plus 1 give 4 pixels. The run fills row
  // 0's three pixels and pixel 0 of row 1. Then 0x01 is a raw packet of 2 pixels. TRGB lists blue
  // first, matching the file's byte order.
  EXPECT_EQ(l.bitmap->GetPixels(2, 0), (TRGB{7, 8, 9}));
  EXPECT_EQ(l.bitmap->GetPixels(0, 1), (TRGB{7, 8, 9}));
  EXPECT_EQ(l.bitmap->GetPixels(1, 1), (TRGB{1, 1, 1}));
  EXPECT_EQ(l.bitmap->GetPixels(2, 1), (TRGB{2, 2, 2}));
}

TEST(TgaReader, ThirtyTwoBitAlphaOnlyWhenSomeIsBelow255) {
  Loaded opaque = load(tgaFile(header(2, 32, 2, 1), {1, 2, 3, 255, 4, 5, 6, 255}));
  ASSERT_TRUE(opaque.ok) << opaque.error;
  // Both alphas are 255, so no alpha channel is made, yet SamplesPerPixel still reports the file's
  // 4.
  EXPECT_FALSE(opaque.bitmap->HasAlphaChannel());
  EXPECT_EQ(opaque.params.SamplesPerPixel, 4);
  Loaded mixed = load(tgaFile(header(2, 32, 2, 1), {1, 2, 3, 255, 4, 5, 6, 40}));
  ASSERT_TRUE(mixed.bitmap->HasAlphaChannel());
  EXPECT_EQ(mixed.bitmap->AlphaChannel()->GetPixels_ie8(1, 0), 40);
  EXPECT_EQ(mixed.bitmap->GetPixels(1, 0), (TRGB{4, 5, 6}));
}

TEST(TgaReader, GreyWithoutColourMap) {
  // Type 3 at 8 bits has no map. Each byte becomes a grey with three equal channels, so 200 reads
  // as (200, 200, 200).
  Loaded l = load(tgaFile(header(3, 8, 2, 1), {0, 200}));
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_TRUE(l.params.TGA_GrayLevel);
  EXPECT_EQ(l.params.BitsPerSample, 8);
  EXPECT_EQ(l.params.SamplesPerPixel, 1);
  EXPECT_EQ(l.bitmap->GetPixels(1, 0), (TRGB{200, 200, 200}));
}

// The 15- and 16-bit entries are little-endian 5-5-5 words, red in the high bits, each 5-bit value
// times 8. So 0x7C00 is red 31, read as 248, and 0x03E0 is green. 24- and 32-bit entries are blue,
// green, red, and the 32-bit fourth byte becomes alpha. 8-bit entries are grey.
TEST(TgaReader, ColourMapEntrySizes) {
  struct Case {
    uint8_t entryBits;
    std::vector<uint8_t> entry;
    TRGB colour;
  } cases[] = {
      {16, {0x00, 0x7C}, {0, 0, 248}},
      {15, {0xE0, 0x03}, {0, 248, 0}},
      {24, {1, 2, 3}, {1, 2, 3}},
      {32, {1, 2, 3, 4}, {1, 2, 3}},
      {8, {77}, {77, 77, 77}},
  };
  for (const auto& c : cases) {
    TgaHeader h = header(1, 8, 1, 1);
    h.mapType = 1;
    h.mapLength = 1;
    h.mapEntrySize = c.entryBits;
    std::vector<uint8_t> rest = c.entry;
    // The map starts right after the header because idLength is 0, and the single pixel follows
    // the map.
    rest.push_back(0);  // the pixel: index 0
    Loaded l = load(tgaFile(h, rest));
    ASSERT_TRUE(l.ok) << int(c.entryBits) << ": " << l.error;
    EXPECT_EQ(l.bitmap->GetPixels(0, 0), c.colour) << int(c.entryBits);
    EXPECT_EQ(l.bitmap->HasAlphaChannel(), c.entryBits == 32);
    // Even grey 8-bit map entries leave TGA_GrayLevel false. Only type 3 sets it, as the grey test
    // shows.
    EXPECT_FALSE(l.params.TGA_GrayLevel);
  }
}

// A first index plus length above 256 used to write past the 256-entry palette.
TEST(TgaReader, ColourMapBeyond256EntriesIsCut) {
  // Entries 250 to 269 overrun a 256-entry palette. Those for indices 256 and above are dropped,
  // and the rest keep their places.
  TgaHeader h = header(1, 8, 2, 1);
  h.mapType = 1;
  h.mapFirst = 250;
  h.mapLength = 20;
  h.mapEntrySize = 24;
  std::vector<uint8_t> rest;
  for (int i = 0; i < 20; ++i) rest.insert(rest.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
  rest.insert(rest.end(), {255, 250});
  Loaded l = load(tgaFile(h, rest));
  ASSERT_TRUE(l.ok) << l.error;
  // Pixel index 255 takes entry 255 - 250 = 5, read as (5, 5, 5). Index 250 takes entry 0.
  EXPECT_EQ(l.bitmap->GetPixels(0, 0), (TRGB{5, 5, 5}));
  EXPECT_EQ(l.bitmap->GetPixels(1, 0), (TRGB{0, 0, 0}));
}

// 4-bit images used to be written but never read.
TEST(TgaReader, FourBitIndicesTwoToAByte) {
  // Three 4-bit indices, high nibble first: 0x3A gives 3 then 10, and 0xF0 gives 15, with the low
  // nibble as padding. Entry i is (i * 10, 0, 0) stored blue first, so blue reads 30, 100, 150.
  TgaHeader h = header(1, 4, 3, 1, 0x20);
  h.mapType = 1;
  h.mapLength = 16;
  h.mapEntrySize = 24;
  std::vector<uint8_t> rest;
  for (int i = 0; i < 16; ++i) rest.insert(rest.end(), {uint8_t(i * 10), 0, 0});
  rest.insert(rest.end(), {0x3A, 0xF0});
  Loaded l = load(tgaFile(h, rest));
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.bitmap->GetPixels(0, 0).b, 30);
  EXPECT_EQ(l.bitmap->GetPixels(1, 0).b, 100);
  EXPECT_EQ(l.bitmap->GetPixels(2, 0).b, 150);
  EXPECT_EQ(l.params.BitsPerSample, 4);
}

TEST(TgaReader, OneBitRows) {
  // Ten 1-bit pixels in two bytes, most significant bit first. 0x80 sets pixel 0, and 0x40 in the
  // second byte sets pixel 8 + 1 = 9. A set bit reads true in ie1g.
  Loaded l = load(tgaFile(header(3, 1, 10, 1), {0x80, 0x40}));
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.bitmap->PixelFormat(), ie1g);
  EXPECT_TRUE(l.bitmap->GetPixels_ie1g(0, 0));
  EXPECT_FALSE(l.bitmap->GetPixels_ie1g(1, 0));
  EXPECT_TRUE(l.bitmap->GetPixels_ie1g(9, 0));
}

// Streams shorter than a footer used to be read from before their start.
TEST(TgaReader, ShortStreamsAndFootersThatPointOutside) {
  // Header plus one pixel is shorter than a footer. It still loads, and TGA_Gamma reads 2.2 with
  // no extension area.
  Loaded tiny = load(tgaFile(header(3, 8, 1, 1), {42}));
  ASSERT_TRUE(tiny.ok) << tiny.error;
  EXPECT_EQ(tiny.params.TGA_Gamma, 2.2);

  // The footer gives an extension offset of 0xFFFFFF00 (little-endian) and a zero developer
  // offset, then the signature. The offset lies far past the end, so the extension area is
  // skipped: the author stays empty and the image still loads.
  std::vector<uint8_t> rest = {42};
  const uint32_t offset = 0xFFFFFF00;
  for (int i = 0; i < 4; ++i) rest.push_back(uint8_t(offset >> (8 * i)));
  rest.insert(rest.end(), 4, 0);
  rest.insert(rest.end(), kTgaSignature, kTgaSignature + sizeof kTgaSignature);
  Loaded outside = load(tgaFile(header(3, 8, 1, 1), rest));
  ASSERT_TRUE(outside.ok) << outside.error;
  EXPECT_TRUE(outside.params.TGA_Author.empty());
}

// Each file must fail with a non-empty message. The cases are an unknown type, depth 12, zero
// width, 12-bit map entries, a 4x4 image at 24 bits with 3 of its 48 pixel bytes, and a header of
// 5 bytes.
TEST(TgaReader, RefusesWhatItCannotRead) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"image type 4", tgaFile(header(4, 24, 1, 1), {1, 2, 3})},
      {"depth 12", tgaFile(header(2, 12, 1, 1), {1, 2})},
      {"zero width", tgaFile(header(2, 24, 0, 1), {})},
      {"map entries of 12 bits", [] {
         TgaHeader h = header(1, 8, 1, 1);
         h.mapType = 1;
         h.mapLength = 2;
         h.mapEntrySize = 12;
         return tgaFile(h, {0, 0, 0, 0, 0});
       }()},
      {"pixels cut", tgaFile(header(2, 24, 4, 4), {1, 2, 3})},
      {"header cut", {0, 0, 2, 0, 0}},
  };
  for (const auto& c : cases) {
    Loaded l = load(c.file);
    EXPECT_FALSE(l.ok) << c.name;
    EXPECT_FALSE(l.error.empty()) << c.name;
  }
}

TEST(TgaReader, DescriptorAndOrigin) {
  TgaHeader h = header(3, 8, 1, 1);
  h.idLength = 6;
  h.xOrigin = 12;
  h.yOrigin = 34;
  // idLength 6 covers "hello" and its terminating 0, which the reader drops. The seventh byte, 9,
  // is the pixel, so pixels start after the whole ID field.
  Loaded l = load(tgaFile(h, {'h', 'e', 'l', 'l', 'o', 0, 9}));
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.params.TGA_Descriptor, "hello");
  EXPECT_EQ(l.params.TGA_XPos, 12);
  EXPECT_EQ(l.params.TGA_YPos, 34);
  EXPECT_EQ(l.bitmap->GetPixels(0, 0).r, 9);
}

}  // namespace
}  // namespace vm::test
