// The PCX writer: layouts, encoding and palettes, read back through the reader.
#include <gtest/gtest.h>

#include "io/codecs/pcx/pcx_format.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "support/raster_test_support.h"

namespace vm::test {
namespace {

std::vector<uint8_t> save(TIEBitmap& bitmap, const std::function<void(TIOParams&)>& setup, std::string* error = nullptr) {
  return saveBytes(bitmap, ioPCX, setup, error);
}

// Parses the first kPcxHeaderSize bytes, so callers need a file at least that long;
// LayoutsRoundTrip asserts this first.
PcxHeader headerOf(const std::vector<uint8_t>& file) {
  uint8_t raw[kPcxHeaderSize];
  std::copy_n(file.begin(), kPcxHeaderSize, raw);
  return PcxHeader::parse(raw);
}

TEST(PcxWriter, LayoutsRoundTrip) {
  struct Case {
    const char* name;
    int bitsPerSample, samples, colours;
    TIOPCXCompression compression;
    int bits, planes;
  } cases[] = {
      {"24 bits", 8, 3, 0, ioPCX_RLE, 8, 3},
      {"24 bits uncompressed", 8, 3, 0, ioPCX_UNCOMPRESSED, 8, 3},
      {"256 colours", 8, 1, 150, ioPCX_RLE, 8, 1},
      {"16 colours", 4, 1, 16, ioPCX_RLE, 4, 1},
      {"2 colours", 1, 1, 2, ioPCX_RLE, 1, 1},
      {"four samples become three", 8, 4, 0, ioPCX_RLE, 8, 3},
      // Depths without a PCX layout used to write a header and nothing else.
      {"48 bits", 16, 3, 0, ioPCX_RLE, 8, 3},
      {"15 bits", 5, 3, 0, ioPCX_RLE, 8, 3},
  };
  // Width 101 is odd, so every plane line gets a pad byte. Four samples drop to 3 planes, and the
  // 16- and 5-bit depths are written as 8 bits in 3 planes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIEBitmap source = c.colours ? colourStripes(101, 5, c.colours, 3) : noiseBitmap(101, 5, ie24RGB);
    const auto file = save(source, [&](TIOParams& p) {
      p.BitsPerSample = c.bitsPerSample;
      p.SamplesPerPixel = c.samples;
      p.PCX_Compression = c.compression;
    });
    // A file holding only the header fails here, before headerOf reads it.
    ASSERT_GT(file.size(), size_t(kPcxHeaderSize));
    const PcxHeader h = headerOf(file);
    EXPECT_EQ(h.bitsPerPixel, c.bits);
    EXPECT_EQ(h.planes, c.planes);
    EXPECT_EQ(h.encoding, c.compression == ioPCX_RLE ? 1 : 0);
    EXPECT_EQ(h.bytesPerLine % 2, 0);
    LoadedImage back = loadBytes(file, ioPCX);
    ASSERT_TRUE(back.ok) << back.error;
    // Converting the read-back to 24-bit RGB lets palette and one-bit results compare with the RGB
    // source.
    back.bitmap->SetPixelFormat(ie24RGB);
    EXPECT_EQ(maxChannelDifference(*back.bitmap, source), 0);
  }
}

// Width 101: 102 bytes per plane line, each ending with a zero byte.
TEST(PcxWriter, OddWidthPadsEveryPlaneLine) {
  TIEBitmap source = noiseBitmap(101, 1, ie24RGB);
  // The default layout is 24 bits in 3 planes. Uncompressed output puts each plane line at a fixed
  // offset, 102 bytes apart after the header.
  const auto file = save(source, [](TIOParams& p) { p.PCX_Compression = ioPCX_UNCOMPRESSED; });
  EXPECT_EQ(headerOf(file).bytesPerLine, 102);
  ASSERT_EQ(file.size(), size_t(kPcxHeaderSize + 3 * 102));
  for (int plane = 0; plane < 3; ++plane) EXPECT_EQ(file[size_t(kPcxHeaderSize + 102 * plane + 101)], 0) << plane;
  // The red plane comes first.
  EXPECT_EQ(file[kPcxHeaderSize], source.GetPixels(0, 0).r);
}

TEST(PcxWriter, RunLengthBytes) {
  // Red plane: 200 alone, then 4 x 7, then 199 x 1 ... one line of 6 pixels.
  TIEBitmap source(6, 1, ie24RGB);
  const uint8_t reds[] = {200, 7, 7, 7, 7, 5};
  for (int x = 0; x < 6; ++x) source.SetPixels(x, 0, TRGB{0, 0, reds[x]});
  // Default settings give run-length encoding. 200 is at least 0xC0, so it becomes a run of one
  // (193, 200); the four 7s become 0xC4, 7; the lone 5 stays a literal.
  const auto file = save(source, [](TIOParams&) {});
  // The red plane encodes to these five bytes, and the green and blue planes follow.
  const std::vector<uint8_t> red(file.begin() + kPcxHeaderSize, file.begin() + kPcxHeaderSize + 5);
  EXPECT_EQ(red, (std::vector<uint8_t>{193, 200, 0xC4, 7, 5}));
}

TEST(PcxWriter, GreyPhotoAs256ColoursWithTrailingPalette) {
  TIEBitmap source = noiseBitmap(17, 4, ie24RGB);
  // Going through 8-bit grey and back makes every pixel grey, so 256 grey entries cover the image
  // exactly.
  source.SetPixelFormat(ie8g);
  source.SetPixelFormat(ie24RGB);
  const auto file = save(source, [](TIOParams& p) {
    p.BitsPerSample = 8;
    p.SamplesPerPixel = 1;
  });
  ASSERT_GT(file.size(), 769u);
  // The trailing palette is the last 769 bytes, the marker then 768 colour bytes, so size - 3 is
  // the red byte of entry 255.
  EXPECT_EQ(file[file.size() - 769], kPcxPaletteMarker);
  EXPECT_EQ(file[file.size() - 3], 255);  // entry 255 of the grey ramp
  LoadedImage back = loadBytes(file, ioPCX);
  EXPECT_EQ(maxChannelDifference(*back.bitmap, source), 0);
}

TEST(PcxWriter, TwoColoursPutTheDarkerInEntryZero) {
  TIEBitmap source(2, 1, ie24RGB);
  source.SetPixels(0, 0, TRGB{0, 0, 255});
  source.SetPixels(1, 0, TRGB{100, 0, 0});
  // Only BitsPerSample is set. Braces list blue, green, red, so the blue-100 pixel counts as
  // darker than the full red one and goes to entry 0, though it comes second.
  const auto file = save(source, [](TIOParams& p) { p.BitsPerSample = 1; });
  EXPECT_EQ(headerOf(file).palette[0], (TRGB{100, 0, 0}));
  EXPECT_EQ(headerOf(file).palette[1], (TRGB{0, 0, 255}));
}

}  // namespace
}  // namespace vm::test
