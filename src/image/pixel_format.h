// Pixel formats of the image bitmap, their pixel records and the facts about each format
// (bits, channels, names) that the rest of the engine looks up.
#pragma once

#include <cstdint>
#include <string_view>

namespace vm {

enum TIEPixelFormat : int {
  ienull,    // no image
  ie1g,      // 1 bit: 1 = white; leftmost pixel in the most significant bit
  ie8p,      // 8-bit index into the palette
  ie8g,      // 8-bit grey
  ie16g,     // 16-bit grey (native little-endian word)
  ie24RGB,   // TRGB: b, g, r bytes
  ie32f,     // float grey: 0.0 black, 1.0 white
  ieCMYK,    // TCMYK: bytes stored as 255 minus the ink amount
  ie48RGB,   // TRGB48: r, g, b words
  ieCIELab,  // TCIELab
  ie32RGB,   // TRGBA: b, g, r, a bytes
};
inline constexpr int kPixelFormatCount = 11;

#pragma pack(push, 1)
struct TRGB {
  uint8_t b, g, r;
  friend bool operator==(const TRGB&, const TRGB&) = default;
};
struct TRGBA {
  uint8_t b, g, r, a;
  friend bool operator==(const TRGBA&, const TRGBA&) = default;
};
struct TRGB48 {
  uint16_t r, g, b;
  friend bool operator==(const TRGB48&, const TRGB48&) = default;
};
struct TCMYK {
  uint8_t c, m, y, k;  // 255 = no ink
  friend bool operator==(const TCMYK&, const TCMYK&) = default;
};
struct TCIELab {
  uint8_t l;  // 0..255 for L* 0..100
  int8_t a, b;
  friend bool operator==(const TCIELab&, const TCIELab&) = default;
};
#pragma pack(pop)
static_assert(sizeof(TRGB) == 3 && sizeof(TRGBA) == 4 && sizeof(TRGB48) == 6 && sizeof(TCIELab) == 3);

// A colour reference: red in the low byte, green in the next, blue in the third.
using TColor = uint32_t;
constexpr TColor makeColor(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (uint32_t(b) << 16); }
constexpr TRGB colorToRGB(TColor c) { return TRGB{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)}; }
constexpr TColor rgbToColor(TRGB c) { return makeColor(c.r, c.g, c.b); }

constexpr int bitCountOf(TIEPixelFormat f) {
  constexpr int bits[kPixelFormatCount] = {0, 1, 8, 8, 16, 24, 32, 32, 48, 24, 32};
  return unsigned(f) < unsigned(kPixelFormatCount) ? bits[f] : 0;
}
constexpr int channelCountOf(TIEPixelFormat f) {
  constexpr int channels[kPixelFormatCount] = {0, 1, 1, 1, 1, 3, 1, 4, 3, 3, 4};
  return unsigned(f) < unsigned(kPixelFormatCount) ? channels[f] : 0;
}
std::string_view pixelFormatName(TIEPixelFormat f);

}  // namespace vm
