// Small helpers shared by the geometric kernels. A "plane" is any bitmap the kernels move
// pixels of: an image in any pixel format, or an alpha plane (ie8g).
#pragma once

#include <cstdint>
#include <vector>

#include "image/bitmap.h"

namespace vm {

// Allocates `dst` as a width x height bitmap of src's pixel format, storage threshold and
// palette. False (dst empty) when the size cannot be had.
bool allocateLike(TIEBitmap& dst, const TIEBitmap& src, int width, int height);

// Bytes of one pixel; 0 for ie1g, whose pixels are bits.
inline int bytesPerPixel(const TIEBitmap& b) { return b.BitCount() / 8; }

// Pointers to every row, top row first, for kernels that walk columns.
template <typename Byte>
std::vector<Byte*> rowPointers(const TIEBitmap& b) {
  std::vector<Byte*> rows(size_t(b.Height()));
  for (int y = 0; y < b.Height(); ++y) rows[size_t(y)] = b.Scanline(y);
  return rows;
}

inline bool bitAt(const uint8_t* row, int64_t x) { return row[x >> 3] & (0x80 >> (x & 7)); }
inline void setBit(uint8_t* row, int64_t x, bool value) {
  const uint8_t bit = uint8_t(0x80 >> (x & 7));
  row[x >> 3] = value ? uint8_t(row[x >> 3] | bit) : uint8_t(row[x >> 3] & ~bit);
}

// One pixel of `b`'s format showing `colour` (for fills of uncovered areas): the colour
// converted to the format, the nearest palette entry for ie8p, all bits of the pixel set or
// clear for ie1g (set when the colour is not black).
std::vector<uint8_t> pixelOfColour(const TIEBitmap& b, TColor colour);
// Fills every pixel of `b` with the pixel bytes `pixel` (as made by pixelOfColour).
void fillWithPixel(TIEBitmap& b, const std::vector<uint8_t>& pixel);

}  // namespace vm
