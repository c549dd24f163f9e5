// The separable resampler: a horizontal pass along each source row, then a vertical pass
// down the columns of the result, each through the contributor lists of its axis. Rows are
// spread over the worker threads in bands; a band filters the source rows it needs into a
// ring of work rows as the vertical pass walks down, so no whole work image is held.
#pragma once

#include "image/bitmap.h"
#include "proc/filter_axis.h"
#include "proc/parallel_rows.h"

namespace vm {

// src and dst share a format of 8-bit (ie24RGB, ie8g) or 16-bit (ie48RGB, ie16g) samples;
// dst is allocated with the size of the axes. `progress` counts destination rows.
void resampleSeparable(const TIEBitmap& src, TIEBitmap& dst, const FilterAxis& x, const FilterAxis& y,
                       RowProgress* progress);

// The plain form of the same arithmetic (double precision, no vectors, a whole work image),
// which serves the 16-bit formats and checks the vector kernels.
void resampleSeparableScalar(const TIEBitmap& src, TIEBitmap& dst, const FilterAxis& x, const FilterAxis& y,
                             RowProgress* progress);

}  // namespace vm
