/*
 * Keeps a selection in two forms. TIEVectorizedSelection holds the corner points of rectangles,
 * with kPolygonBreak entries between polygons and one value per polygon. SelectionMask holds one
 * bit per pixel, plus cached inclusive bounds and a Full flag. Rectangles are appended or replace
 * the last one, and UpdateBox recomputes RX1..RY2 over every point after each change. The mask's
 * FillRect and Resize rewrite bits and then SyncBox rescans all rows for the bounds.
 * buildSelectionRect turns two dragged corners into an ordered rectangle clamped to the image.
 */
#include "view/selection.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vm {
namespace {

// Sets or clears bits x1 .. x2 - 1 of a 1-bit row (leftmost pixel in the top bit).
void setBitRange(uint8_t* row, int x1, int x2, bool value) {
  // Example: x1=3, x2=20 sets bits 3..7 one at a time, then one whole byte for 8..15, then 16..19
  // singly.
  for (int x = x1; x < x2;) {
    if ((x & 7) == 0 && x + 8 <= x2) {
      const int bytes = (x2 - x) / 8;
      std::fill(row + x / 8, row + x / 8 + bytes, value ? 0xFF : 0x00);
      x += bytes * 8;
      continue;
    }
    const uint8_t bit = uint8_t(0x80 >> (x & 7));
    row[x >> 3] = value ? row[x >> 3] | bit : row[x >> 3] & uint8_t(~bit);
    ++x;
  }
}

}  // namespace

// --- vectorized selection ------------------------------------------------------------------

void TIEVectorizedSelection::Clear() {
  Points.clear();
  Values.clear();
  RX1 = RY1 = RX2 = RY2 = 0;
}

void TIEVectorizedSelection::AddRectangle(const SelRect& r, int value) {
  // A break entry separates polygons, and Values gets exactly one entry per polygon.
  if (!Points.empty()) Points.push_back({kPolygonBreak, 0});
  Points.push_back({r.x1, r.y1});
  Points.push_back({r.x2, r.y1});
  Points.push_back({r.x2, r.y2});
  Points.push_back({r.x1, r.y2});
  Values.push_back(value);
  UpdateBox();
}

void TIEVectorizedSelection::TruncateTo(int count) {
  // Any break left at the end is removed. The polygon count is then the number of breaks plus one,
  // and Values is cut to match.
  count = std::clamp(count, 0, PointsCount());
  Points.resize(size_t(count));
  if (!Points.empty() && Points.back().x == kPolygonBreak) Points.pop_back();
  int polygons = Points.empty() ? 0 : 1;
  for (const TPoint& p : Points) polygons += p.x == kPolygonBreak;
  Values.resize(size_t(polygons));
  UpdateBox();
}

SelRect TIEVectorizedSelection::PolygonBox(int i) const {
  // The box covers only polygon i's points; a polygon with no points yields an empty SelRect.
  SelRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  int polygon = 0;
  for (const TPoint& p : Points) {
    if (p.x == kPolygonBreak) {
      ++polygon;
      continue;
    }
    if (polygon != i) continue;
    box.x1 = std::min(box.x1, p.x);
    box.y1 = std::min(box.y1, p.y);
    box.x2 = std::max(box.x2, p.x);
    box.y2 = std::max(box.y2, p.y);
  }
  return box.x1 == INT_MAX ? SelRect{} : box;
}

void TIEVectorizedSelection::SetLastRectangle(const SelRect& r) {
  // The last polygon's value is kept, or 1 if there is none. start walks back to just after the
  // last break, and TruncateTo then removes that break too.
  const int value = Values.empty() ? 1 : Values.back();
  int start = PointsCount();
  while (start > 0 && Points[size_t(start - 1)].x != kPolygonBreak) --start;
  TruncateTo(start);
  AddRectangle(r, value);
}

void TIEVectorizedSelection::UpdateBox() {
  bool any = false;
  for (const TPoint& p : Points) {
    if (p.x == kPolygonBreak) continue;
    if (!any) {
      RX1 = RX2 = p.x;
      RY1 = RY2 = p.y;
      any = true;
    }
    RX1 = std::min(RX1, p.x);
    RY1 = std::min(RY1, p.y);
    RX2 = std::max(RX2, p.x);
    RY2 = std::max(RY2, p.y);
  }
  // With no points, the box collapses to zeros.
  if (!any) RX1 = RY1 = RX2 = RY2 = 0;
}

// --- mask ---------------------------------------------------------------------------------

void SelectionMask::Allocate(int width, int height) {
  // Negative sizes become 0, and SyncBox then recomputes the bounds.
  mask_.Allocate(std::max(width, 0), std::max(height, 0), 1);
  SyncBox();
}

void SelectionMask::Resize(int width, int height) {
  // Overlapping rows are copied byte by byte, then bits past the new width are cleared so SyncBox
  // can treat every set bit as a pixel. For w=10, bytes=2 and the last byte is masked with 0xC0.
  TIEMask old = mask_;
  mask_.Allocate(std::max(width, 0), std::max(height, 0), 1);
  const int w = std::min(old.Width(), mask_.Width()), h = std::min(old.Height(), mask_.Height());
  const int bytes = (w + 7) / 8;
  for (int y = 0; y < h && bytes > 0; ++y) {
    uint8_t* row = mask_.Scanline(y);
    std::copy(old.Scanline(y), old.Scanline(y) + bytes, row);
    if (w % 8) row[bytes - 1] &= uint8_t(0xFF << (8 - w % 8));  // bits past the new width
  }
  SyncBox();
}

void SelectionMask::Empty() {
  mask_.Fill(0);
  // X1 at INT_MAX and X2 at -1 mark an empty mask.
  X1 = Y1 = INT_MAX;
  X2 = Y2 = -1;
  Full = false;
}

bool SelectionMask::GetPixel(int x, int y) const {
  // Any coordinate off the mask reads as unselected.
  return x >= 0 && y >= 0 && x < mask_.Width() && y < mask_.Height() && mask_.GetPixel(x, y) != 0;
}

void SelectionMask::FillRect(const SelRect& r, bool value) {
  // The rectangle is half-open (x2 and y2 are excluded) and is clipped to the mask. Nothing is
  // left after clipping means nothing is changed.
  const int x1 = std::max(r.x1, 0), x2 = std::min(r.x2, mask_.Width());
  const int y1 = std::max(r.y1, 0), y2 = std::min(r.y2, mask_.Height());
  if (x1 >= x2 || y1 >= y2) return;
  for (int y = y1; y < y2; ++y) setBitRange(mask_.Scanline(y), x1, x2, value);
  SyncBox();
}

void SelectionMask::SyncBox() {
  X1 = Y1 = INT_MAX;
  X2 = Y2 = -1;
  int64_t set = 0;
  const int bytes = int(mask_.Rowlen());
  for (int y = 0; y < mask_.Height(); ++y) {
    const uint8_t* row = mask_.Scanline(y);
    int first = 0, last = bytes - 1;
    while (first < bytes && !row[first]) ++first;
    if (first == bytes) continue;
    while (!row[last]) --last;
    for (int b = first; b <= last; ++b) set += std::popcount(unsigned(row[b]));
    // Bits beyond the width are never set, so the extreme bits are pixels.
    X1 = std::min(X1, first * 8 + std::countl_zero(uint8_t(row[first])));
    // For example, 0x04 in byte 2 gives X2 = 16+7-2 = 21.
    X2 = std::max(X2, last * 8 + 7 - std::countr_zero(uint8_t(row[last])));
    Y1 = std::min(Y1, y);
    Y2 = y;
  }
  // Full is set only when the mask is non-empty and every pixel is set.
  Full = set > 0 && set == int64_t(mask_.Width()) * mask_.Height();
}

// --- rectangle building ---------------------------------------------------------------------

SelRect buildSelectionRect(int x1, int y1, int x2, int y2, bool square, double aspectRatio, int width, int height) {
  // For a square, the height equals the signed width, so the drag direction is kept.
  if (square) y2 = y1 + (x2 - x1);
  if (aspectRatio > 0) {
    // A positive aspect ratio overrides the square rule; the new y2 is clamped to the image
    // height.
    y2 = y1 + int(std::nearbyint(aspectRatio * (x2 - x1)));
    y2 = std::clamp(y2, 0, height);
  }
  SelRect r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  // The left and top edges are clamped to the last pixel, while the right and bottom edges may
  // reach the full width and height, which are exclusive.
  r.x1 = std::clamp(r.x1, 0, std::max(width - 1, 0));
  r.y1 = std::clamp(r.y1, 0, std::max(height - 1, 0));
  r.x2 = std::clamp(r.x2, 0, width);
  r.y2 = std::clamp(r.y2, 0, height);
  return r;
}

}  // namespace vm
