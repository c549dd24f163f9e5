// What happens to a row between its codec and the pixel conversion: the horizontal
// differencing predictor (tag 317, value 2) and the unpacking of samples narrower than a byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vm {

// Turns differences back into samples: each sample of each pixel after the first is added to
// the same sample of the pixel before it, wrapping at the sample width. 8- and 16-bit samples
// (16-bit ones in the file's byte order); other widths are left as they are.
void undoHorizontalDifferencing(uint8_t* row, int pixels, int samplesPerPixel, int bitsPerSample, bool littleEndian);
// The writer's side, for 8-bit samples: each sample becomes its difference to the one before.
void applyHorizontalDifferencing(uint8_t* row, int pixels, int samplesPerPixel);

// `count` samples of 2 to 7 bits, packed from the most significant bit, one to a byte.
void unpackSamples(const uint8_t* packed, uint8_t* samples, size_t count, int bitsPerSample);
// Grey samples of 2 to 7 bits scaled to 0..255 (v x 255 / (2^bits - 1), rounded).
void scaleGreySamples(uint8_t* samples, size_t count, int bitsPerSample);

}  // namespace vm
