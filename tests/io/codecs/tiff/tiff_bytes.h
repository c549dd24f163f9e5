// Builds TIFF structures byte by byte in either byte order, for tests that need files our own
// writer never makes (big-endian, BigTIFF, broken offsets, loops).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vm::test {

class TiffBytes {
 public:
  explicit TiffBytes(bool littleEndian) : little_(littleEndian) {}

  std::vector<uint8_t> bytes;

  size_t size() const { return bytes.size(); }
  TiffBytes& put(uint64_t v, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(uint8_t(v >> (8 * (little_ ? i : size - 1 - i))));
    return *this;
  }
  TiffBytes& u8(uint8_t v) { return put(v, 1); }
  TiffBytes& u16(uint16_t v) { return put(v, 2); }
  TiffBytes& u32(uint32_t v) { return put(v, 4); }
  TiffBytes& u64(uint64_t v) { return put(v, 8); }
  TiffBytes& text(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // Classic header with the first directory offset.
  TiffBytes& header(uint32_t firstIFD) {
    text(little_ ? "II" : "MM");
    return u16(42).u32(firstIFD);
  }
  TiffBytes& bigHeader(uint64_t firstIFD) {
    text(little_ ? "II" : "MM");
    return u16(43).u16(8).u16(0).u64(firstIFD);
  }
  // A classic entry whose value field holds `field` left-justified (values of `typeSize`).
  TiffBytes& entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t field, int typeSize = 4) {
    u16(tag).u16(type).u32(count);
    if (typeSize == 2) return u16(uint16_t(field)).u16(0);
    return u32(field);
  }
  // Overwrites a 32-bit value at `at`.
  void patch32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (8 * (little_ ? i : 3 - i)));
  }

 private:
  bool little_;
};

}  // namespace vm::test
