// Pixel-format conversions of whole bitmaps: every pair of formats agrees with the per-pixel
// colour accessors, the defined values of each conversion hold exactly, and the bilevel
// conversions (threshold and ordered) follow their rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "image/bitmap.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

std::string pairName(TIEPixelFormat from, TIEPixelFormat to) {
  return std::string(pixelFormatName(from)) + " -> " + std::string(pixelFormatName(to));
}

// The colour a pixel of `colour` has once stored in a bitmap of `format`.
TRGB storedIn(TIEPixelFormat format, TRGB colour) {
  TIEBitmap one(1, 1, format);
  one.SetPixels(0, 0, colour);
  return one.GetPixels(0, 0);
}

// A source whose pixels span each format's range: noise, plus pure black and white.
TIEBitmap sourceIn(TIEPixelFormat format) {
  TIEBitmap b = noiseBitmap(13, 5, format, 7);
  b.SetPixels(0, 0, TRGB{0, 0, 0});
  b.SetPixels(1, 0, TRGB{255, 255, 255});
  return b;
}

TEST(Conversion, EveryPairAgreesWithThePixelAccessors) {
  for (int f = ie1g; f < kPixelFormatCount; ++f) {
    for (int t = ie8g; t < kPixelFormatCount; ++t) {
      const auto from = TIEPixelFormat(f), to = TIEPixelFormat(t);
      const TIEBitmap src = sourceIn(from);
      TIEBitmap dst(src);
      dst.SetPixelFormat(to);
      ASSERT_EQ(dst.PixelFormat(), to) << pairName(from, to);
      ASSERT_EQ(dst.Width(), src.Width());
      if (from == to) {
        EXPECT_TRUE(samePixels(dst, src)) << "no conversion to the own format";
        continue;
      }
      // Colour becomes 16-bit grey by weights of its own (white gives 65535) rather than as
      // the 8-bit grey x 257; every other pair gives exactly what the accessors give.
      const int tolerance = to == ie16g ? 2 : 0;
      for (int y = 0; y < src.Height(); ++y) {
        for (int x = 0; x < src.Width(); ++x) {
          const TRGB want = storedIn(to, src.GetPixels(x, y));
          const TRGB got = dst.GetPixels(x, y);
          ASSERT_LE(std::abs(got.r - want.r), tolerance) << pairName(from, to) << " at " << x << "," << y;
          ASSERT_LE(std::abs(got.g - want.g), tolerance) << pairName(from, to) << " at " << x << "," << y;
          ASSERT_LE(std::abs(got.b - want.b), tolerance) << pairName(from, to) << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(Conversion, DefinedValuesHoldExactly) {
  TIEBitmap rgb(4, 1, ie24RGB);
  rgb.SetPixels_ie24RGB(0, 0, {255, 255, 255});
  rgb.SetPixels_ie24RGB(1, 0, {0, 0, 0});
  rgb.SetPixels_ie24RGB(2, 0, {30, 20, 10});  // b, g, r
  rgb.SetPixels_ie24RGB(3, 0, {0, 0, 255});

  TIEBitmap grey(rgb);
  grey.SetPixelFormat(ie8g);
  EXPECT_EQ(grey.GetPixels_ie8(0, 0), 255);
  EXPECT_EQ(grey.GetPixels_ie8(2, 0), (21 * 10 + 71 * 20 + 8 * 30) / 100);
  EXPECT_EQ(grey.GetPixels_ie8(3, 0), 53);

  TIEBitmap grey16(rgb);
  grey16.SetPixelFormat(ie16g);
  EXPECT_EQ(grey16.GetPixels_ie16g(0, 0), 65535) << "white is the top of the 16-bit range";
  EXPECT_EQ(grey16.GetPixels_ie16g(2, 0), (54484 * 10 + 183241 * 20 + 19275 * 30) / 1000);

  TIEBitmap floats(rgb);
  floats.SetPixelFormat(ie32f);
  EXPECT_FLOAT_EQ(floats.GetPixels_ie32f(0, 0), 1.0f);
  EXPECT_FLOAT_EQ(floats.GetPixels_ie32f(3, 0), 53 / 255.0f);

  TIEBitmap wide(rgb);
  wide.SetPixelFormat(ie48RGB);
  EXPECT_EQ(wide.GetPixels_ie48RGB(2, 0), (TRGB48{10 * 257, 20 * 257, 30 * 257}));
  wide.SetPixels_ie48RGB(1, 0, {0x12FF, 0x3400, 0x56AB});
  wide.SetPixelFormat(ie24RGB);
  EXPECT_EQ(wide.GetPixels_ie24RGB(1, 0), (TRGB{0x56, 0x34, 0x12})) << "16 to 8 bits drops the low byte";

  TIEBitmap g16(2, 1, ie16g);
  g16.SetPixels_ie16g(0, 0, 0xABCD);
  g16.SetPixels_ie16g(1, 0, 0x0180);
  TIEBitmap g16to8(g16);
  g16to8.SetPixelFormat(ie8g);
  EXPECT_EQ(g16to8.GetPixels_ie8(0, 0), 0xAB);
  EXPECT_EQ(g16to8.GetPixels_ie8(1, 0), 0x01);
  g16.SetPixelFormat(ie48RGB);
  EXPECT_EQ(g16.GetPixels_ie48RGB(0, 0), (TRGB48{0xABAB, 0xABAB, 0xABAB})) << "through ie24RGB";
}

TEST(Conversion, FloatsOutsideTheRangeAreClamped) {
  const float values[] = {std::nanf(""), -3.0f, 0.5f, 1.0f, 42.0f, std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  TIEBitmap floats(7, 1, ie32f);
  for (int x = 0; x < 7; ++x) floats.SetPixels_ie32f(x, 0, values[x]);
  const uint8_t bytes[] = {0, 0, 127, 255, 255, 255, 0};
  const uint16_t words[] = {0, 0, 127 * 257, 65535, 65535, 65535, 0};  // the byte x 257, through ie24RGB
  TIEBitmap grey8(floats), grey16(floats), rgb(floats);
  grey8.SetPixelFormat(ie8g);
  grey16.SetPixelFormat(ie16g);
  rgb.SetPixelFormat(ie24RGB);
  for (int x = 0; x < 7; ++x) {
    EXPECT_EQ(grey8.GetPixels_ie8(x, 0), bytes[x]) << values[x];
    EXPECT_EQ(grey16.GetPixels_ie16g(x, 0), words[x]) << values[x];
    EXPECT_EQ(rgb.GetPixels_ie24RGB(x, 0).g, bytes[x]) << values[x];
  }
}

TEST(Conversion, BilevelSourcesAreBlackAndWhiteInEveryTarget) {
  TIEBitmap bits(2, 1, ie1g);
  bits.SetPixels_ie1g(0, 0, false);
  bits.SetPixels_ie1g(1, 0, true);

  TIEBitmap palette(bits);
  palette.SetPixelFormat(ie8p);
  EXPECT_EQ(palette.PaletteUsed(), 2);
  EXPECT_EQ(palette.GetPixels_ie8(0, 0), 0);
  EXPECT_EQ(palette.GetPixels_ie8(1, 0), 1);
  EXPECT_EQ(palette.Palette(0), (TRGB{0, 0, 0}));
  EXPECT_EQ(palette.Palette(1), (TRGB{255, 255, 255}));

  TIEBitmap g16(bits), f(bits), w(bits);
  g16.SetPixelFormat(ie16g);
  f.SetPixelFormat(ie32f);
  w.SetPixelFormat(ie48RGB);
  EXPECT_EQ(g16.GetPixels_ie16g(1, 0), 65535);
  EXPECT_EQ(f.GetPixels_ie32f(1, 0), 1.0f);
  EXPECT_EQ(f.GetPixels_ie32f(0, 0), 0.0f);
  EXPECT_EQ(w.GetPixels_ie48RGB(1, 0), (TRGB48{65535, 65535, 65535}));
}

TEST(Conversion, GreyImagesBecomePaletteImagesOverAGreyRamp) {
  TIEBitmap grey = noiseBitmap(9, 4, ie8g, 3);
  TIEBitmap palette(grey);
  palette.SetPixelFormat(ie8p);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(palette.GetPixels(x, y), grey.GetPixels(x, y));
}

TEST(Conversion, ThresholdMakesWhiteWhatIsAtLeastTheAverageGrey) {
  TIEBitmap white(5, 3, ie24RGB);
  white.Fill(0xFFFFFF);
  white.SetPixelFormat(ie1g);
  for (int x = 0; x < 5; ++x) EXPECT_TRUE(white.GetPixels_ie1g(x, 2)) << "grey 255 >= average 255";

  // A ramp 0..255: the average colour is 127, so the pixels from 127 on are white.
  TIEBitmap ramp(256, 2, ie8g);
  for (int x = 0; x < 256; ++x) ramp.SetPixels_ie8(x, 0, uint8_t(x)), ramp.SetPixels_ie8(x, 1, uint8_t(x));
  ASSERT_EQ(ramp.DefaultDitherMethod(), ieThreshold);
  ramp.SetPixelFormat(ie1g);
  for (int x = 0; x < 256; ++x) EXPECT_EQ(ramp.GetPixels_ie1g(x, 1), x >= 127) << x;
}

TEST(Conversion, OrderedDitherFollowsTheBayerMatrix) {
  // Flat grey 128: level 32; a pixel is white where the matrix entry at
  // (x mod 8) * 8 + (y mod 8) is below 32, that is on half of the cells.
  TIEBitmap grey(16, 16, ie8g);
  grey.Fill(128);
  grey.SetDefaultDitherMethod(ieOrdered);
  grey.SetPixelFormat(ie1g);
  struct Cell {
    int x, y;
    bool white;
  };
  // Entries 0 (x 0, y 0), 48 (x 1, y 0), 12 (x 2, y 0), 32 (x 0, y 1), 52 (x 3, y 2), 31 (x 7, y 1),
  // 21 (x 7, y 7), 32 (x 8, y 9).
  for (const Cell& c : {Cell{0, 0, true}, Cell{1, 0, false}, Cell{2, 0, true}, Cell{0, 1, false}, Cell{3, 2, false},
                        Cell{7, 1, true}, Cell{15, 15, true}, Cell{8, 9, false}})
    EXPECT_EQ(grey.GetPixels_ie1g(c.x, c.y), c.white) << c.x << "," << c.y;
  int whites = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) whites += grey.GetPixels_ie1g(x, y);
  EXPECT_EQ(whites, 32);
}

TEST(Conversion, CmykFormulaRoundTripsExactly) {
  const TIEBitmap rgb = noiseBitmap(31, 7, ie24RGB, 11);
  TIEBitmap cmyk(rgb);
  cmyk.SetPixelFormat(ieCMYK);
  cmyk.SetPixelFormat(ie24RGB);
  EXPECT_TRUE(samePixels(cmyk, rgb));
}

TEST(Conversion, LabBytesMatchPublishedValues) {
  // sRGB colours and their CIE L*a*b* (D65), in the byte form: l = L* x 255 / 100.
  struct Case {
    TRGB rgb;
    double L, a, b;
  };
  const Case cases[] = {
      {{0, 0, 255}, 53.24, 80.09, 67.20},    {{0, 255, 0}, 87.73, -86.18, 83.18},
      {{255, 0, 0}, 32.30, 79.19, -107.86},  {{128, 128, 128}, 53.59, 0, 0},
      {{255, 255, 255}, 100, 0, 0},          {{0, 0, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TIEBitmap bitmap(1, 1, ie24RGB);
    bitmap.SetPixels_ie24RGB(0, 0, c.rgb);
    bitmap.SetPixelFormat(ieCIELab);
    const TCIELab lab = bitmap.GetPixels_ieCIELab(0, 0);
    EXPECT_NEAR(lab.l, c.L * 255 / 100, 1) << int(c.rgb.r) << "," << int(c.rgb.g) << "," << int(c.rgb.b);
    EXPECT_NEAR(lab.a, c.a, 1);
    EXPECT_NEAR(lab.b, c.b, 1);
    // Greys come back as they were (saturated colours lose their dark channels to rounding).
    if (c.a == 0 && c.b == 0) {
      bitmap.SetPixelFormat(ie24RGB);
      EXPECT_NEAR(bitmap.GetPixels(0, 0).g, c.rgb.g, 1);
    }
  }
}

TEST(Conversion, LabBytesAreStableThroughRGB) {
  // A dark channel of a bright colour moves much for one a* unit, so the check is made in
  // L*a*b*: converting back to RGB and again to L*a*b* lands within one unit.
  const TIEBitmap rgb = noiseBitmap(64, 16, ie24RGB, 11);
  TIEBitmap lab(rgb);
  lab.SetPixelFormat(ieCIELab);
  TIEBitmap again(lab);
  again.SetPixelFormat(ie24RGB);
  again.SetPixelFormat(ieCIELab);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) {
      const TCIELab a = lab.GetPixels_ieCIELab(x, y), b = again.GetPixels_ieCIELab(x, y);
      ASSERT_LE(std::abs(a.l - b.l), 1) << x << "," << y;
      ASSERT_LE(std::abs(a.a - b.a), 1) << x << "," << y;
      ASSERT_LE(std::abs(a.b - b.b), 1) << x << "," << y;
    }
}

TEST(Conversion, KeepsTheAlphaPlaneAndLosslessRoundTrips) {
  TIEBitmap rgb = noiseBitmap(5, 4, ie24RGB, 5);
  rgb.AlphaChannel()->SetPixels_ie8(2, 3, 99);
  for (TIEPixelFormat wide : {ie32RGB, ie48RGB}) {
    TIEBitmap copy(rgb);
    copy.SetPixelFormat(wide);
    ASSERT_TRUE(copy.HasAlphaChannel());
    EXPECT_EQ(copy.AlphaChannel()->GetPixels_ie8(2, 3), 99);
    copy.SetPixelFormat(ie24RGB);
    EXPECT_TRUE(samePixels(copy, rgb)) << pixelFormatName(wide);
  }
}

}  // namespace
}  // namespace vm::test
