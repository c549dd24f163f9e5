// Pixel-format conversion of a whole bitmap (the TIEBitmap::SetPixelFormat setter): rows are
// converted one by one into a new block, directly or through ie24RGB; the alpha plane stays.
#pragma once

#include "image/pixel_format.h"

namespace vm {

class TIEBitmap;

void convertPixelFormat(TIEBitmap& bitmap, TIEPixelFormat to);
// Converts the pixels of `src` into `dst`, which is already allocated with the same size in the
// target format (its palette is set for ie8p targets).
void convertPixels(const TIEBitmap& src, TIEBitmap& dst);

// The 8 x 8 ordered-dither matrix used for conversions to ie1g with ieOrdered: the pixel at
// (x, y) is white when kBayer8[(x mod 8) * 8 + (y mod 8)] < grey shr 2.
extern const uint8_t kBayer8[64];

}  // namespace vm
