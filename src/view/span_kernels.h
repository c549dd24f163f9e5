// The painter's inner loops over one span of a row, vectorised for the instruction set the
// processor has (chosen at run time). Pixels are 32-bit 0xFFRRGGBB values; `alpha` holds one
// byte per pixel.
//
// Blending is the bitmap's own alpha rule, per channel: c = bg + floor((c - bg) x a / 256),
// with a = 255 keeping the image pixel.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vm {

// 24-bit b, g, r pixels to 32-bit pixels.
void convertRun24To32(const uint8_t* src, uint32_t* dst, size_t n);

// out = 24-bit `src` over `bg` (out may be bg).
void blendRun24(const uint8_t* src, const uint8_t* alpha, const uint32_t* bg, uint32_t* out, size_t n);
// out = 32-bit `image` over `bg` (out may be bg).
void blendOver(const uint32_t* image, const uint8_t* alpha, const uint32_t* bg, uint32_t* out, size_t n);

}  // namespace vm
