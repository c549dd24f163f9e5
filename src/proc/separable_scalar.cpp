/*
 * Resamples in double precision: a horizontal pass filters every source row into a whole work
 * image of output width, then a vertical pass filters that image's columns into dst, both spread
 * over worker threads; taps past an edge are mirrored back inside.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "proc/plane.h"
#include "proc/separable.h"

namespace vm {
namespace {

template <typename T>
T finish(double sum, float scale, FilterAxis::Output output, double maxValue) {
  double v;
  if (output == FilterAxis::Output::Quotient) {
    // Truncates sum / weight sum, the 1/4 margin covering rounding of the reciprocal: sum 10,
    // scale 0.25 gives floor(10.25 x 0.25) = 2, as 10 / 4 truncated; non-positive sums give 0.
    v = sum <= 0 ? 0 : std::floor((sum + 0.25) * double(scale));
  } else {
    v = std::nearbyint(sum * double(scale));
  }
  // Clamped to 0..255 or 0..65535, since kernels with negative lobes such as Lanczos3 can carry
  // sums outside the range.
  return T(v < 0 ? 0 : v > maxValue ? maxValue : v);
}

template <typename T>
void resampleRows(const TIEBitmap& src, TIEBitmap& dst, const FilterAxis& x, const FilterAxis& y, int channels,
                  RowProgress* progress) {
  const double maxValue = sizeof(T) == 1 ? 255 : 65535;
  const int W = src.Width(), H = src.Height(), w = x.outCount;
  const size_t workRow = size_t(w) * size_t(channels);
  std::vector<T> work(workRow * size_t(H));
  const int threads = workerThreadsFor(int64_t(W) * H);

  parallelFor(H, threads, 16, [&](int begin, int end) {
    for (int row = begin; row < end; ++row) {
      const T* in = reinterpret_cast<const T*>(src.Scanline(row));
      T* out = &work[size_t(row) * workRow];
      for (int i = 0; i < w; ++i) {
        const float* weights = x.weightsOf(i);
        for (int ch = 0; ch < channels; ++ch) {
          double sum = 0;
          for (int k = 0; k < x.taps; ++k)
            sum += double(weights[k]) * in[size_t(mirrorIndex(x.first[size_t(i)] + k, W)) * size_t(channels) + size_t(ch)];
          out[size_t(i) * size_t(channels) + size_t(ch)] = finish<T>(sum, x.scale[size_t(i)], x.output, maxValue);
        }
      }
      // Progress counts each source row here and each destination row in the second pass.
      if (progress) progress->add();
    }
  });
  // Each destination row reads taps work rows starting at y.first, from anywhere in the first
  // pass's output.
  parallelFor(y.outCount, threads, 16, [&](int begin, int end) {
    for (int row = begin; row < end; ++row) {
      T* out = reinterpret_cast<T*>(dst.Scanline(row));
      const float* weights = y.weightsOf(row);
      for (size_t s = 0; s < workRow; ++s) {
        double sum = 0;
        for (int k = 0; k < y.taps; ++k)
          sum += double(weights[k]) * work[size_t(mirrorIndex(y.first[size_t(row)] + k, H)) * workRow + s];
        out[s] = finish<T>(sum, y.scale[size_t(row)], y.output, maxValue);
      }
      if (progress) progress->add();
    }
  });
}

}  // namespace

void resampleSeparableScalar(const TIEBitmap& src, TIEBitmap& dst, const FilterAxis& x, const FilterAxis& y,
                             RowProgress* progress) {
  if (!allocateLike(dst, src, x.outCount, y.outCount)) return;
  const int channels = src.ChannelCount();
  // Bits per channel choose the sample type: ie48RGB gives 48 / 3 = 16 and uint16_t, ie24RGB gives
  // uint8_t.
  if (src.BitCount() / channels == 16) {
    resampleRows<uint16_t>(src, dst, x, y, channels, progress);
  } else {
    resampleRows<uint8_t>(src, dst, x, y, channels, progress);
  }
  dst.Changed();
}

}  // namespace vm
