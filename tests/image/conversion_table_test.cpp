// Pixel-format conversions checked pixel by pixel against their rules, with every expected
// value worked out by hand from the rule named in its row:
//   colour -> ie8g:  (21 r + 71 g + 8 b) div 100
//   colour -> ie16g: (54484 r + 183241 g + 19275 b) div 1000, from 8-bit channels
//   16 -> 8 bits:    shr 8;  float -> byte: Trunc(v x 255)
//   grey -> ie8p:    a ramp of n = PaletteUsed levels, entry i = Trunc(256 / n x i),
//                    index of grey v = Trunc(v x n / 256)
//   any other pair:  through ie24RGB
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/bitmap.h"

namespace vm::test {
namespace {

using Channels = std::vector<double>;

// Raw channel values of a pixel: the index (and the red of its palette entry) for ie8p, the
// byte, word or float of the grey formats, r g b for the colour formats, c m y k for CMYK.
Channels channelsAt(const TIEBitmap& b, int x) {
  switch (b.PixelFormat()) {
    case ie1g: return {double(b.GetPixels_ie1g(x, 0))};
    case ie8p: return {double(b.GetPixels_ie8(x, 0)), double(b.Palette(b.GetPixels_ie8(x, 0)).r)};
    case ie8g: return {double(b.GetPixels_ie8(x, 0))};
    case ie16g: return {double(b.GetPixels_ie16g(x, 0))};
    case ie32f: return {double(b.GetPixels_ie32f(x, 0))};
    case ie24RGB: {
      const TRGB c = b.GetPixels_ie24RGB(x, 0);
      return {double(c.r), double(c.g), double(c.b)};
    }
    case ie32RGB: {
      const TRGBA c = b.GetPixels_ie32RGB(x, 0);
      return {double(c.r), double(c.g), double(c.b)};
    }
    case ie48RGB: {
      const TRGB48 c = b.GetPixels_ie48RGB(x, 0);
      return {double(c.r), double(c.g), double(c.b)};
    }
    case ieCMYK: {
      const TCMYK c = b.GetPixels_ieCMYK(x, 0);
      return {double(c.c), double(c.m), double(c.y), double(c.k)};
    }
    default: return {};
  }
}

// The inverse of channelsAt; an ie8p source gets palette entry x = (r, g, b) and index x.
void setChannels(TIEBitmap& b, int x, const Channels& v) {
  auto byte = [&](size_t i) { return uint8_t(v[i]); };
  auto word = [&](size_t i) { return uint16_t(v[i]); };
  switch (b.PixelFormat()) {
    case ie1g: b.SetPixels_ie1g(x, 0, v[0] != 0); break;
    case ie8p:
      b.SetPalette(x, TRGB{byte(2), byte(1), byte(0)});
      b.SetPixels_ie8(x, 0, uint8_t(x));
      break;
    case ie8g: b.SetPixels_ie8(x, 0, byte(0)); break;
    case ie16g: b.SetPixels_ie16g(x, 0, word(0)); break;
    case ie32f: b.SetPixels_ie32f(x, 0, float(v[0])); break;
    case ie24RGB: b.SetPixels_ie24RGB(x, 0, TRGB{byte(2), byte(1), byte(0)}); break;
    case ie32RGB: b.SetPixels_ie32RGB(x, 0, TRGBA{byte(2), byte(1), byte(0), 255}); break;
    case ie48RGB: b.SetPixels_ie48RGB(x, 0, TRGB48{word(0), word(1), word(2)}); break;
    case ieCMYK: b.SetPixels_ieCMYK(x, 0, TCMYK{byte(0), byte(1), byte(2), byte(3)}); break;
    default: break;
  }
}

struct Sample {
  Channels source, expected;
};

struct ConversionCase {
  TIEPixelFormat from, to;
  std::vector<Sample> samples;
  int paletteUsed = 256;
};

const ConversionCase kCases[] = {
    // colour -> ie16g by the 16-bit weights
    {ie24RGB, ie16g, {{{10, 20, 30}, {4787}}, {{255, 0, 0}, {13893}}, {{0, 0, 255}, {4915}}, {{255, 255, 255}, {65535}}}},
    {ie32RGB, ie16g, {{{200, 100, 50}, {30184}}, {{1, 1, 1}, {257}}}},
    // 48-bit colour: each word shr 8 (0x12, 0x34, 0x56 = 18, 52, 86), then the weights
    {ie48RGB, ie16g, {{{0x12FF, 0x3400, 0x56AB}, {12166}}, {{0xFFFF, 0xFFFF, 0xFFFF}, {65535}}}},
    {ie8p, ie16g, {{{255, 128, 0}, {37348}}, {{10, 20, 30}, {4787}}}},
    // stored CMYK bytes (255 = no ink): r = c k / 255, g = m k / 255, b = y k / 255
    {ieCMYK, ie16g, {{{255, 128, 0, 255}, {37348}}, {{255, 255, 255, 255}, {65535}}}},
    // colour -> ie8g by the per-cent weights
    {ie24RGB, ie8g, {{{200, 100, 50}, {117}}, {{10, 20, 30}, {(21 * 10 + 71 * 20 + 8 * 30) / 100}}}},
    {ie48RGB, ie8g, {{{0x12FF, 0x3400, 0x56AB}, {47}}}},
    // depth reductions
    {ie16g, ie8g, {{{0xABCD}, {0xAB}}, {{0x01FF}, {0x01}}}},
    {ie48RGB, ie24RGB, {{{0x12FF, 0x3400, 0x56AB}, {0x12, 0x34, 0x56}}}},
    {ie32f, ie8g, {{{0.999}, {254}}, {{0.5}, {127}}, {{1.0}, {255}}}},
    // pairs without a rule of their own: through ie24RGB
    {ie16g, ie48RGB, {{{0xABCD}, {0xAB * 257, 0xAB * 257, 0xAB * 257}}, {{0x12FF}, {0x12 * 257, 0x12 * 257, 0x12 * 257}}}},
    {ie16g, ie32f, {{{0xABCD}, {float(0xAB / 255.0)}}}},
    {ie32f, ie16g, {{{0.5}, {127 * 257}}, {{0.999}, {254 * 257}}}},
    {ie32f, ie48RGB, {{{0.5}, {127 * 257, 127 * 257, 127 * 257}}}},
    {ie8g, ie32f, {{{53}, {float(53 / 255.0)}}}},
    {ie48RGB, ie32f, {{{0x12FF, 0x3400, 0x56AB}, {float(47 / 255.0)}}}},
    // bilevel sources: black and white of the target
    {ie1g, ie16g, {{{0}, {0}}, {{1}, {65535}}}},
    {ie1g, ie48RGB, {{{1}, {65535, 65535, 65535}}}},
    // grey -> ie8p: a ramp of PaletteUsed levels
    {ie8g, ie8p, {{{200}, {200, 200}}, {{7}, {7, 7}}}},
    {ie8g, ie8p, {{{200}, {12, 192}}, {{15}, {0, 0}}, {{255}, {15, 240}}}, 16},
    {ie16g, ie8p, {{{0xC0FF}, {3, 192}}, {{0x3FFF}, {0, 0}}}, 4},
    {ie24RGB, ie8p, {{{90, 90, 90}, {5, 80}}, {{30, 30, 30}, {1, 16}}}, 16},
};

std::string caseName(const ConversionCase& c) {
  return std::string(pixelFormatName(c.from)) + " -> " + std::string(pixelFormatName(c.to)) + " (PaletteUsed " +
         std::to_string(c.paletteUsed) + ")";
}

TEST(ConversionTable, PixelsFollowTheRuleOfTheirPair) {
  for (const ConversionCase& c : kCases) {
    SCOPED_TRACE(caseName(c));
    TIEBitmap bitmap(int(c.samples.size()), 1, c.from);
    bitmap.SetPaletteUsed(c.paletteUsed);
    for (size_t i = 0; i < c.samples.size(); ++i) setChannels(bitmap, int(i), c.samples[i].source);
    bitmap.SetPixelFormat(c.to);
    ASSERT_EQ(bitmap.PixelFormat(), c.to);
    for (size_t i = 0; i < c.samples.size(); ++i) {
      const Channels got = channelsAt(bitmap, int(i));
      ASSERT_EQ(got.size(), c.samples[i].expected.size()) << "pixel " << i;
      for (size_t k = 0; k < got.size(); ++k)
        EXPECT_FLOAT_EQ(float(got[k]), float(c.samples[i].expected[k])) << "pixel " << i << " channel " << k;
    }
  }
}

}  // namespace
}  // namespace vm::test
