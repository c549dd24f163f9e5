// What the view must show, pixel by pixel, computed from the mapping alone: inside the image's
// screen rectangle the bitmap pixel the mapping names, composited over the background with the
// bitmap's own alpha rule (c = bg + floor((c - bg) x a / 256)); elsewhere the background.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "image/bitmap.h"
#include "view/view_background.h"

namespace vm::test {

struct ReferenceView {
  int clientWidth, clientHeight;
  int left, top, right, bottom;  // the image's screen rectangle, right and bottom exclusive
  std::function<int(int)> toBitmapX, toBitmapY;
};

inline uint32_t packPixel(TRGB c) { return 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

inline uint32_t blendPixel(uint32_t fg, uint32_t bg, int a) {
  if (a == 255) return fg;
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int f = int(fg >> shift & 0xFF), b = int(bg >> shift & 0xFF);
    out |= uint32_t(b + int(std::floor((f - b) * a / 256.0))) << shift;
  }
  return out;
}

// `display` converts each image pixel before it meets the background (none: shown as it is).
inline std::vector<uint32_t> referencePixels(const TIEBitmap& bitmap, const ReferenceView& v,
                                             const ViewBackground& background, bool enableAlpha = true,
                                             const std::function<uint32_t(uint32_t)>& display = {}) {
  std::vector<uint32_t> out(size_t(v.clientWidth) * size_t(v.clientHeight));
  const TIEBitmap* alpha = enableAlpha ? bitmap.AlphaChannelOpt() : nullptr;
  for (int y = 0; y < v.clientHeight; ++y)
    for (int x = 0; x < v.clientWidth; ++x) {
      uint32_t pixel = background.at(x, y);
      if (x >= v.left && x < v.right && y >= v.top && y < v.bottom) {
        const int bx = v.toBitmapX(x), by = v.toBitmapY(y);
        uint32_t colour = packPixel(bitmap.GetPixels(bx, by));
        if (display) colour = display(colour);
        pixel = alpha ? blendPixel(colour, pixel, alpha->GetPixels_ie8(bx, by)) : colour;
      }
      out[size_t(y) * size_t(v.clientWidth) + size_t(x)] = pixel;
    }
  return out;
}

}  // namespace vm::test
