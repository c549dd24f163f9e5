// One axis of the zoomed view: which bitmap column each zoomed (screen) column shows and where
// each bitmap column starts on the screen, for a bitmap length and a zoom in per cent.
//
// Enlarged (zoom > 100): zoomed column j shows bitmap column trunc(j x 100 / z); bitmap column
// k starts at the first j that shows it. Reduced or 1:1: bitmap column k lands on zoomed column
// trunc(k x z / 100); zoomed column j shows the first bitmap column that lands on it. Bitmap
// columns are clamped to the last one. Every value is computed in 64 bits, so any zoom works.
//
// AxisWindow keeps these values for the visible span only (the client's width, never the whole
// zoomed image), with the scroll position snapped to a column start, and maps client
// coordinates to bitmap coordinates and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vm {

// Double to integer without overflow: values beyond +-2^62 saturate, NaN gives 0.
int64_t truncTo64(double v);
// Nearest integer, ties to even.
int64_t roundTo64(double v);

struct ZoomAxis {
  int64_t length = 0;  // bitmap pixels on this axis
  double zoom = 100;   // per cent, > 0

  // trunc(k x z / 100): the zoomed column bitmap column k lands on (reduced or 1:1 zoom).
  int64_t zoomedFloor(int64_t k) const;
  // trunc(j x 100 / z): the bitmap column zoomed column j falls in (enlarged zoom).
  int64_t bitmapFloor(int64_t j) const;
  // The bitmap column shown at zoomed column j.
  int64_t bitmapAt(int64_t j) const;
  // The first zoomed column that shows bitmap column k.
  int64_t screenStart(int64_t k) const;
  // The first zoomed column showing the same bitmap column as zoomed column j.
  int64_t snapToColumnStart(int64_t j) const;
};

// The visible part of one axis and its lookup tables.
class AxisWindow {
 public:
  // Inputs: the axis, the zoomed length (round(length x z / 100)), the part of the client the
  // image covers (extent) and its position (offset), the scroll position, and whether tables
  // exist at all (both axes have pixels).
  void compute(const ZoomAxis& axis, int64_t zoomedLength, int64_t extent, int64_t offset, int64_t view,
               bool withTables);

  int64_t snappedView() const { return s_; }  // s: scroll position at a column start
  int64_t firstVisible() const { return o1_; }   // fo1x: first bitmap column visible
  int64_t visibleCount() const { return o2_; }   // fo2x: bitmap columns visible
  int64_t visibleSpan() const { return r_; }     // frx: screen pixels the image spans

  // Client coordinate to bitmap coordinate and back (not clamped to the bitmap).
  int64_t screenToBitmap(int64_t x) const;
  int64_t bitmapToScreen(int64_t x) const;

  // Bitmap column for each client pixel offset d in 0 .. visibleSpan() - 1, from the image's
  // first visible screen column.
  const std::vector<int>& screenTable() const { return screenTable_; }
  // Entries held by the tables (bounded by the client size at any zoom).
  size_t tableEntries() const { return screenTable_.size() + bitmapTable_.size(); }

 private:
  ZoomAxis axis_;
  int64_t offset_ = 0;
  int64_t s_ = 0, o1_ = 0, o2_ = 0, r_ = 0;
  int64_t bitmapBase_ = 0;   // c = max(0, S[s] - fo1x)
  int64_t bitmapCount_ = 0;  // trunc(frx x 100 / z)
  std::vector<int> screenTable_;
  std::vector<int64_t> bitmapTable_;  // screen starts, enlarged zoom only
};

}  // namespace vm
