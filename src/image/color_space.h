// Colour conversions between the bitmap's colour models: grey weights, CMYK (stored as ink
// complements) and CIE L*a*b* (D65), each to and from 8-bit sRGB.
#pragma once

#include <cstdint>

#include "image/global_settings.h"
#include "image/pixel_format.h"

namespace vm {

// Integer per-cent grey weights, read from the global settings once per operation.
struct GreyWeights {
  int r, g, b;
  static GreyWeights current() {
    const auto& s = IEGlobalSettings();
    return {s.RedToGrayCoef, s.GreenToGrayCoef, s.BlueToGrayCoef};
  }
  uint8_t grey(TRGB c) const { return uint8_t((r * c.r + g * c.g + b * c.b) / 100); }
};

// 16-bit grey from an 8-bit colour, so that white gives 65535.
inline uint16_t grey16Of(TRGB c) { return uint16_t((54484u * c.r + 183241u * c.g + 19275u * c.b) / 1000u); }

// Float to byte: Trunc(v x 255) with NaN and values outside 0..1 clamped.
inline uint8_t floatToByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return uint8_t(v * 255.0f);
}

// CMYK rows; through the lcms2 transform of the configured CMYK profile when there is one.
void cmykRowToRGB(const TCMYK* src, TRGB* dst, int count);
void rgbRowToCMYK(const TRGB* src, TCMYK* dst, int count);
TRGB cmykToRGB(TCMYK c);
TCMYK rgbToCMYK(TRGB c);

// CIE L*a*b* rows (D65 white, sRGB companding).
void labRowToRGB(const TCIELab* src, TRGB* dst, int count);
void rgbRowToLab(const TRGB* src, TCIELab* dst, int count);
TRGB labToRGB(TCIELab c);
TCIELab rgbToLab(TRGB c);

}  // namespace vm
