// RLE8 and RLE4, the run-length schemes of palette bitmaps.
//
// The data is a sequence of byte pairs (n, c): n > 0 is a run of n pixels of index c (RLE4:
// the two nibbles of c alternating, high first); 0 0 ends a row, 0 1 ends the bitmap, 0 2 dx
// dy moves right and on to later rows, and 0 n (n >= 3) is an absolute run of n stored
// indices (RLE4: packed two to a byte) padded to an even number of bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vm {

// Receives the decoded indices; the decoder never hands over pixels outside the image.
class BmpIndexSink {
 public:
  virtual ~BmpIndexSink() = default;
  // `count` indices for stored row `row` (0 = the first row in the file) from pixel x on.
  virtual void put(int row, int x, const uint8_t* indices, int count) = 0;
  // The decoder has left stored row `row`; false stops decoding.
  virtual bool rowDone(int row) = 0;
};

// Decodes `data` (bits 8: RLE8, bits 4: RLE4) for an image of width x height pixels. Pixels
// that fall beyond the right edge are dropped. Decoding stops at the end of the bitmap, at the end of the data, and at a move past the last
// row; pixels no run reaches are not handed over.
void decodeBmpRle(std::span<const uint8_t> data, int bits, int width, int height, BmpIndexSink& sink);

// Appends one row of indices, RLE-encoded and ended by the end-of-row pair 0 0, to out.
void encodeBmpRleRow(const uint8_t* indices, int width, int bits, std::vector<uint8_t>& out);

}  // namespace vm
