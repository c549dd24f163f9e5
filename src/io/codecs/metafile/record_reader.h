// Checked little-endian reads inside one metafile record: a read past the record's end gives
// 0 and marks the reader failed, so a player can read a whole record and test ok() once.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace vm {

class RecordReader {
 public:
  explicit RecordReader(std::span<const uint8_t> data, size_t start = 0) : data_(data), pos_(start) {}

  bool ok() const { return ok_; }
  size_t position() const { return pos_; }
  size_t remaining() const { return pos_ <= data_.size() ? data_.size() - pos_ : 0; }
  void seek(size_t position) {
    if (position > data_.size()) ok_ = false;
    else pos_ = position;
  }

  uint8_t u8() { return uint8_t(value(1)); }
  uint16_t u16() { return uint16_t(value(2)); }
  int16_t i16() { return int16_t(value(2)); }
  uint32_t u32() { return uint32_t(value(4)); }
  int32_t i32() { return int32_t(value(4)); }
  float f32() {
    const uint32_t bits = u32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  // n bytes, or an empty span (and a failure) when the record holds fewer.
  std::span<const uint8_t> bytes(size_t n) {
    if (n > remaining()) {
      ok_ = false;
      return {};
    }
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  // Whether `count` items of `size` bytes fit in what is left (without overflow).
  bool fits(uint64_t count, uint64_t size) const { return size == 0 || count <= remaining() / size; }

 private:
  uint64_t value(int n) {
    if (remaining() < size_t(n)) {
      ok_ = false;
      pos_ = data_.size();
      return 0;
    }
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | data_[pos_ + size_t(i)];
    pos_ += size_t(n);
    return v;
  }

  std::span<const uint8_t> data_;
  size_t pos_;
  bool ok_ = true;
};

}  // namespace vm
