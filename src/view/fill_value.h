// The raw value that fills a bitmap with a colour, whatever its pixel format: the colour itself
// for colour formats, its grey level for grey formats, the nearest entry for palettes.
#pragma once

#include "image/bitmap.h"

namespace vm {

// `rgb` is an RGB colour (system colours already resolved).
double fillValueFor(const TIEBitmap& bitmap, TColor rgb);

}  // namespace vm
