// Size arithmetic for anything computed from outside data: 64-bit, with overflow detected,
// and the one pixel budget every allocation from a file header is checked against.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace vm {

inline std::optional<uint64_t> checkedMul(uint64_t a, uint64_t b) {
  uint64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}
inline std::optional<uint64_t> checkedAdd(uint64_t a, uint64_t b) {
  uint64_t r;
  if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
  return r;
}
inline std::optional<uint64_t> checkedMul(uint64_t a, uint64_t b, uint64_t c) {
  auto ab = checkedMul(a, b);
  return ab ? checkedMul(*ab, c) : std::nullopt;
}

// Bytes in one row of `width` pixels of `bitCount` bits, padded to `alignmentBits`.
inline std::optional<uint64_t> paddedRowBytes(uint64_t width, unsigned bitCount, unsigned alignmentBits = 32) {
  auto bits = checkedMul(width, bitCount);
  if (!bits || *bits > std::numeric_limits<uint64_t>::max() - alignmentBits) return std::nullopt;
  return (*bits + alignmentBits - 1) / alignmentBits * (alignmentBits / 8);
}

// Whether an image of width x height pixels is positive, has sides that fit a bitmap (32-bit)
// and lies within the global pixel budget (TIEGlobalSettings::MaxImagePixels). Readers call it
// before they allocate from a header.
bool withinPixelBudget(int64_t width, int64_t height);

}  // namespace vm
