// Bit readers and writers over byte buffers, shared by the codecs: MSB-first (TIFF's LZW and
// CCITT fax codes) and LSB-first (GIF's LZW). Reading past the end gives zero bits and marks
// the reader exhausted, so a decoder never leaves its buffer and can tell it ran dry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace vm {

template <bool MsbFirst>
class BitReader {
 public:
  explicit BitReader(std::span<const uint8_t> data) : data_(data) {}

  // The next n bits, 1 <= n <= 32.
  uint32_t peek(int n) {
    if (count_ < n) refill();
    if constexpr (MsbFirst) return uint32_t(cache_ >> (64 - n));
    else return uint32_t(cache_ & ((uint64_t(1) << n) - 1));
  }
  void consume(int n) {
    if (count_ < n) refill();
    if constexpr (MsbFirst) cache_ <<= n;
    else cache_ >>= n;
    count_ -= n;
    consumed_ += size_t(n);
  }
  uint32_t read(int n) {
    uint32_t v = peek(n);
    consume(n);
    return v;
  }
  bool bit() { return read(1) != 0; }
  void alignToByte() {
    if (int rest = int(consumed_ % 8)) consume(8 - rest);
  }

  // More bits were consumed than the data holds.
  bool exhausted() const { return consumed_ > data_.size() * 8; }
  size_t bitsLeft() const { return exhausted() ? 0 : data_.size() * 8 - consumed_; }
  // Offset of the first byte not yet (even partly) read.
  size_t bytePosition() const { return (consumed_ + 7) / 8; }

 private:
  void refill() {
    if (pos_ + 8 <= data_.size()) {
      // Eight bytes at once; only the whole bytes that fit are counted. The bits of the next
      // byte that also land in the cache are the stream's own, so loading them again later
      // changes nothing.
      uint64_t word;
      std::memcpy(&word, data_.data() + pos_, 8);
      const int bytes = (63 - count_) >> 3;
      if constexpr (MsbFirst) cache_ |= __builtin_bswap64(word) >> count_;
      else cache_ |= word << count_;
      pos_ += size_t(bytes);
      count_ += bytes * 8;
      return;
    }
    while (count_ <= 56) {
      const uint64_t byte = pos_ < data_.size() ? data_[pos_] : 0;
      ++pos_;
      if constexpr (MsbFirst) cache_ |= byte << (56 - count_);
      else cache_ |= byte << count_;
      count_ += 8;
    }
  }

  std::span<const uint8_t> data_;
  size_t pos_ = 0;  // next byte to load (may pass the end: zeros are loaded)
  uint64_t cache_ = 0;
  int count_ = 0;
  size_t consumed_ = 0;
};

using MsbBitReader = BitReader<true>;
using LsbBitReader = BitReader<false>;

template <bool MsbFirst>
class BitWriter {
 public:
  // Appends the low n bits of v, 1 <= n <= 32.
  void write(uint32_t v, int n) {
    v &= n == 32 ? ~0u : (1u << n) - 1;
    if constexpr (MsbFirst) {
      acc_ = (acc_ << n) | v;
    } else {
      acc_ |= uint64_t(v) << count_;
    }
    count_ += n;
    while (count_ >= 8) {
      count_ -= 8;
      if constexpr (MsbFirst) {
        bytes_.push_back(uint8_t(acc_ >> count_));
      } else {
        bytes_.push_back(uint8_t(acc_));
        acc_ >>= 8;
      }
    }
  }
  // Pads the last byte with zero bits.
  void alignToByte() {
    if (count_ == 0) return;
    bytes_.push_back(MsbFirst ? uint8_t(acc_ << (8 - count_)) : uint8_t(acc_));
    acc_ = 0;
    count_ = 0;
  }
  // The bytes written, the last one padded.
  std::vector<uint8_t> finish() {
    alignToByte();
    return std::move(bytes_);
  }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t acc_ = 0;
  int count_ = 0;  // bits waiting in acc_
};

using MsbBitWriter = BitWriter<true>;
using LsbBitWriter = BitWriter<false>;

// The byte with its bit order reversed (TIFF FillOrder 2 data).
inline uint8_t reverseBits(uint8_t b) {
  b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

inline void reverseBitsOfBytes(uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; ++i) data[i] = reverseBits(data[i]);
}

}  // namespace vm
