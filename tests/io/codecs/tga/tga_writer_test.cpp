// The Targa writer: depths, packets, colour maps and the extension area, read back through
// the reader.
#include <gtest/gtest.h>

#include <chrono>

#include "io/codecs/tga/tga_format.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "support/raster_test_support.h"

namespace vm::test {
namespace {

// Saves with the Targa writer. On failure, error, when given, receives the message.
std::vector<uint8_t> save(TIEBitmap& bitmap, const std::function<void(TIOParams&)>& setup, std::string* error = nullptr) {
  return saveBytes(bitmap, ioTGA, setup, error);
}

// Parses the first kTgaHeaderSize bytes, so file must be at least that long.
TgaHeader headerOf(const std::vector<uint8_t>& file) {
  uint8_t raw[kTgaHeaderSize];
  std::copy_n(file.begin(), kTgaHeaderSize, raw);
  return TgaHeader::parse(raw);
}

// For each depth and packet choice, the header's type and depth must follow from the parameters,
// and the image must read back exactly. The 4-bit and 1-bit cases ask for RLE but are written
// uncompressed as types 1 and 3. Only types 1 and 9 carry a colour map.
TEST(TgaWriter, DepthsAndPacketsRoundTrip) {
  struct Case {
    const char* name;
    int bitsPerSample, samples, colours;
    bool compressed, grey;
    int type, depth;
  } cases[] = {
      {"24 bits RLE", 8, 3, 0, true, false, 10, 24},
      {"24 bits RLE over stripes", 8, 3, 9, true, false, 10, 24},
      {"24 bits", 8, 3, 0, false, false, 2, 24},
      {"8 bits mapped RLE", 8, 1, 200, true, false, 9, 8},
      {"8 bits mapped", 8, 1, 200, false, false, 1, 8},
      {"4 bits mapped, never compressed", 4, 1, 16, true, false, 1, 4},
      {"1 bit, never compressed", 1, 1, 2, true, false, 3, 1},
      {"8 bits grey RLE", 8, 1, 0, true, true, 11, 8},
      {"8 bits grey", 8, 1, 0, false, true, 3, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Width 300 gives rows longer than one 128-pixel packet. Stripes give long runs, and noise
    // gives raw stretches.
    TIEBitmap source = c.colours ? colourStripes(300, 3, c.colours, 4) : noiseBitmap(300, 3, ie24RGB);
    // Grey levels for the grey type; black and white for 1 bit, which has no colours.
    if (c.grey || c.bitsPerSample == 1) {
      // Passing through ie8g or ie1g and back reduces the source to what a grey or 1-bit file can
      // hold, so the difference after reading must be 0.
      source.SetPixelFormat(c.grey ? ie8g : ie1g);
      source.SetPixelFormat(ie24RGB);
    }
    const auto file = save(source, [&](TIOParams& p) {
      p.BitsPerSample = c.bitsPerSample;
      p.SamplesPerPixel = c.samples;
      p.TGA_Compressed = c.compressed;
      p.TGA_GrayLevel = c.grey;
    });
    const TgaHeader h = headerOf(file);
    EXPECT_EQ(h.imageType, c.type);
    EXPECT_EQ(h.depth, c.depth);
    EXPECT_EQ(h.mapType, c.type == 1 || c.type == 9 ? 1 : 0);
    LoadedImage back = loadBytes(file, ioTGA);
    ASSERT_TRUE(back.ok) << back.error;
    // The read-back bitmap may be in a narrower format such as ie1g, so it is widened before
    // comparing.
    back.bitmap->SetPixelFormat(ie24RGB);
    EXPECT_EQ(maxChannelDifference(*back.bitmap, source), 0);
  }
}

TEST(TgaWriter, AlphaMakesAnUncompressed32BitFile) {
  TIEBitmap source = noiseBitmap(5, 2, ie24RGB);
  source.AlphaChannel()->SetPixels_ie8(3, 1, 77);
  // Alpha outweighs TGA_Compressed: the file is type 2, uncompressed. Descriptor 0x28 is top to
  // bottom (0x20) plus 8 alpha bits (0x08).
  const auto file = save(source, [](TIOParams& p) { p.TGA_Compressed = true; });
  const TgaHeader h = headerOf(file);
  EXPECT_EQ(h.depth, 32);
  EXPECT_EQ(h.imageType, 2);
  EXPECT_EQ(h.descriptor, 0x28);
  LoadedImage back = loadBytes(file, ioTGA);
  ASSERT_TRUE(back.bitmap->HasAlphaChannel());
  EXPECT_EQ(back.bitmap->AlphaChannel()->GetPixels_ie8(3, 1), 77);
}

TEST(TgaWriter, ExtensionAreaRoundTrip) {
  using namespace std::chrono;
  TIEBitmap source = noiseBitmap(3, 3, ie24RGB);
  // The date has whole seconds and must come back exactly equal.
  const sys_seconds date = sys_days(year(2021) / 7 / 15) + hours(13) + minutes(4) + seconds(59);
  const auto file = save(source, [&](TIOParams& p) {
    p.TGA_Descriptor = "a descriptor";
    p.TGA_Author = "someone";
    p.TGA_ImageName = "job";
    p.TGA_Background = TRGB{1, 2, 3};
    p.TGA_XPos = 10;
    p.TGA_YPos = 20;
    p.TGA_Date = date;
  });
  // The extension area lies just before the footer. Gamma sits at 478 as a little-endian numerator
  // and denominator pair: 22000 / 10000 = 2.2. No gamma was set, so 2.2 is what the writer puts in
  // by default.
  const size_t area = file.size() - kTgaFooterSize - kTgaExtensionSize;
  EXPECT_EQ(file[area + 478] | file[area + 479] << 8, 22000);  // gamma 2.2 as 22000 / 10000
  EXPECT_EQ(file[area + 480] | file[area + 481] << 8, 10000);
  LoadedImage back = loadBytes(file, ioTGA);
  ASSERT_TRUE(back.ok) << back.error;
  EXPECT_EQ(back.params.TGA_Descriptor, "a descriptor");
  EXPECT_EQ(back.params.TGA_Author, "someone");
  EXPECT_EQ(back.params.TGA_ImageName, "job");
  EXPECT_EQ(back.params.TGA_Background, (TRGB{1, 2, 3}));
  EXPECT_EQ(back.params.TGA_XPos, 10);
  EXPECT_EQ(back.params.TGA_YPos, 20);
  EXPECT_EQ(back.params.TGA_Date, date);
  EXPECT_DOUBLE_EQ(back.params.TGA_Gamma, 2.2);
  // Without a ratio set, the aspect ratio reads back as 1.
  EXPECT_DOUBLE_EQ(back.params.TGA_AspectRatio, 1);
}

// A 255-character descriptor used to overflow the one-byte ID length; ratios above 6.5535 the
// 16-bit numerator.
TEST(TgaWriter, LongDescriptorAndLargeRatios) {
  TIEBitmap source = noiseBitmap(2, 2, ie24RGB);
  const auto file = save(source, [](TIOParams& p) {
    p.TGA_Descriptor = std::string(255, 'x');
    p.TGA_AspectRatio = 8;
    p.TGA_Gamma = 0.45;
  });
  // The ID field still fits the one-byte length of 255, but it holds 254 characters plus the
  // terminating 0, so the descriptor reads back one short.
  EXPECT_EQ(headerOf(file).idLength, 255);
  LoadedImage back = loadBytes(file, ioTGA);
  ASSERT_TRUE(back.ok) << back.error;
  EXPECT_EQ(back.params.TGA_Descriptor, std::string(254, 'x'));
  // 8 as 8 * 10000 = 80000 would not fit 16 bits (65535 at most). It is stored as another fraction
  // and still reads back exactly 8.
  EXPECT_DOUBLE_EQ(back.params.TGA_AspectRatio, 8);
  EXPECT_NEAR(back.params.TGA_Gamma, 0.45, 1e-4);
  EXPECT_EQ(maxChannelDifference(*back.bitmap, source), 0);
}

}  // namespace
}  // namespace vm::test
