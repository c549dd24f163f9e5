// StreamReader: the checked reads every codec uses. A read past the end of the data fails
// cleanly: the value is 0, the destination is zero-filled and the reader stays failed, so a
// codec can read a whole header and test ok() once.
#pragma once

#include <cstdint>
#include <cstring>

#include "io/stream.h"

namespace vm {

class StreamReader {
 public:
  explicit StreamReader(TIEStream& stream) : stream_(stream) {}

  bool ok() const { return ok_; }
  bool failed() const { return !ok_; }
  TIEStream& stream() { return stream_; }

  // All n bytes, or a failure with the buffer zero-filled.
  bool read(void* buffer, size_t n) {
    if (ok_ && stream_.Read(buffer, n) == n) return true;
    std::memset(buffer, 0, n);
    ok_ = false;
    return false;
  }
  // Up to n bytes; returns how many were read and does not fail on a short read.
  size_t readSome(void* buffer, size_t n) { return ok_ ? stream_.Read(buffer, n) : 0; }

  uint8_t u8() {
    int b = ok_ ? stream_.ReadByte() : -1;
    if (b < 0) ok_ = false;
    return b < 0 ? 0 : uint8_t(b);
  }
  uint16_t u16le() { return value<uint16_t, false>(); }
  uint16_t u16be() { return value<uint16_t, true>(); }
  uint32_t u32le() { return value<uint32_t, false>(); }
  uint32_t u32be() { return value<uint32_t, true>(); }
  uint64_t u64le() { return value<uint64_t, false>(); }
  uint64_t u64be() { return value<uint64_t, true>(); }
  int16_t i16le() { return int16_t(u16le()); }
  int32_t i32le() { return int32_t(u32le()); }

  int64_t position() const { return stream_.Position(); }
  int64_t remaining() const { return stream_.Remaining(); }
  bool seek(int64_t position) {
    if (ok_ && !stream_.Seek(position)) ok_ = false;
    return ok_;
  }
  bool skip(int64_t n) { return n >= 0 && n <= remaining() ? seek(position() + n) : (ok_ = false); }
  void fail() { ok_ = false; }

 private:
  template <typename T, bool BigEndian>
  T value() {
    uint8_t b[sizeof(T)];
    if (!read(b, sizeof(T))) return 0;
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= T(b[BigEndian ? i : sizeof(T) - 1 - i]) << (8 * (sizeof(T) - 1 - i));
    return v;
  }

  TIEStream& stream_;
  bool ok_ = true;
};

}  // namespace vm
