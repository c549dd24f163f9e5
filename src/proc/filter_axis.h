// Contributor lists of one axis of a separable resampling: for each destination position, the
// run of source positions it reads and their weights. Source positions outside the image are
// mirrored at the edges (j < 0 -> -j; j >= n -> 2n - 1 - j; then clamped).
//
// Every list has the same number of taps (shorter ones end in zero weights), so the kernels
// run without per-list branches. The weights are whole numbers where the filter defines
// integer weights, which the kernels accumulate exactly in single precision.
#pragma once

#include <cstddef>
#include <vector>

#include "image/geometry_types.h"

namespace vm {

struct FilterAxis {
  enum class Output {
    Quotient,  // trunc(sum / weight sum), negative sums giving 0
    Rounded,   // Round(sum x scale), ties to even
  };
  int outCount = 0;
  int taps = 0;
  std::vector<int> first;      // first (unmirrored) source position of each list
  std::vector<float> weights;  // outCount x taps
  std::vector<float> scale;    // 1 / weight sum (Quotient) or the factor of Rounded
  Output output = Output::Quotient;
  int lowest = 0, highest = 0;  // range of unmirrored positions read

  const float* weightsOf(int i) const { return weights.data() + size_t(i) * size_t(taps); }
};

inline int mirrorIndex(int j, int n) {
  if (j < 0) j = -j;
  if (j >= n) j = 2 * n - 1 - j;
  return j < 0 ? 0 : j >= n ? n - 1 : j;
}

// The two-pass convolution (rfTriangle .. rfLinear): corner-aligned (the first and last pixels
// of source and destination coincide), weights Round(K x 256), scaled by the ratio when
// shrinking; each output is trunc(sum / weight sum).
FilterAxis convolutionAxis(int srcLen, int dstLen, TResampleFilter filter);
// rfFastLinear: plain averages of overlapping runs when shrinking, linear interpolation when
// enlarging (rounded). The end of a column's run is nudged by 1e-10 before rounding, so a
// position of exactly .5 rounds up for columns; rows round ties to even.
enum class FastLinearAxis { Columns, Rows };
FilterAxis fastLinearAxis(int srcLen, int dstLen, FastLinearAxis which);
// The interpolating resampler of rfBilinear and rfBicubic: pixel centres aligned, the kernel
// (triangle, or Catmull-Rom cubic) widened when shrinking so that it smooths, weights
// normalised, output rounded.
FilterAxis smoothingAxis(int srcLen, int dstLen, bool bicubic);

}  // namespace vm
