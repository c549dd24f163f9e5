#include "io/codecs/tiff/compress/packbits.h"

#include <algorithm>
#include <cstring>

namespace vm {

namespace {

// A code gives at most 128 bytes. Where the row (and, for literals, the strip) has room for
// that many, a copy or fill of that fixed size replaces the variable one: a few vector moves
// instead of a string instruction with its start-up cost. What it writes past the code's
// bytes is overwritten by the next codes or cleared at the end of the row.
constexpr size_t kLongestCode = 128;

}  // namespace

void PackBitsDecoder::decodeRow(std::span<uint8_t> row) {
  uint8_t* const out = row.data();
  const uint8_t* const in = data_.data();
  const size_t rowSize = row.size(), dataSize = data_.size();
  size_t filled = 0;
  while (filled < rowSize && pos_ < dataSize) {
    const int n = int8_t(in[pos_++]);
    if (n >= 0) {
      // A literal never reads past the strip's bytes, nor writes past the row.
      const size_t count = std::min<size_t>(size_t(n) + 1, dataSize - pos_);
      if (filled + kLongestCode <= rowSize && pos_ + kLongestCode <= dataSize) {
        std::memcpy(out + filled, in + pos_, kLongestCode);
        filled += count;
      } else {
        const size_t kept = std::min(count, rowSize - filled);
        std::memcpy(out + filled, in + pos_, kept);
        filled += kept;
      }
      pos_ += count;
    } else if (n != -128) {
      if (pos_ >= dataSize) break;
      const uint8_t value = in[pos_++];
      if (filled + kLongestCode <= rowSize) {
        std::memset(out + filled, value, kLongestCode);
        filled += size_t(1 - n);
      } else {
        const size_t count = std::min<size_t>(size_t(1 - n), rowSize - filled);
        std::memset(out + filled, value, count);
        filled += count;
      }
    }
  }
  std::memset(out + filled, 0, rowSize - filled);
}

void packBitsEncodeRow(std::span<const uint8_t> row, std::vector<uint8_t>& out) {
  size_t literalStart = 0;
  const auto flushLiteral = [&](size_t end) {
    while (literalStart < end) {
      const size_t n = std::min<size_t>(end - literalStart, 128);
      out.push_back(uint8_t(n - 1));
      out.insert(out.end(), row.begin() + ptrdiff_t(literalStart), row.begin() + ptrdiff_t(literalStart + n));
      literalStart += n;
    }
  };
  size_t i = 0;
  while (i < row.size()) {
    size_t run = 1;
    while (i + run < row.size() && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 4) {
      flushLiteral(i);
      out.push_back(uint8_t(1 - int(run)));
      out.push_back(row[i]);
      i += run;
      literalStart = i;
    } else {
      i += run;
    }
  }
  flushLiteral(row.size());
}

}  // namespace vm
