// Frame delays of every animating format in hundredths of a second: rounded, never 0 for a
// frame that has a delay, and bounded whatever a file claims.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "io/codecs/common/frame_delay.h"

namespace vm {
namespace {

TEST(FrameDelay, RoundedAndBounded) {
  const struct {
    int64_t ms;
    int hundredths;
  } fromMs[] = {{0, 0}, {-5, 0}, {1, 1}, {4, 1}, {15, 2}, {14, 1}, {1000, 100}, {int64_t(1) << 40, std::numeric_limits<int>::max()}};
  for (const auto& c : fromMs) EXPECT_EQ(gifDelayOfMilliseconds(c.ms), c.hundredths) << c.ms;
  const struct {
    double seconds;
    int hundredths;
  } fromSeconds[] = {{0, 0}, {-1, 0}, {std::nan(""), 0}, {0.033, 3}, {1.0 / 30, 3}, {2.5, 250}, {1e30, std::numeric_limits<int>::max()}};
  for (const auto& c : fromSeconds) EXPECT_EQ(gifDelayOfSeconds(c.seconds), c.hundredths) << c.seconds;
}

}  // namespace
}  // namespace vm
