/*
 * Restores and applies the horizontal differencing predictor on one row in place, and spreads
 * samples narrower than a byte out to one per byte, with grey ones scaled to the full 8-bit range.
 * Each function works on a single row and keeps no state between calls.
 */
#include "io/codecs/tiff/compress/sample_rows.h"

namespace vm {

// Works in place from the second pixel on, so each sample is added to a previous one that is
// already restored; the first pixel is stored as it is. Example with one 8-bit sample per pixel:
// 10, 5, 250 becomes 10, 15, 9, because 15 + 250 = 265 wraps to 9.
void undoHorizontalDifferencing(uint8_t* row, int pixels, int samplesPerPixel, int bitsPerSample, bool littleEndian) {
  const size_t samples = size_t(pixels) * size_t(samplesPerPixel);
  const size_t stride = size_t(samplesPerPixel);
  if (bitsPerSample == 8) {
    if (stride == 3) {
      // The common case: a running sum per channel in registers.
      uint8_t r = row[0], g = row[1], b = row[2];
      // r, g and b always hold the restored values of the pixel before, so no channel has to be
      // read back from memory.
      for (size_t i = 3; i < samples; i += 3) {
        row[i] = r = uint8_t(r + row[i]);
        row[i + 1] = g = uint8_t(g + row[i + 1]);
        row[i + 2] = b = uint8_t(b + row[i + 2]);
      }
      return;
    }
    for (size_t i = stride; i < samples; ++i) row[i] = uint8_t(row[i] + row[i - stride]);
  } else if (bitsPerSample == 16) {
    // lo and hi are the offsets of the low and high byte inside each 2-byte sample, chosen by the
    // file's byte order. The sum is taken as one 16-bit value so that a carry reaches the high
    // byte: 0x00FF + 0x0001 gives 0x0100.
    const int lo = littleEndian ? 0 : 1, hi = 1 - lo;
    for (size_t i = stride; i < samples; ++i) {
      uint8_t* p = row + 2 * i;
      const uint8_t* q = p - 2 * stride;
      const uint16_t sum = uint16_t((p[lo] | p[hi] << 8) + (q[lo] | q[hi] << 8));
      p[lo] = uint8_t(sum);
      p[hi] = uint8_t(sum >> 8);
    }
  }
}

void applyHorizontalDifferencing(uint8_t* row, int pixels, int samplesPerPixel) {
  const size_t stride = size_t(samplesPerPixel);
  // Runs from the last sample down to the second pixel, so each difference is taken against the
  // original value before it, which a forward loop would already have overwritten. Example: 10,
  // 15, 9 gives 10, 5, 250.
  for (size_t i = size_t(pixels) * stride; i-- > stride;) row[i] = uint8_t(row[i] - row[i - stride]);
}

void unpackSamples(const uint8_t* packed, uint8_t* samples, size_t count, int bitsPerSample) {
  const unsigned mask = (1u << bitsPerSample) - 1;
  size_t bit = 0;
  for (size_t i = 0; i < count; ++i, bit += size_t(bitsPerSample)) {
    // The sample lies in at most two bytes.
    const size_t byte = bit >> 3;
    const unsigned shift = unsigned(bit & 7);
    // The sample's byte goes in the high half of a 16-bit window, and the next byte goes in the
    // low half only when the sample crosses the byte edge, so no byte past the last sample is
    // read. Example, 3 bits, sample 2: bit 6, byte 0, shift 6; 6 + 3 > 8, so byte 1 joins and the
    // value is (pair >> 7) & 7.
    const unsigned pair = unsigned(packed[byte]) << 8 | (shift + unsigned(bitsPerSample) > 8 ? packed[byte + 1] : 0);
    samples[i] = uint8_t((pair >> (16 - shift - unsigned(bitsPerSample))) & mask);
  }
}

void scaleGreySamples(uint8_t* samples, size_t count, int bitsPerSample) {
  const unsigned max = (1u << bitsPerSample) - 1;
  uint8_t table[128];
  // Adding max / 2 before dividing rounds to nearest. For 2 bits (max 3) the table is 0, 85, 170,
  // 255. The 128 entries cover max up to 127, that is 7 bits.
  for (unsigned v = 0; v <= max; ++v) table[v] = uint8_t((v * 255 + max / 2) / max);
  // Masking with max keeps the index inside the filled part of the table.
  for (size_t i = 0; i < count; ++i) samples[i] = table[samples[i] & max];
}

}  // namespace vm
