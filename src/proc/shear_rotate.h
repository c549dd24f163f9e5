// Rotation by an angle of at most 45 degrees either way through three shears (the Paeth
// method): rows, then columns, then rows are shifted by whole pixels and blended by the
// fraction, so the image keeps its sharpness and every edge pixel is a blend. Serves the fast
// rotation of ie24RGB images and, with the same geometry, their alpha planes (ie8g).
#pragma once

#include <cstdint>
#include <functional>

#include "image/bitmap.h"

namespace vm {

struct ShearGeometry {
  double t = 0, s = 0;       // |tan(theta / 2)|, |sin theta|
  int c = 0, f = 0;          // width of the first buffer, height of the second (after trimming)
  int k = 0, m = 0;          // rows and columns trimmed
  int width = 0, height = 0;  // final size
};
// Sizes of the three passes for a W x H plane and an angle in degrees (-45 .. 45).
ShearGeometry shearGeometry(int W, int H, double degrees);

// Rotates `src` (ie24RGB or ie8g) by `degrees` in -45 .. 45, positive counter-clockwise,
// into dst; uncovered pixels take `background` (one pixel of src's format). `progress`, when
// set, gets percentages as they change. False when the buffers cannot be had.
bool shearRotatePlane(const TIEBitmap& src, TIEBitmap& dst, double degrees, const uint8_t* background,
                      const std::function<void(int)>& progress);

}  // namespace vm
