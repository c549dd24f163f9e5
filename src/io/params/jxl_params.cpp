#include "io/params/jxl_params.h"

#include <algorithm>
#include <cmath>

namespace vm {

// The mapping of the reference encoder's quality option: linear from 100 (distance 0.1,
// here 0: lossless) down to 30, steeper below.
double JXLDistanceOfQuality(int quality) {
  quality = std::clamp(quality, 0, 100);
  if (quality == 100) return 0;
  if (quality >= 30) return 0.1 + (100 - quality) * 0.09;
  return std::min(15.0, 6.4 + std::pow(2.5, (30 - quality) / 5.0) / 6.25);
}

int JXLQualityOfDistance(double distance) {
  for (int q = 100; q > 0; --q)
    if (JXLDistanceOfQuality(q) >= distance - 1e-9) return q;
  return 0;
}

}  // namespace vm
