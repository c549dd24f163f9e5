// The size page's arithmetic without a window.
#include <gtest/gtest.h>

#include "app/edit_rules.h"

namespace vm {
namespace {

// Ties go to the even neighbour: 3/2 = 1.5 gives 2, 5/2 = 2.5 gives 2 and 7/2 = 3.5 gives 4. The
// sign follows the quotient, so -5/2 and 5/-2 both give -2. The last case is the tie
// -4611686018427387903.5, which goes to the even -4611686018427387904.
TEST(EditRulesTest, RoundHalfEvenOnExactQuotients) {
  struct Case {
    int64_t n, d, expected;
  };
  const Case cases[] = {{401 * 50, 100, 200}, {301 * 50, 100, 150}, {3, 2, 2},   {5, 2, 2},    {7, 2, 4},
                        {-5, 2, -2},          {-7, 2, -4},          {5, -2, -2}, {-1, 3, 0},   {2, 3, 1},
                        {INT64_MAX, 1, INT64_MAX}, {-INT64_MAX, 2, -(INT64_MAX / 2 + 1)}};
  for (const Case& c : cases) EXPECT_EQ(roundHalfEven(c.n, c.d), c.expected) << c.n << " / " << c.d;
}

// In pixels the typed value is scaled by otherSide / thisSide, so 50 on 400 against 300 is 37.5,
// which rounds to the even 38. Percent passes through unchanged. A zero side, or a result as large
// as 2^41, gives no value.
TEST(EditRulesTest, TheOtherFieldKeepsTheProportion) {
  struct Case {
    SizeUnit unit;
    int64_t typed;
    int thisSide, otherSide;
    std::optional<int64_t> expected;
  };
  const Case cases[] = {
      {SizeUnit::Pixels, 200, 400, 300, 150},
      {SizeUnit::Pixels, 150, 300, 400, 200},
      {SizeUnit::Pixels, 50, 400, 300, 38},   // 37.5
      {SizeUnit::Pixels, 10, 4, 3, 8},        // 7.5
      {SizeUnit::Pixels, -4, 4, 3, -3},
      {SizeUnit::Percent, 50, 400, 300, 50},  // per cents stay per cents
      {SizeUnit::Percent, 37, 3, 1000, 37},
      {SizeUnit::Pixels, 10, 0, 0, std::nullopt},
      {SizeUnit::Percent, 10, 0, 0, std::nullopt},
      {SizeUnit::Pixels, int64_t(1) << 40, 1, 2, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(proportionalField(c.unit, c.typed, c.thisSide, c.otherSide), c.expected) << c.typed << " on " << c.thisSide;
}

TEST(EditRulesTest, ResizeDecisions) {
  struct Case {
    SizeUnit unit;
    const char *width, *height;
    int bitmapWidth, bitmapHeight;
    bool resample, refused;
    int newWidth, newHeight;
  };
  const auto P = SizeUnit::Pixels, C = SizeUnit::Percent;
  // Percent is taken of the bitmap: 50 % of 401 x 301 is 200.5 x 150.5, which rounds to the even
  // 200 x 150. Text that does not parse, or a zero, neither resamples nor refuses. An empty
  // bitmap, a side that rounds to zero, or a value beyond int is refused.
  const Case cases[] = {
      {C, "50", "50", 401, 301, true, false, 200, 150},
      {C, " 150 ", "+50", 3, 3, true, false, 4, 2},  // 4.5 and 1.5
      {P, "640", "480", 401, 301, true, false, 640, 480},
      {P, "0", "480", 401, 301, false, false, 0, 0},
      {P, "x", "480", 401, 301, false, false, 0, 0},
      {P, "10", "10", 0, 0, false, true, 0, 0},
      {C, "1", "100", 49, 10, false, true, 0, 0},  // 0.49 rounds to nothing
      {P, "2147483648", "1", 401, 301, false, true, 0, 0},
      {C, "9223372036854775807", "1", 401, 301, false, true, 0, 0},
      {P, "40000", "40000", 401, 301, false, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.height);
    const ResizeDecision d = decideResize(c.unit, c.width, c.height, c.bitmapWidth, c.bitmapHeight);
    EXPECT_EQ(d.resample, c.resample);
    EXPECT_EQ(!d.refusal.isEmpty(), c.refused);
    if (c.resample) {
      EXPECT_EQ(d.width, c.newWidth);
      EXPECT_EQ(d.height, c.newHeight);
    }
  }
}

}  // namespace
}  // namespace vm
