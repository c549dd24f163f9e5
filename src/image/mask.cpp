/*
 * Keeps a mask as rows of bytes, one byte per pixel at 8 bits or eight pixels per byte, most
 * significant bit first, at 1 bit.
 */
#include "image/mask.h"

#include <algorithm>

namespace vm {

void TIEMask::Allocate(int width, int height, int bitsPerPixel) {
  fWidth = width;
  fHeight = height;
  // Any depth other than 1 becomes 8.
  fBitsPerPixel = bitsPerPixel == 1 ? 1 : 8;
  // A 1-bit mask of width 10 has rows of 2 bytes.
  fRowlen = fBitsPerPixel == 1 ? (int64_t(width) + 7) / 8 : width;
  // A negative height gives an empty buffer.
  fBits.assign(size_t(fRowlen) * size_t(std::max(height, 0)), 0);
}

int TIEMask::GetPixel(int x, int y) const {
  const uint8_t* row = Scanline(y);
  if (fBitsPerPixel == 8) return row[x];
  return (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
}

void TIEMask::SetPixel(int x, int y, int value) {
  uint8_t* row = Scanline(y);
  if (fBitsPerPixel == 8) {
    row[x] = uint8_t(value);
  } else if (value) {
    row[x >> 3] |= uint8_t(0x80 >> (x & 7));
  } else {
    row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
  }
}

void TIEMask::Fill(int value) {
  uint8_t byte = fBitsPerPixel == 8 ? uint8_t(value) : (value ? 0xFF : 0);
  std::fill(fBits.begin(), fBits.end(), byte);
}

}  // namespace vm
