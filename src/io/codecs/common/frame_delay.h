// Frame delays as the engine keeps them for every animating format: GIF_DelayTime, in
// hundredths of a second (rounded, at least 1 for a frame that has any delay, at most what an
// int holds whatever the file claims).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vm {

inline int gifDelayOfMilliseconds(int64_t milliseconds) {
  if (milliseconds <= 0) return 0;
  const int64_t hundredths = milliseconds / 10 + (milliseconds % 10 >= 5);
  return int(std::clamp<int64_t>(hundredths, 1, std::numeric_limits<int>::max()));
}

inline int gifDelayOfSeconds(double seconds) {
  if (!(seconds > 0)) return 0;  // NaN too
  return gifDelayOfMilliseconds(int64_t(std::min(seconds * 1000 + 0.5, 1e15)));
}

}  // namespace vm
