#include "view/zoom_steps.h"

#include <algorithm>
#include <cmath>

namespace vm {

double nextZoomStep(double current, double ideal, bool zoomIn) {
  if (!zoomIn && current < 6) return 1;
  const double z = zoomIn ? current + 1 : current - 1;
  // Whole-number arithmetic in doubles: the zoom has no upper bound.
  const double step = z < 26 ? 5 : z < 300 ? 25 : 100;
  double result = std::floor(std::trunc(z) / step) * step + (zoomIn ? step : 0);
  // Stop at the fitting zoom when the step would jump over it.
  const double lo = std::min(std::trunc(result), std::trunc(current));
  const double hi = std::max(std::trunc(result), std::trunc(current));
  if (ideal > 0 && ideal != current && std::trunc(ideal) != std::trunc(current) && ideal > lo && ideal < hi)
    result = ideal;
  return result;
}

double wheelZoom(double zoom, int direction, const TIEMouseWheelParams& params) {
  if (params.Variation == iemwAbsolute) return zoom + direction * params.Value;
  const double amount = std::max(std::nearbyint(zoom * params.Value / 100.0), 1.0);
  return zoom + direction * amount;
}

int WheelNotchAccumulator::add(int delta) {
  // A turn in the other direction drops what was left of the previous one.
  if ((delta > 0 && rest_ < 0) || (delta < 0 && rest_ > 0)) rest_ = 0;
  rest_ += delta;
  const int notches = rest_ / kNotch;
  rest_ -= notches * kNotch;
  return notches;
}

}  // namespace vm
