// PackBits run-length coding (compression 32773): a signed control byte n, then n + 1 literal
// bytes (0..127) or one byte repeated 1 - n times (-1..-127); -128 is a no-op. Each row is
// coded on its own.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vm {

class PackBitsDecoder {
 public:
  explicit PackBitsDecoder(std::span<const uint8_t> data) : data_(data) {}
  // Fills `row` from the next codes; what a code would put past the row's end is dropped,
  // and a strip that ends early leaves the rest of the row zero.
  void decodeRow(std::span<uint8_t> row);

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;  // strip bytes consumed so far
};

// Appends the codes of one row: runs of 4 or more equal bytes (up to 128) become repeat
// codes, everything else literals of up to 128 bytes.
void packBitsEncodeRow(std::span<const uint8_t> row, std::vector<uint8_t>& out);

}  // namespace vm
