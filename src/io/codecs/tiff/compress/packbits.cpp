#include "io/codecs/tiff/compress/packbits.h"

#include <algorithm>
#include <cstring>

namespace vm {

void PackBitsDecoder::decodeRow(std::span<uint8_t> row) {
  size_t filled = 0;
  while (filled < row.size() && pos_ < data_.size()) {
    const int n = int8_t(data_[pos_++]);
    if (n >= 0) {
      // A literal never reads past the strip's bytes, nor writes past the row.
      const size_t count = std::min<size_t>(size_t(n) + 1, data_.size() - pos_);
      const size_t kept = std::min(count, row.size() - filled);
      std::memcpy(row.data() + filled, data_.data() + pos_, kept);
      pos_ += count;
      filled += kept;
    } else if (n != -128) {
      if (pos_ >= data_.size()) break;
      const size_t count = std::min<size_t>(size_t(1 - n), row.size() - filled);
      std::memset(row.data() + filled, data_[pos_++], count);
      filled += count;
    }
  }
  std::memset(row.data() + filled, 0, row.size() - filled);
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
