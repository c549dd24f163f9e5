/*
 * Mirrors a plane in place. A horizontal flip reverses every row using the byte layout that
 * bytesPerPixel reports (0 stands for one bit per pixel). A vertical flip swaps whole scanlines
 * from the ends inward through a buffer one row long. Empty planes are left untouched.
 */
#include "proc/flip.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "proc/plane.h"

namespace vm {
namespace {

// Computed at compile time: each byte maps to its bits in reverse order, so 0x01 maps to 0x80 and
// 0x03 to 0xC0.
constexpr std::array<uint8_t, 256> kBitReversed = [] {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    int r = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (i & (1 << bit)) r |= 0x80 >> bit;
    table[size_t(i)] = uint8_t(r);
  }
  return table;
}();

// One-bit rows: the bytes reversed with their bits mirrored, then the row shifted left by
// the unused bits of its last byte so that the first pixel lands at bit 7 again.
void mirrorBitRow(uint8_t* row, int width, std::vector<uint8_t>& scratch) {
  const size_t bytes = (size_t(width) + 7) / 8;
  scratch.assign(bytes + 1, 0);
  for (size_t i = 0; i < bytes; ++i) scratch[i] = kBitReversed[row[bytes - 1 - i]];
  // For width 10 there are 2 bytes and 6 unused bits, so reversal leaves the pixels in the low 10
  // bits and a shift of 6 lifts them back to the top. The extra zero byte in scratch feeds the low
  // bits of the last byte.
  const int shift = (8 - width % 8) % 8;
  if (shift == 0) {
    std::memcpy(row, scratch.data(), bytes);
    return;
  }
  for (size_t i = 0; i < bytes; ++i) row[i] = uint8_t(scratch[i] << shift | scratch[i + 1] >> (8 - shift));
}

template <int Bpp>
void mirrorRow(uint8_t* row, int width) {
  uint8_t tmp[Bpp];
  // The pointers meet in the middle, so in an odd-width row the centre pixel stays where it is.
  for (uint8_t *left = row, *right = row + size_t(width - 1) * Bpp; left < right; left += Bpp, right -= Bpp) {
    std::memcpy(tmp, left, Bpp);
    std::memcpy(left, right, Bpp);
    std::memcpy(right, tmp, Bpp);
  }
}

void mirrorRows(TIEBitmap& plane) {
  const int width = plane.Width();
  std::vector<uint8_t> scratch;
  for (int y = 0; y < plane.Height(); ++y) {
    uint8_t* row = plane.Scanline(y);
    switch (bytesPerPixel(plane)) {
      case 0: mirrorBitRow(row, width, scratch); break;
      case 1: std::reverse(row, row + width); break;
      case 2: mirrorRow<2>(row, width); break;
      case 3: mirrorRow<3>(row, width); break;
      case 4: mirrorRow<4>(row, width); break;
      case 6: mirrorRow<6>(row, width); break;
    }
  }
}

void reverseRowOrder(TIEBitmap& plane) {
  // RowLen bytes are swapped, so any row padding moves along with its row.
  std::vector<uint8_t> tmp(size_t(plane.RowLen()));
  for (int top = 0, bottom = plane.Height() - 1; top < bottom; ++top, --bottom) {
    std::memcpy(tmp.data(), plane.Scanline(top), tmp.size());
    std::memcpy(plane.Scanline(top), plane.Scanline(bottom), tmp.size());
    std::memcpy(plane.Scanline(bottom), tmp.data(), tmp.size());
  }
}

}  // namespace

void flipPlane(TIEBitmap& plane, TFlipDir dir) {
  if (plane.IsEmpty()) return;
  if (dir == fdHorizontal) {
    mirrorRows(plane);
  } else {
    reverseRowOrder(plane);
  }
}

}  // namespace vm
