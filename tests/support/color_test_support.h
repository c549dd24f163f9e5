// Colour-management fixtures built at test time: ICC profiles made with lcms2's own
// constructors, a chart of saturated patches, and the CIEDE2000 colour difference.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/bitmap.h"

namespace vm::test {

// An RGB profile with Adobe-RGB-like primaries, a D65 white and a plain 2.2 gamma, described
// as "Test wide RGB".
std::vector<uint8_t> wideRGBProfile();
// A display profile with sRGB's primaries and a gamma of 1.8, described as "Test flat display".
std::vector<uint8_t> flatDisplayProfile();
// A grey profile of the given gamma around D50.
std::vector<uint8_t> greyProfile(double gamma);
// A profile with four bytes of its header replaced (a colour space or class signature).
std::vector<uint8_t> withHeaderField(std::vector<uint8_t> profile, size_t offset, const char (&signature)[5]);
// A profile whose tag `signature` declares `size` bytes.
std::vector<uint8_t> withTagSize(std::vector<uint8_t> profile, const char (&signature)[5], uint32_t size);

// 8 x 4 patches of `patch` pixels: the primaries and secondaries at full and half strength,
// greys, and mixed colours near the edges of the gamut.
TIEBitmap colourChart(int patch = 4);

struct Lab {
  double L, a, b;
};
// CIEDE2000 (the formulation of Sharma, Wu and Dalal), kL = kC = kH = 1.
double deltaE2000(Lab p, Lab q);
// The mean CIEDE2000 difference between two runs of 8-bit sRGB r, g, b samples.
double meanDeltaE2000(std::span<const uint8_t> rgbA, std::span<const uint8_t> rgbB);

}  // namespace vm::test
