// Palette indices packed 1, 2, 4 or 8 to a field, the leftmost pixel in the most significant
// bits, as BMP, ICO, PCX and Targa rows store them: unpacked to one byte per pixel for
// decoding and packed back for writing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vm {

// Bytes that `width` pixels of `bits` bits take, the last one partly used.
constexpr size_t packedBytes(size_t width, int bits) { return (width * size_t(bits) + 7) / 8; }

// `width` indices of `bits` bits (1, 2, 4 or 8) from src into one byte each.
void unpackIndices(const uint8_t* src, int bits, int width, uint8_t* dst);
// `width` byte indices into fields of `bits` bits; the unused low bits of the last byte are 0.
// Indices are cut to the field width.
void packIndices(const uint8_t* src, int bits, int width, uint8_t* dst);

}  // namespace vm
