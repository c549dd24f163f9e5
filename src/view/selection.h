// The view's area selection, kept twice in bitmap coordinates: the vectorized form that the
// mouse edits and draws while the user works (polygons, here always rectangles, each adding to
// or subtracting from the selection), and the 1-bit mask that EndSelect rasterizes it into and
// that the operations (crop, copy, print) read.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "image/mask.h"
#include "image/pixel_format.h"

namespace vm {

struct TPoint {
  int x = 0, y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Bitmap rectangle with exclusive right and bottom.
struct SelRect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int width() const { return x2 - x1; }
  int height() const { return y2 - y1; }
  bool empty() const { return x2 <= x1 || y2 <= y1; }
  friend bool operator==(const SelRect&, const SelRect&) = default;
};

class TIEVectorizedSelection {
 public:
  static constexpr int kPolygonBreak = 0xFFFFF;  // X of the point that separates polygons
  enum { LayoutFree = 0, LayoutRectangle = 1, LayoutEllipse = 2 };

  std::vector<TPoint> Points;
  std::vector<int> Values;  // per polygon: 1 adds to the selection, 0 subtracts
  int RX1 = 0, RY1 = 0, RX2 = 0, RY2 = 0;  // box of all points, right and bottom exclusive
  bool Enabled = false;  // drawn
  bool Animated = true;
  bool Sizeable = true;
  bool ShowCenter = false;
  TColor Color1 = 0x000000, Color2 = 0xFFFFFF;
  int AniFt = 0;  // animation phase 0 .. 9
  int C1 = 0;     // running dash counter
  int Layout = LayoutFree;

  int PointsCount() const { return int(Points.size()); }
  void Clear();
  // Starts a polygon (after a separator when others exist) and adds the rectangle's corners
  // (x1, y1), (x2, y1), (x2, y2), (x1, y2).
  void AddRectangle(const SelRect& r, int value);
  // Drops the points and polygons added after the first `count` points.
  void TruncateTo(int count);
  // The rectangle of polygon i (its points' box).
  SelRect PolygonBox(int i) const;
  int PolygonCount() const { return int(Values.size()); }
  // The box of the last polygon, and replacing it (resize and move work on it).
  SelRect LastRectangle() const { return PolygonBox(PolygonCount() - 1); }
  void SetLastRectangle(const SelRect& r);
  void UpdateBox();
};

// The rasterized selection: a 1-bit mask of the bitmap's size with the box of its set pixels.
class SelectionMask {
 public:
  void Allocate(int width, int height);
  // Changes the size keeping the pixels that stay inside.
  void Resize(int width, int height);
  int Width() const { return mask_.Width(); }
  int Height() const { return mask_.Height(); }
  // No pixel set.
  bool IsEmpty() const { return X1 == INT_MAX; }
  void Empty();
  bool GetPixel(int x, int y) const;
  // Sets or clears the pixels of the rectangle (clipped), then updates the box.
  void FillRect(const SelRect& r, bool value);
  const TIEMask& mask() const { return mask_; }
  void SyncBox();

  // Box of the set pixels, inclusive; X1 is INT_MAX when the mask is empty.
  int X1 = INT_MAX, Y1 = INT_MAX, X2 = -1, Y2 = -1;
  bool Full = false;

 private:
  TIEMask mask_;
};

// Builds the selection rectangle from two bitmap points (already mapped from the client):
// optional square or fixed aspect ratio (height / width), corners ordered and clamped to the
// image. An empty result means nothing is built.
SelRect buildSelectionRect(int x1, int y1, int x2, int y2, bool square, double aspectRatio, int width, int height);

}  // namespace vm
