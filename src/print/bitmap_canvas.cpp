/*
 * Draws on the preview bitmap. StretchDraw copies part of an image onto it by nearest pixel,
 * passing those pixels through the display transform when one was given, and DottedRectangle
 * traces a frame. Both clip to the bitmap, so coordinates off the page are allowed.
 */
#include "print/bitmap_canvas.h"

#include <algorithm>
#include <vector>

namespace vm {

void TIEBitmapCanvas::StretchDraw(const TIEBitmap& Image, const TIERect& Source, const TIERect& Dest) {
  const int dw = Dest.Width(), dh = Dest.Height(), sw = Source.Width(), sh = Source.Height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  const int x0 = std::max(0, Dest.Left), x1 = std::min(fTarget.Width(), Dest.Right);
  const int y0 = std::max(0, Dest.Top), y1 = std::min(fTarget.Height(), Dest.Bottom);
  if (x0 >= x1 || y0 >= y1) return;
  std::vector<int> column(size_t(x1 - x0));
  // The source column for each destination column is computed once: with sw 4 and dw 8, offsets 0
  // to 7 map to 0,0,1,1,2,2,3,3; the 64-bit product avoids overflow on large pages.
  for (int x = x0; x < x1; ++x) column[size_t(x - x0)] = Source.Left + int((int64_t(x) - Dest.Left) * sw / dw);
  std::vector<uint32_t> converted(fDisplay ? column.size() : 0);
  for (int y = y0; y < y1; ++y) {
    const int sy = Source.Top + int((int64_t(y) - Dest.Top) * sh / dh);
    const TRGB* from = Image.GetPPixels_ie24RGB(0, sy);
    TRGB* to = fTarget.GetPPixels_ie24RGB(0, y);
    if (!fDisplay) {
      for (int x = x0; x < x1; ++x) to[x] = from[column[size_t(x - x0)]];
      continue;
    }
    for (size_t i = 0; i < column.size(); ++i) {
      const TRGB c = from[column[i]];
      // Each row is packed as opaque 0xFFRRGGBB words and handed to the transform in one call.
      converted[i] = 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    }
    fDisplay->Apply(converted.data(), converted.size());
    for (size_t i = 0; i < column.size(); ++i)
      to[x0 + int(i)] = TRGB{uint8_t(converted[i]), uint8_t(converted[i] >> 8), uint8_t(converted[i] >> 16)};
  }
}

void TIEBitmapCanvas::dot(int x, int y, TRGB color) {
  // Only pixels with an even x + y are set, so two sides meeting at a corner share one dot
  // pattern; callers pass only coordinates on the bitmap.
  if ((x + y) % 2 == 0) fTarget.SetPixels_ie24RGB(x, y, color);
}

void TIEBitmapCanvas::DottedRectangle(int x1, int y1, int x2, int y2, TRGB Color) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Only the visible part of each side is walked: the corners may lie far off the page.
  const int w = fTarget.Width(), h = fTarget.Height();
  const int left = std::max(x1, 0), right = std::min(x2, w - 1);
  const int top = std::max(y1, 0), bottom = std::min(y2, h - 1);
  // A side is drawn only if its row lies on the page, and only between left and right.
  for (int y : {y1, y2})
    if (y >= 0 && y < h)
      for (int x = left; x <= right; ++x) dot(x, y, Color);
  for (int x : {x1, x2})
    if (x >= 0 && x < w)
      for (int y = top; y <= bottom; ++y) dot(x, y, Color);
}

}  // namespace vm
