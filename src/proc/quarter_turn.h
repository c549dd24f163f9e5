// Quarter and half turns of a plane as exact pixel moves, in every pixel format. Positive
// turns are counter-clockwise as seen on the screen: after one, the top-right pixel is at the
// top left. Large planes are turned in cache-sized tiles on the worker threads.
#pragma once

#include "image/bitmap.h"

namespace vm {

// Writes src turned by `turns` counter-clockwise quarter turns (any integer; -1 is one
// clockwise turn) into dst. False when dst cannot be allocated.
bool turnPlane(const TIEBitmap& src, TIEBitmap& dst, int turns);

}  // namespace vm
