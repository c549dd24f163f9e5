#include "view/selection_outline.h"

#include <algorithm>

namespace vm {

std::vector<TPoint> maskOutline(const SelectionMask& mask, const ViewGeometry& geometry) {
  std::vector<TPoint> points;
  if (mask.IsEmpty()) return points;
  const std::vector<int>& columns = geometry.xAxis().screenTable();
  const std::vector<int>& rows = geometry.yAxis().screenTable();
  const int offX = geometry.offsetX(), offY = geometry.offsetY();
  const int cw = geometry.clientWidth(), ch = geometry.clientHeight();
  const int imageRight = offX + int(columns.size()), imageBottom = offY + int(rows.size());

  // Whether the client pixel shows a selected bitmap pixel. Off the client the image may go
  // on (the view is scrolled), so the mapping decides there.
  auto selectedAt = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= cw || y >= ch) {
      const int64_t bx = geometry.xScr2Bmp(x), by = geometry.yScr2Bmp(y);
      return bx >= 0 && by >= 0 && bx < mask.Width() && by < mask.Height() && mask.GetPixel(int(bx), int(by));
    }
    if (x < offX || y < offY || x >= imageRight || y >= imageBottom) return false;
    return mask.GetPixel(columns[size_t(x - offX)], rows[size_t(y - offY)]);
  };

  // Only the part of the client around the mask's box needs looking at.
  const int x0 = int(std::clamp<int64_t>(geometry.xBmp2Scr(mask.X1) - 1, offX, imageRight));
  const int x1 = int(std::clamp<int64_t>(geometry.xBmp2Scr(int64_t(mask.X2) + 1) + 1, offX - 1, imageRight - 1));
  const int y0 = int(std::clamp<int64_t>(geometry.yBmp2Scr(mask.Y1) - 1, offY, imageBottom));
  const int y1 = int(std::clamp<int64_t>(geometry.yBmp2Scr(int64_t(mask.Y2) + 1) + 1, offY - 1, imageBottom - 1));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (selectedAt(x, y) &&
          (!selectedAt(x - 1, y) || !selectedAt(x + 1, y) || !selectedAt(x, y - 1) || !selectedAt(x, y + 1)))
        points.push_back({x, y});
  return points;
}

void dashedRectangle(int x1, int y1, int x2, int y2, int phase, int width, int height, std::vector<TPoint>& first,
                     std::vector<TPoint>& second) {
  int counter = phase;
  // One edge: n points from (x, y) in steps (sx, sy).
  auto edge = [&](int x, int y, int sx, int sy, int n) {
    for (int i = 0; i < n; ++i, x += sx, y += sy, ++counter) {
      if (x < 0 || y < 0 || x >= width || y >= height) continue;
      ((counter & 7) < 4 ? first : second).push_back({x, y});
    }
  };
  // Long edges far outside the client are skipped arithmetically.
  auto clippedEdge = [&](int x, int y, int sx, int sy, int n) {
    const bool horizontal = sy == 0;
    const int fixed = horizontal ? y : x, limit = horizontal ? height : width;
    if (n <= 0) return;
    if (fixed < 0 || fixed >= limit) {
      counter += n;
      return;
    }
    const int start = horizontal ? x : y, step = horizontal ? sx : sy, extent = horizontal ? width : height;
    // Points before the client along the walk.
    int skip = 0;
    if (step > 0 && start < 0) skip = std::min(n, -start);
    if (step < 0 && start >= extent) skip = std::min(n, start - extent + 1);
    counter += skip;
    const int visible = std::min(n - skip, extent + 1);
    edge(x + sx * skip, y + sy * skip, sx, sy, visible);
    counter += n - skip - visible;
  };
  if (x2 < x1 || y2 < y1) return;
  clippedEdge(x1, y1, 1, 0, x2 - x1 + 1);
  clippedEdge(x2, y1 + 1, 0, 1, y2 - y1);
  if (y2 > y1) clippedEdge(x2 - 1, y2, -1, 0, x2 - x1);
  if (x2 > x1) clippedEdge(x1, y2 - 1, 0, -1, y2 - y1 - 1);
}

}  // namespace vm
