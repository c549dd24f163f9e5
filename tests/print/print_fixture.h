// The image the printing tests print: 300 x 200 pixels, one colour per quadrant, so that the
// place and the orientation of every part can be seen on the page.
#pragma once

#include "image/bitmap.h"

namespace vm::test {

inline constexpr TRGB kTopLeft{0, 0, 255}, kTopRight{0, 255, 0}, kBottomLeft{255, 0, 0}, kBottomRight{0, 0, 0};

inline TRGB quadrantColour(int x, int y, int width, int height) {
  const bool right = x >= width / 2, bottom = y >= height / 2;
  return bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft);
}

inline TIEBitmap quadrantImage(int width = 300, int height = 200) {
  TIEBitmap image(width, height, ie24RGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.SetPixels_ie24RGB(x, y, quadrantColour(x, y, width, height));
  return image;
}

}  // namespace vm::test
