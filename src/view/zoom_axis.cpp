/*
 * Maps one axis between bitmap columns and zoomed (screen) columns, and caches the part of that
 * mapping the client shows. Forward mapping is a floor of the scaled value, saturated at ±2^62.
 * Inverse lookups search with firstAtLeast over those non-decreasing floors. AxisWindow::compute
 * snaps the scroll position to a column start, derives the first visible bitmap column, the column
 * count and the screen span, and fills tables for the columns in the client. screenToBitmap and
 * bitmapToScreen read those tables and fall back to the search, or to linear arithmetic, outside
 * them.
 */
#include "view/zoom_axis.h"

#include <algorithm>
#include <cmath>

namespace vm {
namespace {

// Both conversion and the doubling search saturate here, well below INT64_MAX, so int64 casts and
// `hi + step` cannot overflow.
constexpr double kLimit = 4611686018427387904.0;  // 2^62

// The smallest n >= 0 with f(n) >= target, for a non-decreasing f, starting from a guess:
// bracket the answer by doubling steps, then bisect.
template <typename F>
int64_t firstAtLeast(F f, int64_t target, int64_t guess) {
  const int64_t ceiling = int64_t(kLimit);
  int64_t hi = std::max<int64_t>(guess, 0), lo;
  if (f(hi) >= target) {
    lo = hi - 1;
    // Walk down in growing steps until f(lo) drops below target or lo passes 0 to -1.
    for (int64_t step = 2; lo >= 0 && f(lo) >= target; step *= 2) {
      hi = lo;
      lo = std::max<int64_t>(lo - step, -1);
    }
  } else {
    lo = hi;
    hi = lo + 1;
    for (int64_t step = 2; f(hi) < target; step *= 2) {
      // If the ceiling is reached without meeting target, the ceiling is returned unchecked.
      if (hi >= ceiling) return hi;
      lo = hi;
      hi = std::min(hi + step, ceiling);
    }
  }
  // f(hi) >= target, and lo is -1 or f(lo) < target.
  while (hi - lo > 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    (f(mid) >= target ? hi : lo) = mid;
  }
  return hi;
}

}  // namespace

// NaN gives 0; otherwise truncates toward zero.
int64_t truncTo64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= kLimit) return int64_t(kLimit);
  if (v <= -kLimit) return -int64_t(kLimit);
  return int64_t(v);
}

int64_t roundTo64(double v) { return truncTo64(std::nearbyint(v)); }

int64_t ZoomAxis::zoomedFloor(int64_t k) const { return truncTo64(double(k) * zoom / 100.0); }

int64_t ZoomAxis::bitmapFloor(int64_t j) const { return truncTo64(double(j) * 100.0 / zoom); }

// Enlarged: floor(j·100/zoom). Reduced: the smallest k whose zoomed start reaches j, e.g. zoom 50,
// j=3 gives k=6. Both are clamped to the last column.
int64_t ZoomAxis::bitmapAt(int64_t j) const {
  const int64_t last = std::max<int64_t>(length - 1, 0);
  if (zoom > 100) return std::min(bitmapFloor(j), last);
  const int64_t k = firstAtLeast([this](int64_t n) { return zoomedFloor(n); }, j, bitmapFloor(j));
  return std::min(k, last);
}

// Enlarged: first n with floor(n·100/zoom) >= k, e.g. zoom 300, k=2 gives 6.
int64_t ZoomAxis::screenStart(int64_t k) const {
  if (zoom <= 100) return zoomedFloor(k);
  return firstAtLeast([this](int64_t n) { return bitmapFloor(n); }, k, zoomedFloor(k));
}

int64_t ZoomAxis::snapToColumnStart(int64_t j) const {
  const int64_t k = bitmapAt(j);
  if (zoom > 100) return std::min(screenStart(k), j);
  // Reduced zoom: every zoomed column shows another bitmap column except where they are
  // clamped to the last one, so the start is j or a few columns before it.
  int64_t lo = 0, hi = j;
  // Smallest column in [0, j] with bitmapAt >= k; this relies on bitmapAt being non-decreasing.
  while (lo < hi) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (bitmapAt(mid) >= k)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

void AxisWindow::compute(const ZoomAxis& axis, int64_t zoomedLength, int64_t extent, int64_t offset, int64_t view,
                         bool withTables) {
  axis_ = axis;
  offset_ = offset;
  screenTable_.clear();
  bitmapTable_.clear();
  s_ = view;
  o1_ = o2_ = r_ = 0;
  bitmapBase_ = bitmapCount_ = 0;
  // An empty axis leaves a window with span 0 and s_ equal to view.
  if (zoomedLength <= 0 || axis.length <= 0) return;

  // Past the zoomed length s_ stays view unsnapped.
  if (view < zoomedLength) s_ = axis.snapToColumnStart(view);
  o1_ = roundTo64(double(s_) * double(axis.length) / double(zoomedLength));
  o2_ = roundTo64(double(axis.length) / double(zoomedLength) * double(extent));
  // Keeps o1_+o2_ within the bitmap after rounding both up.
  if (o1_ + o2_ > axis.length) --o2_;
  if (axis.zoom > 100) {
    r_ = truncTo64(double(o2_) * axis.zoom / 100.0);
    // Adds the partly visible column: zoom 300, extent 10 gives o2_=3, r_=9<10, so o2_=4, r_=12.
    if (r_ < extent && o1_ + o2_ + 1 <= axis.length) {
      ++o2_;
      r_ = truncTo64(double(o2_) * axis.zoom / 100.0);
    }
  } else {
    r_ = extent;
  }
  if (!withTables || r_ <= 0) {
    r_ = std::max<int64_t>(r_, 0);
    // Without tables r_ is 0, so screenToBitmap always takes the linear path.
    if (!withTables) r_ = 0;
    return;
  }

  // The part past the client (one partly visible column at large zooms) is computed on demand.
  const int64_t tabled = std::min(r_, std::max<int64_t>(extent, 0));
  screenTable_.resize(size_t(tabled));
  for (int64_t d = 0; d < tabled; ++d) screenTable_[size_t(d)] = int(axis.bitmapAt(s_ + d));
  // bitmapTable_ exists only when enlarged and holds at most `tabled` entries; later columns use
  // screenStart on demand.
  bitmapBase_ = std::max<int64_t>(0, axis.bitmapAt(s_) - o1_);
  bitmapCount_ = truncTo64(double(r_) * 100.0 / axis.zoom);
  if (axis.zoom > 100) {
    const int64_t count = std::min(bitmapCount_, tabled);
    bitmapTable_.resize(size_t(count));
    for (int64_t d = 0; d < count; ++d) bitmapTable_[size_t(d)] = axis.screenStart(bitmapBase_ + d);
  }
}

int64_t AxisWindow::screenToBitmap(int64_t x) const {
  const int64_t d = x - offset_;
  if (d >= 0 && d < r_) return d < int64_t(screenTable_.size()) ? screenTable_[size_t(d)] : axis_.bitmapAt(s_ + d);
  // Left of the offset or past the span: linear estimate, truncated toward zero.
  return truncTo64(double(d) * 100.0 / axis_.zoom + double(o1_));
}

int64_t AxisWindow::bitmapToScreen(int64_t x) const {
  const int64_t d = x - o1_;
  if (d >= 0 && d < bitmapCount_) {
    const int64_t start =
        d < int64_t(bitmapTable_.size()) ? bitmapTable_[size_t(d)] : axis_.screenStart(bitmapBase_ + d);
    return offset_ + start;
  }
  // Outside the counted columns: linear mapping about the view position converted to bitmap units,
  // rounded.
  const int64_t viewInBitmap = roundTo64(double(s_) * 100.0 / axis_.zoom);
  return roundTo64(double(x - viewInBitmap) * axis_.zoom / 100.0 + double(offset_));
}

}  // namespace vm
