/*
 * Turns an RGB colour into the raw value that fills a bitmap in its pixel format: the weighted
 * grey level scaled to the grey format, the palette entry nearest in squared RGB distance, or the
 * colour itself.
 */
#include "view/fill_value.h"

#include <climits>

#include "image/color_space.h"

namespace vm {

double fillValueFor(const TIEBitmap& bitmap, TColor rgb) {
  const TRGB c = colorToRGB(rgb);
  const int grey = GreyWeights::current().grey(c);
  switch (bitmap.PixelFormat()) {
    case ie1g: return grey >= 128 ? 1 : 0;
    case ie8g: return grey;
    // Multiplying by 257 spreads 0..255 over the whole 16-bit range: 255 * 257 = 65535 and 128 *
    // 257 = 32896.
    case ie16g: return grey * 257;
    case ie32f: return grey / 255.0;
    case ie8p: {
      int best = 0, bestDistance = INT_MAX;
      for (int i = 0; i < 256; ++i) {
        const TRGB p = bitmap.GetPalette(i);
        const int d = (p.r - c.r) * (p.r - c.r) + (p.g - c.g) * (p.g - c.g) + (p.b - c.b) * (p.b - c.b);
        if (d < bestDistance) best = i, bestDistance = d;
      }
      return best;
    }
    default: return rgb;
  }
}

}  // namespace vm
