/*
 * Expands rows of 1-, 2- or 4-bit palette indices to one byte per pixel, and packs them back, with
 * the leftmost pixel in each byte's high bits. Rows of 8-bit indices are plain copies.
 */
#include "io/codecs/common/packed_indices.h"

#include <cstring>

namespace vm {

void unpackIndices(const uint8_t* src, int bits, int width, uint8_t* dst) {
  if (bits == 8) {
    std::memcpy(dst, src, size_t(width));
    return;
  }
  const int perByte = 8 / bits;
  const uint8_t fieldMask = uint8_t((1 << bits) - 1);
  int x = 0;
  // Whole source bytes come first, each yielding perByte pixels.
  for (; x + perByte <= width; ++src)
    for (int shift = 8 - bits; shift >= 0; shift -= bits) dst[x++] = uint8_t(*src >> shift) & fieldMask;
  // The tail reads only the fields it needs from the last, partly used byte. With 4 bits and a
  // width of 3, it takes the high nibble of the second byte.
  for (int shift = 8 - bits; x < width; shift -= bits) dst[x++] = uint8_t(*src >> shift) & fieldMask;
}

void packIndices(const uint8_t* src, int bits, int width, uint8_t* dst) {
  if (bits == 8) {
    std::memcpy(dst, src, size_t(width));
    return;
  }
  const uint8_t fieldMask = uint8_t((1 << bits) - 1);
  // Zeroing first lets each field be ORed in, and leaves the unused low bits of the last byte at
  // 0.
  std::memset(dst, 0, packedBytes(size_t(width), bits));
  for (int x = 0; x < width; ++x) {
    const int bit = x * bits;
    // With 2 bits and x = 5, the bit offset is 10, so the field goes in byte 1, shifted left by 8
    // - 2 - 2 = 4.
    dst[bit >> 3] |= uint8_t((src[x] & fieldMask) << (8 - bits - (bit & 7)));
  }
}

}  // namespace vm
