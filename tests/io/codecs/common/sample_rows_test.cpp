// The samples outside libraries hand over, as the bitmap stores them: the format chosen for
// each layout (as the TIFF reader chooses), the scaling of deeper samples to 8 and 16 bits,
// float clamping, colour order and the alpha plane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "io/codecs/common/sample_rows.h"

namespace vm {
namespace {

using Type = SampleLayout::Type;

// Without the native flag every layout is stored as ie24RGB. With it, the bitmap keeps the
// samples' depth: one or two channels stay grey (ie8g, ie16g, ie32f), three or four 8-bit channels
// stay ie24RGB, and 16-bit colour and four float channels go to ie48RGB.
TEST(SampleRows, EachLayoutLandsInTheFormatTheTiffReaderWouldChoose) {
  struct Case {
    SampleLayout layout;
    TIEPixelFormat standard, native;
  };
  const Case cases[] = {
      {{Type::U8, 3, 8, false}, ie24RGB, ie24RGB},   {{Type::U8, 4, 8, true}, ie24RGB, ie24RGB},
      {{Type::U8, 1, 8, false}, ie24RGB, ie8g},      {{Type::U16, 3, 10, false}, ie24RGB, ie48RGB},
      {{Type::U16, 2, 12, false}, ie24RGB, ie16g},   {{Type::F32, 1, 32, false}, ie24RGB, ie32f},
      {{Type::F32, 4, 32, false}, ie24RGB, ie48RGB},
  };
  for (const Case& c : cases) {
    // Layouts have no printer, so the trace names the channel count and the type's integer value.
    SCOPED_TRACE(std::to_string(c.layout.channels) + " channels, type " + std::to_string(int(c.layout.type)));
    EXPECT_EQ(bitmapFormatFor(c.layout, false), c.standard);
    EXPECT_EQ(bitmapFormatFor(c.layout, true), c.native);
  }
}

// Copies the values' in-memory bytes, so multi-byte samples come out in host byte order, as a
// codec's buffer would hold them.
template <typename T>
std::vector<uint8_t> bytesOf(std::initializer_list<T> values) {
  std::vector<uint8_t> bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), std::data(values), bytes.size());
  return bytes;
}

// Each 10-bit sample maps onto 0..255 or 0..65535 with rounding. 512 gives 512*255/1023 = 127.6,
// stored as 128, and 512*65535/1023 = 32799.5, stored as 32800. Samples 1 and 2 fall below half a
// step and give 0. Samples come red, green, blue, alpha, so TRGB{0, 128, 255} lists blue first.
TEST(SampleRows, DeeperSamplesAreScaledToTheFullRange) {
  // Two pixels of 10-bit colour and alpha: the largest value is full, the middle one rounds.
  const auto samples = bytesOf<uint16_t>({1023, 512, 0, 1023, 4000, 1, 2, 0});
  TIEBitmap eight(2, 1, ie24RGB), sixteen(2, 1, ie48RGB);
  SampleRowWriter(eight, {Type::U16, 4, 10, false}).store(0, samples.data());
  SampleRowWriter(sixteen, {Type::U16, 4, 10, false}).store(0, samples.data());
  EXPECT_EQ(eight.GetPixels(0, 0), (TRGB{0, 128, 255}));
  EXPECT_EQ(eight.GetPixels(1, 0), (TRGB{0, 0, 255})) << "values past the depth count as its largest";
  EXPECT_EQ(sixteen.GetPixels_ie48RGB(0, 0), (TRGB48{65535, 32800, 0}));
  ASSERT_NE(eight.AlphaChannelOpt(), nullptr);
  EXPECT_EQ(eight.AlphaChannelOpt()->GetPixels_ie8(0, 0), 255);
  EXPECT_EQ(eight.AlphaChannelOpt()->GetPixels_ie8(1, 0), 0);
}

// Floats are clamped to 0..1, so -1 gives 0 and 2 gives 1, and not a number gives 0. Stored in
// 8-bit colour, 0.5 becomes 0.5*255 = 127.5, rounded to 128 in all three channels.
TEST(SampleRows, FloatsAreClampedAndBlueFirstRowsAreCopied) {
  const auto floats = bytesOf<float>({-1.0f, 0.5f, 2.0f, std::nanf("")});
  TIEBitmap grey(4, 1, ie32f), colour(4, 1, ie24RGB);
  SampleRowWriter(grey, {Type::F32, 1, 32, false}).store(0, floats.data());
  SampleRowWriter(colour, {Type::F32, 1, 32, false}).store(0, floats.data());
  EXPECT_EQ(grey.GetPixels_ie32f(0, 0), 0.0f);
  EXPECT_EQ(grey.GetPixels_ie32f(1, 0), 0.5f);
  EXPECT_EQ(grey.GetPixels_ie32f(2, 0), 1.0f);
  EXPECT_EQ(grey.GetPixels_ie32f(3, 0), 0.0f) << "not a number is black";
  EXPECT_EQ(colour.GetPixels(1, 0), (TRGB{128, 128, 128}));

  // With the last layout field set, the samples are copied into each TRGB as they stand. With it
  // unset, the three samples are reversed, so 1, 2, 3 becomes TRGB{3, 2, 1}.
  const std::vector<uint8_t> bgr = {1, 2, 3, 4, 5, 6};
  TIEBitmap direct(2, 1, ie24RGB);
  SampleRowWriter(direct, {Type::U8, 3, 8, true}).store(0, bgr.data());
  EXPECT_EQ(direct.GetPixels(1, 0), (TRGB{4, 5, 6}));
  const std::vector<uint8_t> rgb = {1, 2, 3};
  TIEBitmap swapped(1, 1, ie24RGB);
  SampleRowWriter(swapped, {Type::U8, 3, 8, false}).store(0, rgb.data());
  EXPECT_EQ(swapped.GetPixels(0, 0), (TRGB{3, 2, 1}));
}

// The first call gives blue, green, red, alpha per pixel, the second red, green, blue alone. In a
// 2 by 2 bitmap, pixel (1, 1) is the last 4 or 3 bytes, starting at 12 or 9.
TEST(SampleRows, PackedRowsGoBackInEitherOrderWithAlpha) {
  TIEBitmap bitmap(2, 2, ie24RGB);
  bitmap.SetPixels_ie24RGB(1, 1, TRGB{10, 20, 30});
  bitmap.AlphaChannel()->SetPixels_ie8(1, 1, 99);
  const auto bgra = packedRows(bitmap, true, true), rgb = packedRows(bitmap, false, false);
  EXPECT_EQ(std::vector<uint8_t>(bgra.begin() + 12, bgra.end()), (std::vector<uint8_t>{10, 20, 30, 99})) << "rows top down";
  EXPECT_EQ(std::vector<uint8_t>(rgb.begin() + 9, rgb.end()), (std::vector<uint8_t>{30, 20, 10}));
}

}  // namespace
}  // namespace vm
