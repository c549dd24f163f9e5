// The vector row kernels give exactly what the plain loops give, for every width around the
// vector lengths and, for the grey weights, for every weighted sum a pixel can have.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "image/row_convert.h"
#include "image/row_convert_simd.h"

namespace vm {
namespace {

// The seed fixes the bytes, so each width gets reproducible data.
std::vector<uint8_t> randomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t(random());
  return v;
}

TEST(RowKernels, RedBlueSwapInPlaceAndOutOfPlace) {
  // Widths 0 to 199 cover the empty row, rows shorter than one vector and every remainder after
  // whole vectors.
  for (int width = 0; width < 200; ++width) {
    const auto src = randomBytes(size_t(width) * 3, uint32_t(width));
    std::vector<uint8_t> out(src.size()), inPlace = src;
    swapRedBlueRow(src.data(), out.data(), width);
    swapRedBlueRow(inPlace.data(), inPlace.data(), width);
    for (int x = 0; x < width; ++x) {
      ASSERT_EQ(out[3 * x], src[3 * x + 2]) << width;
      ASSERT_EQ(out[3 * x + 1], src[3 * x + 1]) << width;
      ASSERT_EQ(out[3 * x + 2], src[3 * x]) << width;
    }
    // Matching the out-of-place result means the kernel reads each pixel's bytes before
    // overwriting them.
    ASSERT_EQ(inPlace, out) << width;
  }
}

TEST(RowKernels, GreyMatchesTheIntegerFormulaForEverySum) {
  // Weights 99, 1, 0 over every (r, g) pair reach each sum 0..25500.
  std::vector<uint8_t> pixels;
  // Bytes are blue r ^ g, green g, red r; with weights 99, 1, 0 the sum 99r + g reaches every
  // value up to 99 * 255 + 255 = 25500, since g can exceed 98, while the zero-weighted blue still
  // varies.
  for (int r = 0; r < 256; ++r)
    for (int g = 0; g < 256; ++g) pixels.insert(pixels.end(), {uint8_t(r ^ g), uint8_t(g), uint8_t(r)});
  const int width = int(pixels.size() / 3);
  std::vector<uint8_t> grey(size_t(width), 0);
  greyRowFromBGR(pixels.data(), grey.data(), width, 99, 1, 0);
  for (int x = 0; x < width; ++x) ASSERT_EQ(grey[x], (99 * pixels[3 * x + 2] + pixels[3 * x + 1]) / 100) << x;
}

TEST(RowKernels, GreyMatchesForOtherWeightsAndWidths) {
  struct Weights {
    int r, g, b;
  };
  for (const Weights& w : {Weights{21, 71, 8}, Weights{30, 59, 11}, Weights{0, 0, 100}, Weights{33, 33, 33}}) {
    for (int width = 0; width < 150; ++width) {
      const auto src = randomBytes(size_t(width) * 3, uint32_t(width * 7 + w.r));
      // One extra 0xEE byte past the row detects any write beyond width.
      std::vector<uint8_t> grey(size_t(width) + 1, 0xEE);
      greyRowFromBGR(src.data(), grey.data(), width, w.r, w.g, w.b);
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(grey[x], (w.r * src[3 * x + 2] + w.g * src[3 * x + 1] + w.b * src[3 * x]) / 100) << width;
      ASSERT_EQ(grey[width], 0xEE) << "nothing is written past the row";
    }
  }
}

TEST(RowKernels, WeightsBeyondTheVectorRangeStillConvert) {
  RowContext ctx;
  // A weight of 200 lies outside the range the vector kernels accept, yet red 100 must still give
  // 200 * 100 / 100 = 200.
  ctx.weights = GreyWeights{200, 0, 0};
  const TRGB pixel{0, 0, 100};
  uint8_t grey = 0;
  directRowConverter(ie24RGB, ie8g)(reinterpret_cast<const uint8_t*>(&pixel), &grey, 1, ctx);
  EXPECT_EQ(grey, 200);
}

}  // namespace
}  // namespace vm
