// Row converters between pixel formats, shared by the bitmap's format conversion and by the
// codecs. ie24RGB is the hub: every format converts to and from it. The pairs with a rule of
// their own (bilevel sources, grey and depth reductions, colour to grey) and the pairs whose
// result equals the hub's have direct converters; every other pair goes through the hub.
#pragma once

#include <cstdint>

#include "image/color_space.h"
#include "image/pixel_format.h"

namespace vm {

struct RowContext {
  GreyWeights weights = GreyWeights::current();
  const TRGB* palette = nullptr;  // 256 entries, for ie8p sources
};

// Any format but ienull to ie24RGB.
void rowToRGB24(TIEPixelFormat from, const uint8_t* src, TRGB* dst, int width, const RowContext& ctx);
// ie24RGB to any format but ienull, ie1g and ie8p (those need image-wide decisions).
void rowFromRGB24(TIEPixelFormat to, const TRGB* src, uint8_t* dst, int width, const RowContext& ctx);

// A converter that goes straight from one format to another, or nullptr when the pair goes
// through ie24RGB.
using RowConverter = void (*)(const uint8_t* src, uint8_t* dst, int width, const RowContext& ctx);
RowConverter directRowConverter(TIEPixelFormat from, TIEPixelFormat to);

// Byte-order helpers for codecs: packed r, g, b bytes to TRGB (and back; src may equal dst),
// big-endian words.
void rgbBytesToBGR(const uint8_t* src, TRGB* dst, int width);
void bgrToRGBBytes(const TRGB* src, uint8_t* dst, int width);
inline uint16_t loadBE16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline void storeBE16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}

}  // namespace vm
