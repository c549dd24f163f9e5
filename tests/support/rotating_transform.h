// A stand-in display transform that moves every channel, (r, g, b) -> (g, b, 255 - r), so
// that a pixel converted once, twice or not at all can be told apart.
#pragma once

#include <cstdint>

#include "image/color_management.h"

namespace vm::test {

inline uint32_t rotateChannels(uint32_t p) {
  const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
  return 0xFF000000u | g << 16 | b << 8 | (255 - r);
}

class RotatingTransform : public DisplayTransform {
 public:
  void Apply(uint32_t* pixels, size_t count) const override {
    for (size_t i = 0; i < count; ++i) pixels[i] = rotateChannels(pixels[i]);
  }
};

}  // namespace vm::test
