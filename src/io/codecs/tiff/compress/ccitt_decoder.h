// Decoding CCITT fax strips: modified Huffman (compression 2), Group 3 one- and
// two-dimensional with uncompressed mode (3) and Group 4 (4). Rows come out one bit per pixel,
// most significant bit first, white as 1.
//
// The decoder is lenient the way fax readers must be: unknown bit patterns are passed over
// bit by bit, EOL codes (with or without fill bits) before a row are skipped, an EOL inside a
// row ends it, and a strip that ends early leaves its remaining rows white. Every loop is
// bounded by the strip's bits.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "io/codecs/common/bit_reader.h"
#include "io/codecs/tiff/compress/ccitt_codes.h"

namespace vm {

class CCITTDecoder {
 public:
  // t4Options bit 0: two-dimensional Group 3 rows; bit 2: fill bits before EOL codes (always
  // allowed in Group 3).
  CCITTDecoder(std::span<const uint8_t> data, int width, int compression, uint32_t t4Options);
  void decodeRow(uint8_t* row);

 private:
  // A black span [start, end) of the row being decoded; spans arrive in order.
  void paint(int start, int end);
  void render(uint8_t* row) const;
  bool atEnd() const { return bits_.bitsLeft() == 0; }
  ccitt::LookupEntry lookupRun(bool black);
  int decodeRunLength(bool black);
  void decodeOneDimensional(bool black, int a0);
  void decodeTwoDimensional();
  int uncompressedMode(int a0, bool& black);
  // The reference row's first changing element after a0 that turns to the colour opposite
  // to `black`, and the one after it.
  int findB1(int a0, bool black);
  int b2() const;

  MsbBitReader bits_;
  const ccitt::LookupEntry* whiteCodes_ = ccitt::whiteLookup();
  const ccitt::LookupEntry* blackCodes_ = ccitt::blackLookup();
  int width_;
  int compression_;
  bool twoDimensional_;
  bool fillAllowed_;
  std::vector<int> reference_;  // changing elements of the previous row, then width twice
  std::vector<int> current_;    // changing elements of this row: black span starts and ends
  size_t b1Index_ = 0;
};

}  // namespace vm
