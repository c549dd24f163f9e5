/*
 * Implements the direct row converters as per-pixel loops over raw row bytes, and the dispatch
 * that chooses among them for a format pair. rowToRGB24 and rowFromRGB24 convert float grey, CMYK
 * and CIELab themselves and hand every other format to directRowConverter, so each format reaching
 * their default branches must keep a direct entry to or from ie24RGB. Every converter reads width
 * source pixels and writes width destination pixels; RowContext supplies the grey weights and, for
 * palette sources, the palette.
 */
#include "image/row_convert.h"

#include <cstring>

#include "image/row_convert_simd.h"

namespace vm {
namespace {

// Views row bytes as pixel records; the const overload serves source rows, the other destination
// rows.
template <typename T>
const T* as(const uint8_t* p) {
  return reinterpret_cast<const T*>(p);
}
template <typename T>
T* as(uint8_t* p) {
  return reinterpret_cast<T*>(p);
}

// Bits run from the most significant bit: x 10 reads byte 1 with mask 0x80 >> 2 = 0x20.
bool bitAt(const uint8_t* row, int x) { return row[x >> 3] & (0x80 >> (x & 7)); }

// --- direct converters --------------------------------------------------------------------

void rgb24ToGrey8(const uint8_t* src, uint8_t* dst, int width, const RowContext& ctx) {
  const auto& w = ctx.weights;
  // The vector kernel is exact only when every weighted sum fits 16 bits, so weights that are
  // negative or sum above 100 take the scalar loop.
  if (w.r >= 0 && w.g >= 0 && w.b >= 0 && w.r + w.g + w.b <= 100) return greyRowFromBGR(src, dst, width, w.r, w.g, w.b);
  const TRGB* s = as<TRGB>(src);
  for (int x = 0; x < width; ++x) dst[x] = w.grey(s[x]);
}

void grey8ToRGB24(const uint8_t* src, uint8_t* dst, int width, const RowContext&) {
  TRGB* d = as<TRGB>(dst);
  for (int x = 0; x < width; ++x) d[x] = TRGB{src[x], src[x], src[x]};
}

void rgb24ToRGB32(const uint8_t* src, uint8_t* dst, int width, const RowContext&) {
  const TRGB* s = as<TRGB>(src);
  TRGBA* d = as<TRGBA>(dst);
  // The source has no alpha, so every pixel comes out opaque.
  for (int x = 0; x < width; ++x) d[x] = TRGBA{s[x].b, s[x].g, s[x].r, 255};
}

void rgb32ToRGB24(const uint8_t* src, uint8_t* dst, int width, const RowContext&) {
  const TRGBA* s = as<TRGBA>(src);
  TRGB* d = as<TRGB>(dst);
  // Alpha is dropped without blending.
  for (int x = 0; x < width; ++x) d[x] = TRGB{s[x].b, s[x].g, s[x].r};
}

void rgb24ToRGB48(const uint8_t* src, uint8_t* dst, int width, const RowContext&) {
  const TRGB* s = as<TRGB>(src);
  TRGB48* d = as<TRGB48>(dst);
  // Multiplying by 257 copies the byte into both halves, so 0 stays 0 and 255 becomes 65535.
  for (int x = 0; x < width; ++x) d[x] = TRGB48{uint16_t(s[x].r * 257), uint16_t(s[x].g * 257), uint16_t(s[x].b * 257)};
}

void rgb48ToRGB24(const uint8_t* src, uint8_t* dst, int width, const RowContext&) {
  const TRGB48* s = as<TRGB48>(src);
  TRGB* d = as<TRGB>(dst);
  // TRGB's fields run b, g, r, so blue is listed first; the shift keeps the high byte, e.g. 0x12FF
  // becomes 0x12.
  for (int x = 0; x < width; ++x) d[x] = TRGB{uint8_t(s[x].b >> 8), uint8_t(s[x].g >> 8), uint8_t(s[x].r >> 8)};
}

void rgb24ToGrey16(const uint8_t* src, uint8_t* dst, int width, const RowContext&) {
  const TRGB* s = as<TRGB>(src);
  uint16_t* d = as<uint16_t>(dst);
  for (int x = 0; x < width; ++x) d[x] = grey16Of(s[x]);
}

void grey16ToGrey8(const uint8_t* src, uint8_t* dst, int width, const RowContext&) {
  const uint16_t* s = as<uint16_t>(src);
  // Undoes grey8ToGrey16 exactly: v * 257 >> 8 is v for every byte v.
  for (int x = 0; x < width; ++x) dst[x] = uint8_t(s[x] >> 8);
}

void grey16ToRGB24(const uint8_t* src, uint8_t* dst, int width, const RowContext&) {
  const uint16_t* s = as<uint16_t>(src);
  TRGB* d = as<TRGB>(dst);
  for (int x = 0; x < width; ++x) {
    uint8_t v = uint8_t(s[x] >> 8);
    d[x] = TRGB{v, v, v};
  }
}

void grey8ToGrey16(const uint8_t* src, uint8_t* dst, int width, const RowContext&) {
  uint16_t* d = as<uint16_t>(dst);
  for (int x = 0; x < width; ++x) d[x] = uint16_t(src[x] * 257);
}

void floatToGrey8(const uint8_t* src, uint8_t* dst, int width, const RowContext&) {
  const float* s = as<float>(src);
  for (int x = 0; x < width; ++x) dst[x] = floatToByte(s[x]);
}

void paletteToRGB24(const uint8_t* src, uint8_t* dst, int width, const RowContext& ctx) {
  TRGB* d = as<TRGB>(dst);
  for (int x = 0; x < width; ++x) d[x] = ctx.palette[src[x]];
}

// Bilevel sources: 0 is black, 1 white, in every target.
template <typename Pixel, Pixel Black, Pixel White>
void bitsTo(const uint8_t* src, uint8_t* dst, int width, const RowContext&) {
  // Black and White are template arguments, so one body serves grey bytes (0, 255), palette
  // indices (0, 1) and grey words (0, 65535).
  Pixel* d = as<Pixel>(dst);
  for (int x = 0; x < width; ++x) d[x] = bitAt(src, x) ? White : Black;
}

void bitsToRGB24(const uint8_t* src, uint8_t* dst, int width, const RowContext&) {
  TRGB* d = as<TRGB>(dst);
  for (int x = 0; x < width; ++x) d[x] = bitAt(src, x) ? TRGB{255, 255, 255} : TRGB{0, 0, 0};
}

void bitsToRGB48(const uint8_t* src, uint8_t* dst, int width, const RowContext&) {
  TRGB48* d = as<TRGB48>(dst);
  for (int x = 0; x < width; ++x) d[x] = bitAt(src, x) ? TRGB48{65535, 65535, 65535} : TRGB48{0, 0, 0};
}

void bitsToRGB32(const uint8_t* src, uint8_t* dst, int width, const RowContext&) {
  TRGBA* d = as<TRGBA>(dst);
  // Both levels are written opaque.
  for (int x = 0; x < width; ++x) d[x] = bitAt(src, x) ? TRGBA{255, 255, 255, 255} : TRGBA{0, 0, 0, 255};
}

void bitsToFloat(const uint8_t* src, uint8_t* dst, int width, const RowContext&) {
  float* d = as<float>(dst);
  for (int x = 0; x < width; ++x) d[x] = bitAt(src, x) ? 1.0f : 0.0f;
}

}  // namespace

// Reversing three bytes is its own inverse, so one kernel serves both byte orders.
void rgbBytesToBGR(const uint8_t* src, TRGB* dst, int width) { swapRedBlueRow(src, reinterpret_cast<uint8_t*>(dst), width); }

void bgrToRGBBytes(const TRGB* src, uint8_t* dst, int width) { swapRedBlueRow(reinterpret_cast<const uint8_t*>(src), dst, width); }

// Pairs that go through ie24RGB return nullptr, and so does a format paired with itself.
RowConverter directRowConverter(TIEPixelFormat from, TIEPixelFormat to) {
  switch (from) {
    case ie1g:
      switch (to) {
        case ie8g: return bitsTo<uint8_t, 0, 255>;
        // A bilevel source becomes palette indices 0 for black and 1 for white.
        case ie8p: return bitsTo<uint8_t, 0, 1>;
        case ie16g: return bitsTo<uint16_t, 0, 65535>;
        case ie24RGB: return bitsToRGB24;
        case ie32RGB: return bitsToRGB32;
        case ie48RGB: return bitsToRGB48;
        case ie32f: return bitsToFloat;
        default: return nullptr;
      }
    case ie8p: return to == ie24RGB ? paletteToRGB24 : nullptr;
    case ie8g:
      switch (to) {
        case ie24RGB: return grey8ToRGB24;
        case ie16g: return grey8ToGrey16;
        default: return nullptr;
      }
    case ie16g:
      switch (to) {
        case ie8g: return grey16ToGrey8;
        case ie24RGB: return grey16ToRGB24;
        default: return nullptr;
      }
    case ie24RGB:
      switch (to) {
        case ie8g: return rgb24ToGrey8;
        case ie16g: return rgb24ToGrey16;
        case ie32RGB: return rgb24ToRGB32;
        case ie48RGB: return rgb24ToRGB48;
        default: return nullptr;
      }
    case ie32f: return to == ie8g ? floatToGrey8 : nullptr;
    case ie48RGB: return to == ie24RGB ? rgb48ToRGB24 : nullptr;
    case ie32RGB: return to == ie24RGB ? rgb32ToRGB24 : nullptr;
    default: return nullptr;
  }
}

void rowToRGB24(TIEPixelFormat from, const uint8_t* src, TRGB* dst, int width, const RowContext& ctx) {
  uint8_t* d = reinterpret_cast<uint8_t*>(dst);
  switch (from) {
    // The formats match, so the row's three bytes per pixel are copied unchanged.
    case ie24RGB: std::memcpy(dst, src, size_t(width) * 3); return;
    case ie32f:
      for (int x = 0; x < width; ++x) {
        // The float grey level is turned into a byte and repeated in all three channels.
        uint8_t v = floatToByte(as<float>(src)[x]);
        dst[x] = TRGB{v, v, v};
      }
      return;
    case ieCMYK: cmykRowToRGB(as<TCMYK>(src), dst, width); return;
    case ieCIELab: labRowToRGB(as<TCIELab>(src), dst, width); return;
    // No image: dst is left unchanged.
    case ienull: return;
    // Reached by ie1g, ie8p, ie8g, ie16g, ie48RGB and ie32RGB, each of which has a direct
    // converter to ie24RGB.
    default: directRowConverter(from, ie24RGB)(src, d, width, ctx);
  }
}

void rowFromRGB24(TIEPixelFormat to, const TRGB* src, uint8_t* dst, int width, const RowContext& ctx) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(src);
  switch (to) {
    case ie24RGB: std::memcpy(dst, src, size_t(width) * 3); return;
    case ie32f:
      // Grey 255 gives 1.0 and 0 gives 0.0.
      for (int x = 0; x < width; ++x) as<float>(dst)[x] = ctx.weights.grey(src[x]) / 255.0f;
      return;
    case ieCMYK: rgbRowToCMYK(src, as<TCMYK>(dst), width); return;
    case ieCIELab: rgbRowToLab(src, as<TCIELab>(dst), width); return;
    case ie8g:
    case ie16g:
    case ie32RGB:
    // These four targets each have a direct converter from ie24RGB.
    case ie48RGB: directRowConverter(ie24RGB, to)(s, dst, width, ctx); return;
    // ienull, ie1g and ie8p are not converted here and dst is left unchanged.
    default: return;
  }
}

}  // namespace vm
