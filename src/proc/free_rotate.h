// Rotation by any angle through inverse mapping: every destination pixel looks up where it
// comes from in the source, around the centres of both images. Three flavours:
//   - nearest pixel (the general rotation, every pixel format),
//   - the one-bit mapping (ie1g, with the cosine and sine cut to four decimals and source
//     positions truncated; alpha planes of one-bit images follow the same geometry),
//   - bilinear or bicubic interpolation (ie24RGB and ie8g planes).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "image/bitmap.h"

namespace vm {

// Angles in degrees, positive counter-clockwise. `background` is one pixel of src's format
// (for ie1g, 0x00 or 0xFF). Progress, when set, gets trunc(row x 100 / height) per row.
// Each returns false when dst cannot be allocated.
bool nearestRotatePlane(const TIEBitmap& src, TIEBitmap& dst, double degrees, const uint8_t* background,
                        const std::function<void(int)>& progress);
bool oneBitRotatePlane(const TIEBitmap& src, TIEBitmap& dst, double degrees, const uint8_t* background);
// Size of the result of the inverse mapping of a W x H plane: rounded, or truncated with the
// one-bit path's cut-down cosine and sine; at least 1 x 1.
std::pair<int, int> mappedSize(int W, int H, double degrees, bool oneBitRule);

bool interpolatedRotatePlane(const TIEBitmap& src, TIEBitmap& dst, double degrees, const uint8_t* background,
                             bool bicubic);

}  // namespace vm
