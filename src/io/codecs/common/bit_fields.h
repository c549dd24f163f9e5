// Colour channels packed into 16- or 32-bit pixels and described by bit masks, as BMP bit
// fields and the 5-5-5 pixels of BMP and Targa store them.
#pragma once

#include <cstdint>

namespace vm {

// One channel: the masked bits are moved down to bit 0 and brought to 8 bits by a shift, so a
// 5-bit channel gives 0..248 (no bit replication) and a 10-bit one keeps its top 8 bits. The
// width is the run of 1 bits from the mask's lowest set bit. An empty mask gives 0.
class ChannelMask {
 public:
  ChannelMask() = default;
  explicit ChannelMask(uint32_t mask) : mask_(mask) {
    if (mask == 0) return;
    while (!(mask >> shift_ & 1)) ++shift_;
    while (shift_ + bits_ < 32 && (mask >> (shift_ + bits_) & 1)) ++bits_;
  }

  uint8_t operator()(uint32_t pixel) const {
    const uint32_t v = (pixel & mask_) >> shift_;
    return uint8_t(bits_ >= 8 ? v >> (bits_ - 8) : v << (8 - bits_));
  }
  // Bits in the channel (0 for an empty mask).
  int bits() const { return bits_; }

 private:
  uint32_t mask_ = 0;
  int shift_ = 0;
  int bits_ = 0;
};

// The 5-5-5 layout: blue in the low bits, then green, then red; the top bit is not used.
struct Rgb555 {
  ChannelMask r{0x7C00}, g{0x03E0}, b{0x001F};
};

}  // namespace vm
