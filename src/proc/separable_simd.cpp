// Vector kernels of the separable resampler for 8-bit samples (ie24RGB, ie8g), compiled for
// each instruction set Highway targets and chosen at run time.
//
// Samples are widened to single precision. Every weight of the integer-weighted filters is a
// whole number and every partial sum stays below 2^24, so the sums are exact and the output
// equals the integer arithmetic: trunc(sum / weight sum) is taken as trunc((sum + 1/4) x
// (1 / weight sum)), whose error stays far below the 1/4 margin for any weight sum up to 6000.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "proc/plane.h"
#include "proc/separable.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "proc/separable_simd.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace vm {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR
// Processors without vectors of four floats take the plain kernels.
void ResampleU8(const TIEBitmap& src, TIEBitmap& dst, const FilterAxis& x, const FilterAxis& y,
                RowProgress* progress) {
  resampleSeparableScalar(src, dst, x, y, progress);
}
#else
using DF = hn::ScalableTag<float>;
using DI = hn::Rebind<int32_t, DF>;
using DU8 = hn::Rebind<uint8_t, DF>;
using D4 = hn::FixedTag<float, 4>;

template <class D>
HWY_INLINE hn::Vec<hn::Rebind<int32_t, D>> Finish(D d, hn::Vec<D> sum, hn::Vec<D> scale, FilterAxis::Output output) {
  const hn::Rebind<int32_t, D> di;
  if (output == FilterAxis::Output::Quotient)
    return hn::ConvertTo(di, hn::Mul(hn::Add(hn::Max(sum, hn::Zero(d)), hn::Set(d, 0.25f)), scale));
  return hn::NearestInt(hn::Mul(sum, scale));
}

// Adds the 128-bit blocks of a vector together: the four lanes of one pixel.
template <class D>
HWY_INLINE hn::Vec<D4> SumBlocks(D d, hn::Vec<D> v) {
  if constexpr (hn::MaxLanes(D()) <= 4) {
    return v;
  } else {
    const hn::Half<D> dh;
    return SumBlocks(dh, hn::Add(hn::LowerHalf(dh, v), hn::UpperHalf(dh, v)));
  }
}

// The horizontal pass: each source row widened to floats over the positions its lists read
// (four lanes per pixel for colour, one per sample for grey), each output sample a dot product
// of whole vectors with the list's weights spread to the same layout, and the row of sums
// turned into bytes in one vector sweep.
class HorizontalPass {
 public:
  HorizontalPass(const FilterAxis& x, int channels, int srcWidth)
      : x_(x), channels_(channels), srcWidth_(srcWidth), lanesPerPixel_(channels == 3 ? 4 : 1) {
    const DF df;
    const int lanes = int(hn::Lanes(df));
    const int pixelsPerVector = lanes / lanesPerPixel_;
    groups_ = (x.taps + pixelsPerVector - 1) / pixelsPerVector;
    stride_ = size_t(groups_) * size_t(lanes);
    weights_.assign(size_t(x.outCount) * stride_, 0.0f);
    for (int i = 0; i < x.outCount; ++i)
      for (int k = 0; k < x.taps; ++k)
        for (int l = 0; l < lanesPerPixel_; ++l)
          weights_[size_t(i) * stride_ + size_t(k * lanesPerPixel_ + l)] = x.weightsOf(i)[k];
    const size_t positions = size_t(x.highest - x.lowest + 1);
    rowFloats_ = (positions + size_t(groups_ * pixelsPerVector)) * size_t(lanesPerPixel_);
    sumFloats_ = (size_t(x.outCount) * size_t(lanesPerPixel_) + size_t(lanes) - 1) / size_t(lanes) * size_t(lanes);
    scales_.assign(sumFloats_, 0.0f);
    for (int i = 0; i < x.outCount; ++i)
      for (int l = 0; l < lanesPerPixel_; ++l) scales_[size_t(i * lanesPerPixel_ + l)] = x.scale[size_t(i)];
  }

  // Scratch floats run() needs: the widened row and the sums.
  size_t scratchFloats() const { return rowFloats_ + sumFloats_; }

  // `out` needs HWY_MAX_BYTES of slack past the row.
  void run(const uint8_t* in, float* scratch, uint8_t* out) const {
    float* row = scratch;
    float* sums = scratch + rowFloats_;
    widen(in, row);
    const DF df;
    const size_t lanes = hn::Lanes(df);
    for (int i = 0; i < x_.outCount; ++i) {
      const float* px = row + size_t(x_.first[size_t(i)] - x_.lowest) * size_t(lanesPerPixel_);
      const float* w = &weights_[size_t(i) * stride_];
      auto acc0 = hn::Zero(df), acc1 = hn::Zero(df);
      int g = 0;
      for (; g + 1 < groups_; g += 2) {
        acc0 = hn::MulAdd(hn::LoadU(df, px + g * lanes), hn::LoadU(df, w + g * lanes), acc0);
        acc1 = hn::MulAdd(hn::LoadU(df, px + (g + 1) * lanes), hn::LoadU(df, w + (g + 1) * lanes), acc1);
      }
      if (g < groups_) acc0 = hn::MulAdd(hn::LoadU(df, px + g * lanes), hn::LoadU(df, w + g * lanes), acc0);
      const auto sum = hn::Add(acc0, acc1);
      if (channels_ == 3) {
        hn::StoreU(SumBlocks(df, sum), D4(), sums + size_t(i) * 4);
      } else {
        sums[i] = hn::GetLane(hn::SumOfLanes(df, sum));
      }
    }
    finish(sums, out);
  }

 private:
  // Sums to bytes; colour drops the fourth lane of every pixel on the way out.
  void finish(const float* sums, uint8_t* out) const {
    const DF df;
    const DU8 du8;
    const size_t lanes = hn::Lanes(df);
    // Byte j of the packed pixels is byte (j / 3) * 4 + j % 3 of the four-lane pixels.
    HWY_ALIGN uint8_t pack[HWY_MAX_BYTES / 4] = {};
    for (size_t j = 0; j < lanes / 4 * 3; ++j) pack[j] = uint8_t(j / 3 * 4 + j % 3);
    const auto packIndex = hn::LoadU(du8, pack);
    for (size_t k = 0; k < sumFloats_; k += lanes) {
      const auto bytes = hn::DemoteTo(du8, Finish(df, hn::LoadU(df, sums + k), hn::LoadU(df, &scales_[k]), x_.output));
      if (channels_ == 3) {
        hn::StoreU(hn::TableLookupBytes(bytes, packIndex), du8, out + k / 4 * 3);
      } else {
        hn::StoreU(bytes, du8, out + k);
      }
    }
  }

  // Source pixels at the unmirrored positions lowest..highest, zero beyond.
  void widen(const uint8_t* in, float* row) const {
    float* p = row;
    int pos = x_.lowest;
    auto putPixel = [&](int at) {
      const uint8_t* s = in + size_t(mirrorIndex(at, srcWidth_)) * size_t(channels_);
      for (int ch = 0; ch < channels_; ++ch) *p++ = s[ch];
      if (lanesPerPixel_ == 4) *p++ = 0;
    };
    for (; pos < 0 && pos <= x_.highest; ++pos) putPixel(pos);
    const int interiorEnd = std::min(x_.highest + 1, srcWidth_);
    if (channels_ == 3) {
      // Four pixels from each 16-byte load (a pixel's bytes land in the low bytes of its lanes);
      // the loads stop short of the row's end.
      const hn::FixedTag<uint8_t, 16> d16;
      const hn::FixedTag<int32_t, 4> d32;
      HWY_ALIGN static constexpr uint8_t kSpread[4][16] = {
          {0, 128, 128, 128, 1, 128, 128, 128, 2, 128, 128, 128, 128, 128, 128, 128},
          {3, 128, 128, 128, 4, 128, 128, 128, 5, 128, 128, 128, 128, 128, 128, 128},
          {6, 128, 128, 128, 7, 128, 128, 128, 8, 128, 128, 128, 128, 128, 128, 128},
          {9, 128, 128, 128, 10, 128, 128, 128, 11, 128, 128, 128, 128, 128, 128, 128}};
      for (; pos + 6 <= interiorEnd; pos += 4, p += 16) {
        const auto v = hn::LoadU(d16, in + size_t(pos) * 3);
        for (int q = 0; q < 4; ++q)
          hn::StoreU(hn::ConvertTo(D4(), hn::BitCast(d32, hn::TableLookupBytesOr0(v, hn::Load(d16, kSpread[q])))), D4(),
                     p + 4 * q);
      }
    } else {
      const DF df;
      const size_t lanes = hn::Lanes(df);
      for (; pos + int(lanes) <= interiorEnd; pos += int(lanes), p += lanes)
        hn::StoreU(hn::ConvertTo(df, hn::PromoteTo(DI(), hn::LoadU(DU8(), in + pos))), df, p);
    }
    for (; pos <= x_.highest; ++pos) putPixel(pos);
    std::fill(p, row + rowFloats_, 0.0f);
  }

  const FilterAxis& x_;
  int channels_, srcWidth_, lanesPerPixel_;
  int groups_ = 0;
  size_t stride_ = 0, rowFloats_ = 0, sumFloats_ = 0;
  std::vector<float> weights_;
  std::vector<float> scales_;  // the scale of each output lane
};

// One destination row from `taps` work rows: every byte is the weighted sum of the bytes
// above it, four vectors at a time so that the sums do not wait on each other.
void VerticalRow(const uint8_t* const* rows, const float* w, int taps, float scale, FilterAxis::Output output,
                 uint8_t* out, size_t bytes) {
  const DF df;
  const DI di;
  const DU8 du8;
  const size_t n = hn::Lanes(df);
  const auto vscale = hn::Set(df, scale);
  auto column = [&](size_t b) {
    auto acc = hn::Zero(df);
    for (int k = 0; k < taps; ++k)
      acc = hn::MulAdd(hn::Set(df, w[k]), hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(du8, rows[k] + b))), acc);
    return hn::DemoteTo(du8, Finish(df, acc, hn::Set(df, scale), output));
  };
  size_t b = 0;
  for (; b + 4 * n <= bytes; b += 4 * n) {
    auto a0 = hn::Zero(df), a1 = hn::Zero(df), a2 = hn::Zero(df), a3 = hn::Zero(df);
    for (int k = 0; k < taps; ++k) {
      const auto wk = hn::Set(df, w[k]);
      const uint8_t* r = rows[k] + b;
      a0 = hn::MulAdd(wk, hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(du8, r))), a0);
      a1 = hn::MulAdd(wk, hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(du8, r + n))), a1);
      a2 = hn::MulAdd(wk, hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(du8, r + 2 * n))), a2);
      a3 = hn::MulAdd(wk, hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(du8, r + 3 * n))), a3);
    }
    hn::StoreU(hn::DemoteTo(du8, Finish(df, a0, vscale, output)), du8, out + b);
    hn::StoreU(hn::DemoteTo(du8, Finish(df, a1, vscale, output)), du8, out + b + n);
    hn::StoreU(hn::DemoteTo(du8, Finish(df, a2, vscale, output)), du8, out + b + 2 * n);
    hn::StoreU(hn::DemoteTo(du8, Finish(df, a3, vscale, output)), du8, out + b + 3 * n);
  }
  for (; b + n <= bytes; b += n) hn::StoreU(column(b), du8, out + b);
  if (b < bytes) {
    // The work rows have slack past their end; the destination row does not.
    HWY_ALIGN uint8_t tail[HWY_MAX_BYTES];
    hn::StoreU(column(b), du8, tail);
    std::memcpy(out + b, tail, bytes - b);
  }
}

// Destination rows [begin, end): source rows are filtered into a ring of work rows as the
// window of the vertical lists moves down. A window is `taps` consecutive positions, so they
// never share a slot; each slot remembers its position and is filtered again only when a
// window needs another one there.
void ResampleBand(const TIEBitmap& src, TIEBitmap& dst, const FilterAxis& x, const FilterAxis& y,
                  const HorizontalPass& horizontal, int begin, int end, RowProgress* progress) {
  const int channels = src.ChannelCount();
  const size_t bytes = size_t(x.outCount) * size_t(channels);
  const size_t rowBytes = bytes + HWY_MAX_BYTES + 4;
  const int taps = y.taps;
  std::vector<uint8_t> ring(size_t(taps) * rowBytes, 0);
  std::vector<int> held(size_t(taps), std::numeric_limits<int>::min());
  std::vector<float> scratch(horizontal.scratchFloats());
  std::vector<const uint8_t*> window(ring.size() ? size_t(taps) : 0);

  for (int row = begin; row < end; ++row) {
    const int first = y.first[size_t(row)];
    for (int k = 0; k < taps; ++k) {
      const int pos = first + k;
      const size_t slot = size_t(((pos % taps) + taps) % taps);
      uint8_t* work = &ring[slot * rowBytes];
      if (held[slot] != pos) {
        horizontal.run(src.Scanline(mirrorIndex(pos, src.Height())), scratch.data(), work);
        held[slot] = pos;
        // Progress counts the source rows of the horizontal pass too (mirrored positions
        // repeat a row already counted).
        if (progress && pos >= 0 && pos < src.Height()) progress->add();
      }
      window[size_t(k)] = work;
    }
    VerticalRow(window.data(), y.weightsOf(row), taps, y.scale[size_t(row)], y.output, dst.Scanline(row), bytes);
    if (progress) progress->add();
  }
}

void ResampleU8(const TIEBitmap& src, TIEBitmap& dst, const FilterAxis& x, const FilterAxis& y,
                RowProgress* progress) {
  const HorizontalPass horizontal(x, src.ChannelCount(), src.Width());
  const int threads = workerThreadsFor(int64_t(src.Width()) * src.Height());
  // One consecutive band per thread: the rows two bands share are filtered twice, so fewer,
  // longer bands cost less.
  const int band = (y.outCount + threads - 1) / threads;
  parallelFor(y.outCount, threads, band,
              [&](int begin, int end) { ResampleBand(src, dst, x, y, horizontal, begin, end, progress); });
}
#endif

}  // namespace HWY_NAMESPACE
}  // namespace vm
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vm {

HWY_EXPORT(ResampleU8);

void resampleSeparable(const TIEBitmap& src, TIEBitmap& dst, const FilterAxis& x, const FilterAxis& y,
                       RowProgress* progress) {
  if (src.BitCount() / src.ChannelCount() != 8) {
    resampleSeparableScalar(src, dst, x, y, progress);
    return;
  }
  if (!allocateLike(dst, src, x.outCount, y.outCount)) return;
  HWY_DYNAMIC_DISPATCH(ResampleU8)(src, dst, x, y, progress);
  dst.Changed();
}

}  // namespace vm
#endif
