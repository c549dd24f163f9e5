// Encoding CCITT fax strips: modified Huffman (compression 2), Group 3 one-dimensional
// (T4Options 0) and two-dimensional (T4Options 1), and Group 4. Rows go in one bit per pixel,
// most significant bit first, black as 1; the bits run on from row to row and the strip ends
// padded with zero bits to a byte.
#pragma once

#include <cstdint>
#include <vector>

#include "io/codecs/common/bit_reader.h"

namespace vm {

class CCITTEncoder {
 public:
  CCITTEncoder(int width, int compression, uint32_t t4Options);
  void encodeRow(const uint8_t* row);
  std::vector<uint8_t> finish();

 private:
  void putRun(int run, bool black);
  void encodeOneDimensional(const uint8_t* row);
  void encodeTwoDimensional(const uint8_t* row);

  MsbBitWriter out_;
  int width_;
  int compression_;
  bool twoDimensional_;
  bool firstRow_ = true;
  std::vector<uint8_t> reference_;  // the previous row; all white before the first
};

}  // namespace vm
