// The program's zoom steps: ZoomIn and ZoomOut move to the next round value (5 % steps below
// 26 %, 25 % steps below 300 %, 100 % steps above) and stop at the fitting zoom when it lies
// between; the wheel changes the zoom by a percentage of itself. Pure functions, no widget.
#pragma once

#include "view/view_types.h"

namespace vm {

// The zoom that ZoomIn (zoomIn true) or ZoomOut gives from `current`, with `ideal` the fitting
// zoom (0 when there is none).
double nextZoomStep(double current, double ideal, bool zoomIn);

// The zoom one wheel step gives from `zoom`: direction -1 (turned away from the user) or +1,
// already inverted when the parameters say so.
double wheelZoom(double zoom, int direction, const TIEMouseWheelParams& params);

// Turns wheel deltas into whole steps: one step per full notch of 120 units, the rest kept for
// the next event (touchpads send bursts of small deltas). Positive steps are turns away from
// the user.
class WheelNotchAccumulator {
 public:
  static constexpr int kNotch = 120;
  // Adds a delta and returns the whole notches it completes (negative toward the user).
  int add(int delta);
  void reset() { rest_ = 0; }

 private:
  int rest_ = 0;
};

}  // namespace vm
