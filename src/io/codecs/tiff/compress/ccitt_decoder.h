// Decoding CCITT fax strips: modified Huffman (compression 2), Group 3 one- and
// two-dimensional with uncompressed mode (3) and Group 4 (4). Rows come out one bit per pixel,
// most significant bit first, white as 1.
//
// The decoder is lenient the way fax readers must be: unknown bit patterns are passed over
// bit by bit, EOL codes (with or without fill bits) before a row are skipped, an EOL inside a
// row ends it, and a strip that ends early leaves its remaining rows white. Every loop is
// bounded by the strip's bits.
//
// A row is kept as its changing elements in the order they were coded, runs of length 0
// included (some encoders write them, as a horizontal pair with an empty run or a vertical
// code that puts a1 on a0), and that list is the next row's reference: an encoder that wrote
// empty runs also finds b1 and b2 among them. A vertical code that would put a1 before a0
// cannot be decoded; that row and the rest of the strip stay white rather than every later
// change shifting.
#pragma once

#include <algorithm>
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
  int lastChange() const { return current_.empty() ? 0 : current_.back(); }
  // Odd changes so far: the run being decoded is black.
  bool black() const { return current_.size() & 1; }
  // Ends the run being decoded at `x` (kept within the row and after the change before).
  void addChange(int64_t x) { current_.push_back(int(std::clamp<int64_t>(x, lastChange(), width_))); }
  void render(uint8_t* row) const;
  bool atEnd() const { return bits_.bitsLeft() == 0; }
  ccitt::LookupEntry lookupRun(bool black);
  int decodeRunLength(bool black);
  void decodeOneDimensional(int a0);
  void decodeTwoDimensional();
  int uncompressedMode(int a0);
  // The reference row's changing element `i`; the row's start before the first, the width
  // after the last.
  int referenceAt(int i) const {
    return i < 0 ? 0 : size_t(i) < reference_.size() ? reference_[size_t(i)] : width_;
  }
  // Moves b1 on, two changes at a time (keeping its colour), past a0; at the start of a row,
  // before any run, b1 may lie on a0.
  void skipB1Past(int a0);

  MsbBitReader bits_;
  const ccitt::LookupEntry* whiteCodes_ = ccitt::whiteLookup();
  const ccitt::LookupEntry* blackCodes_ = ccitt::blackLookup();
  int width_;
  int compression_;
  bool twoDimensional_;
  bool fillAllowed_;
  bool broken_ = false;         // a row could not be decoded: the rest of the strip is white
  std::vector<int> reference_;  // changing elements of the previous row: even ones turn to black
  std::vector<int> current_;    // changing elements of this row
  int b1Index_ = 0;             // b1's index in reference_
};

}  // namespace vm
