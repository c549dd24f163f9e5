// Mirroring of a plane in place: rows reversed (horizontal) or row order reversed (vertical),
// in every pixel format. Exact pixel moves: flipping twice restores the plane bit for bit.
#pragma once

#include "image/bitmap.h"
#include "image/geometry_types.h"

namespace vm {

void flipPlane(TIEBitmap& plane, TFlipDir dir);

}  // namespace vm
