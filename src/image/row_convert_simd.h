// Vector kernels behind the busiest row converters, compiled for each instruction set
// Highway targets and chosen at run time. Each gives exactly what its scalar loop gives.
#pragma once

#include <cstdint>

namespace vm {

// Reverses the three bytes of each pixel (r, g, b <-> b, g, r); src may equal dst.
void swapRedBlueRow(const uint8_t* src, uint8_t* dst, int width);

// Grey levels (wr x r + wg x g + wb x b) div 100 of TRGB pixels (b, g, r bytes). The weights
// must be non-negative with a sum of at most 100, so that every sum fits 16 bits.
void greyRowFromBGR(const uint8_t* src, uint8_t* dst, int width, int wr, int wg, int wb);

}  // namespace vm
