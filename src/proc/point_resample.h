// Resamplers that pick source pixels rather than mix them:
//   - the nearest-pixel stretch (rfNone): every pixel format kept; enlarging repeats pixels
//     in blocks, shrinking drops rows and columns; left and top edges coincide;
//   - the projections (rfProjectBW, rfProjectWB) to a one-bit image that keeps thin dark
//     (or bright) lines through strong reductions.
#pragma once

#include "image/bitmap.h"
#include "proc/parallel_rows.h"

namespace vm {

// dst is allocated as width x height of src's format and palette. False when it cannot be.
bool nearestStretch(const TIEBitmap& src, TIEBitmap& dst, int width, int height, RowProgress* progress);

// src is ie24RGB or ie8g; dst becomes an ie1g width x height image. `keepDark`: rfProjectBW.
bool projectToBilevel(const TIEBitmap& src, TIEBitmap& dst, int width, int height, bool keepDark,
                      RowProgress* progress);

}  // namespace vm
