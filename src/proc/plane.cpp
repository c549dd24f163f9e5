/*
 * Implements the plane helpers: allocating a bitmap shaped like another, turning a colour into the
 * bytes of one pixel, and filling a bitmap with those bytes.
 */
#include "proc/plane.h"

#include <cstring>
#include <limits>

#include "image/system_colors.h"

namespace vm {

bool allocateLike(TIEBitmap& dst, const TIEBitmap& src, int width, int height) {
  dst.SetMinFileSize(src.MinFileSize());
  if (!dst.Allocate(width, height, src.PixelFormat())) return false;
  src.CopyPaletteTo(dst);
  dst.ColorProfile() = src.ColorProfile();  // geometry does not change what the colours mean
  return true;
}

std::vector<uint8_t> pixelOfColour(const TIEBitmap& b, TColor colour) {
  const TRGB rgb = resolvedRGB(colour);
  // For ie1g the byte has all eight bits set or all clear, so a memset with it fills every pixel
  // of a row.
  if (b.PixelFormat() == ie1g) return {uint8_t(rgb.r || rgb.g || rgb.b ? 0xFF : 0)};
  if (b.PixelFormat() == ie8p) {
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    // Uses squared RGB distance; ties keep the lowest index, and a palette with no used entries
    // yields index 0.
    for (int i = 0; i < b.PaletteUsed(); ++i) {
      const TRGB p = b.Palette(i);
      const int d = (p.r - rgb.r) * (p.r - rgb.r) + (p.g - rgb.g) * (p.g - rgb.g) + (p.b - rgb.b) * (p.b - rgb.b);
      if (d < bestDistance) bestDistance = d, best = i;
    }
    return {uint8_t(best)};
  }
  TIEBitmap one(1, 1, b.PixelFormat());
  one.SetPixels(0, 0, rgb);
  return std::vector<uint8_t>(one.Scanline(0), one.Scanline(0) + bytesPerPixel(b));
}

void fillWithPixel(TIEBitmap& b, const std::vector<uint8_t>& pixel) {
  if (b.IsEmpty()) return;
  uint8_t* first = b.Scanline(0);
  const size_t bpp = pixel.size();
  if (b.PixelFormat() == ie1g) {
    std::memset(first, pixel[0], size_t(b.RowLen()));
  } else {
    for (int x = 0; x < b.Width(); ++x) std::memcpy(first + size_t(x) * bpp, pixel.data(), bpp);
  }
  // Only the first row is built pixel by pixel; every later row is a copy of it.
  for (int y = 1; y < b.Height(); ++y) std::memcpy(b.Scanline(y), first, size_t(b.RowLen()));
}

}  // namespace vm
