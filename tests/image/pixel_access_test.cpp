// The pixel accessors: raw per-format values, and GetPixels / SetPixels as colours in every
// format, including the bit order of ie1g and the byte order of the colour records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "image/bitmap.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// The bit for pixel x is bit 7 - (x % 8) of byte x / 8, so pixel 0 gives 0x80, pixel 9 is bit 6 of
// byte 1 (0x40) and pixel 3 of row 1 gives 0x10.
TEST(PixelAccess, BilevelPixelsAreBitsFromTheMostSignificant) {
  TIEBitmap bitmap(10, 2, ie1g);
  bitmap.Fill(0);
  bitmap.SetPixels_ie1g(0, 0, true);
  bitmap.SetPixels_ie1g(9, 0, true);
  bitmap.SetPixels_ie1g(3, 1, true);
  EXPECT_EQ(bitmap.Scanline(0)[0], 0x80);
  EXPECT_EQ(bitmap.Scanline(0)[1], 0x40);
  EXPECT_EQ(bitmap.Scanline(1)[0], 0x10);
  EXPECT_TRUE(bitmap.GetPixels_ie1g(9, 0));
  EXPECT_FALSE(bitmap.GetPixels_ie1g(8, 0));
  // Through GetPixels a set bit reads as white and a clear bit as black.
  EXPECT_EQ(bitmap.GetPixels(0, 0), (TRGB{255, 255, 255}));
  EXPECT_EQ(bitmap.GetPixels(1, 0), (TRGB{0, 0, 0}));
  // Clearing the only set bit of byte 0 must leave the byte zero, so a clear touches only its own
  // bit.
  bitmap.SetPixels_ie1g(0, 0, false);
  EXPECT_EQ(bitmap.Scanline(0)[0], 0x00);
}

TEST(PixelAccess, RawValuesSitInTheRowAsRecorded) {
  TIEBitmap grey16(2, 1, ie16g);
  // Pixel 1 of a 16-bit row starts at byte 2, and the word 0x1234 is stored low byte first.
  grey16.SetPixels_ie16g(1, 0, 0x1234);
  EXPECT_EQ(grey16.Scanline(0)[2], 0x34) << "little-endian words";
  EXPECT_EQ(grey16.Scanline(0)[3], 0x12);

  TIEBitmap rgb(2, 1, ie24RGB);
  // TRGB is built blue, green, red, so {1, 2, 3} puts blue 1 at byte 3 and red 3 at byte 5, which
  // GetPPixels reads back as r == 3.
  rgb.SetPixels_ie24RGB(1, 0, TRGB{1, 2, 3});
  EXPECT_EQ(rgb.Scanline(0)[3], 1) << "blue first";
  EXPECT_EQ(rgb.Scanline(0)[5], 3);
  EXPECT_EQ(rgb.GetPPixels_ie24RGB(1, 0)->r, 3);

  TIEBitmap rgb48(1, 1, ie48RGB);
  // The six bytes are compared as native uint16_t words, so red 0x0102 must be the first word and
  // blue 0x0506 the third, the reverse of the byte order of TRGB.
  rgb48.SetPixels_ie48RGB(0, 0, TRGB48{0x0102, 0x0304, 0x0506});
  uint16_t words[3];
  std::memcpy(words, rgb48.Scanline(0), 6);
  EXPECT_EQ(words[0], 0x0102) << "red word first";
  EXPECT_EQ(words[2], 0x0506);

  TIEBitmap rgba(1, 1, ie32RGB);
  // Alpha 40 is the fourth byte of the record, after blue, green and red.
  rgba.SetPixels_ie32RGB(0, 0, TRGBA{10, 20, 30, 40});
  EXPECT_EQ(rgba.Scanline(0)[3], 40);
  EXPECT_EQ(rgba.GetPPixels_ie32RGB(0, 0)->g, 20);

  TIEBitmap cmyk(1, 1, ieCMYK);
  cmyk.SetPixels_ieCMYK(0, 0, TCMYK{1, 2, 3, 4});
  // CMYK, Lab with a negative a* and float values each come back unchanged from their own getter.
  EXPECT_EQ(cmyk.GetPixels_ieCMYK(0, 0), (TCMYK{1, 2, 3, 4}));
  TIEBitmap lab(1, 1, ieCIELab);
  lab.SetPixels_ieCIELab(0, 0, TCIELab{50, -3, 7});
  EXPECT_EQ(lab.GetPixels_ieCIELab(0, 0), (TCIELab{50, -3, 7}));
  TIEBitmap f(1, 1, ie32f);
  f.SetPixels_ie32f(0, 0, 0.25f);
  EXPECT_EQ(f.GetPixels_ie32f(0, 0), 0.25f);
}

// One raw pixel and the colour GetPixels must give for it.
struct ColourCase {
  const char* what;
  TIEPixelFormat format;
  // A capture-free lambda that writes the one raw pixel through its format's setter; having no
  // captures lets it convert to this plain function pointer.
  void (*set)(TIEBitmap&);
  TRGB expected;
};

// GetPixels takes the high byte of 16-bit values (0x1234 gives 0x12), truncates floats (0.999 *
// 255 = 254.7 gives 254), clamps them to 0..255 and maps NaN to 0; CMYK 255 means no ink, and
// {200, 100, 50, 128} matches c * k / 255 truncated: 100 red, 50 green, 25 blue.
TEST(PixelAccess, GetPixelsGivesTheColourOfEveryFormat) {
  const ColourCase cases[] = {
      {"ie8g", ie8g, [](TIEBitmap& b) { b.SetPixels_ie8(0, 0, 77); }, {77, 77, 77}},
      {"ie16g high byte", ie16g, [](TIEBitmap& b) { b.SetPixels_ie16g(0, 0, 0x1234); }, {0x12, 0x12, 0x12}},
      {"ie48RGB high bytes", ie48RGB, [](TIEBitmap& b) { b.SetPixels_ie48RGB(0, 0, {0xFF01, 0x8000, 0x00FF}); }, {0x00, 0x80, 0xFF}},
      {"ie32RGB", ie32RGB, [](TIEBitmap& b) { b.SetPixels_ie32RGB(0, 0, {1, 2, 3, 0}); }, {1, 2, 3}},
      {"ie32f 0.999", ie32f, [](TIEBitmap& b) { b.SetPixels_ie32f(0, 0, 0.999f); }, {254, 254, 254}},
      {"ie32f 1.0", ie32f, [](TIEBitmap& b) { b.SetPixels_ie32f(0, 0, 1.0f); }, {255, 255, 255}},
      {"ie32f above 1", ie32f, [](TIEBitmap& b) { b.SetPixels_ie32f(0, 0, 7.5f); }, {255, 255, 255}},
      {"ie32f negative", ie32f, [](TIEBitmap& b) { b.SetPixels_ie32f(0, 0, -0.5f); }, {0, 0, 0}},
      {"ie32f NaN", ie32f, [](TIEBitmap& b) { b.SetPixels_ie32f(0, 0, std::nanf("")); }, {0, 0, 0}},
      {"ie32f infinity", ie32f, [](TIEBitmap& b) { b.SetPixels_ie32f(0, 0, std::numeric_limits<float>::infinity()); }, {255, 255, 255}},
      {"ieCMYK no ink", ieCMYK, [](TIEBitmap& b) { b.SetPixels_ieCMYK(0, 0, {255, 255, 255, 255}); }, {255, 255, 255}},
      {"ieCMYK formula", ieCMYK, [](TIEBitmap& b) { b.SetPixels_ieCMYK(0, 0, {200, 100, 50, 128}); }, {25, 50, 100}},
      {"ieCIELab white", ieCIELab, [](TIEBitmap& b) { b.SetPixels_ieCIELab(0, 0, {255, 0, 0}); }, {255, 255, 255}},
      {"ieCIELab black", ieCIELab, [](TIEBitmap& b) { b.SetPixels_ieCIELab(0, 0, {0, 0, 0}); }, {0, 0, 0}},
      // L* 53.24, a* 80, b* 67 is sRGB red (rounded into the byte forms).
      {"ieCIELab red", ieCIELab, [](TIEBitmap& b) { b.SetPixels_ieCIELab(0, 0, {136, 80, 67}); }, {0, 0, 255}},
  };
  for (const auto& c : cases) {
    TIEBitmap bitmap(1, 1, c.format);
    c.set(bitmap);
    const TRGB got = bitmap.GetPixels(0, 0);
    // Only Lab goes through colour-space arithmetic and byte rounding, so it alone gets a
    // tolerance of 2; every other format must match exactly.
    EXPECT_NEAR(got.r, c.expected.r, c.format == ieCIELab ? 2 : 0) << c.what;
    EXPECT_NEAR(got.g, c.expected.g, c.format == ieCIELab ? 2 : 0) << c.what;
    EXPECT_NEAR(got.b, c.expected.b, c.format == ieCIELab ? 2 : 0) << c.what;
  }
}

TEST(PixelAccess, PaletteImagesReadThroughTheirPalette) {
  TIEBitmap bitmap(2, 1, ie8p);
  // A new ie8p bitmap starts with all 256 palette entries counted as used.
  EXPECT_EQ(bitmap.PaletteLength(), 256);
  EXPECT_EQ(bitmap.PaletteUsed(), 256);
  bitmap.SetPalette(7, TRGB{1, 2, 3});
  bitmap.SetPixels_ie8(1, 0, 7);
  EXPECT_EQ(bitmap.GetPixels(1, 0), (TRGB{1, 2, 3}));
  // On a palette image SetPixels leaves the index as it was, so the pixel still holds 7.
  bitmap.SetPixels(1, 0, TRGB{9, 9, 9});
  EXPECT_EQ(bitmap.GetPixels_ie8(1, 0), 7) << "SetPixels writes nothing into a palette image";

  TIEBitmap other(1, 1, ie8p);
  // The used count is copied along with the entries, and entry 7 lies inside the 16 that stay in
  // use.
  bitmap.SetPaletteUsed(16);
  bitmap.CopyPaletteTo(other);
  EXPECT_EQ(other.Palette(7), (TRGB{1, 2, 3}));
  EXPECT_EQ(other.PaletteUsed(), 16);
}

TEST(PixelAccess, SetPixelsStoresTheColourInEveryFormat) {
  const TRGB colour{40, 120, 200};  // b, g, r
  // The grey weights apply 21 to red 200, 71 to green 120 and 8 to blue 40: 13040 / 100 = 130 with
  // integer division.
  const int grey = (21 * 200 + 71 * 120 + 8 * 40) / 100;
  TIEBitmap b1(1, 1, ie1g), b8(1, 1, ie8g), b16(1, 1, ie16g), bf(1, 1, ie32f), b24(1, 1, ie24RGB), b32(1, 1, ie32RGB),
      b48(1, 1, ie48RGB), cmyk(1, 1, ieCMYK), lab(1, 1, ieCIELab);
  // The bilevel bitmap is set with a non-black colour here and its bit is checked, then black
  // clears it.
  for (TIEBitmap* b : {&b1, &b8, &b16, &bf, &b24, &b32, &b48, &cmyk, &lab}) b->SetPixels(0, 0, colour);
  EXPECT_TRUE(b1.GetPixels_ie1g(0, 0));
  b1.SetPixels(0, 0, TRGB{0, 0, 0});
  EXPECT_FALSE(b1.GetPixels_ie1g(0, 0));
  EXPECT_EQ(b8.GetPixels_ie8(0, 0), grey);
  // Widening a byte to 16 bits multiplies by 257, so 130 becomes 33410, and the float form is 130
  // / 255.
  EXPECT_EQ(b16.GetPixels_ie16g(0, 0), grey * 257);
  EXPECT_FLOAT_EQ(bf.GetPixels_ie32f(0, 0), grey / 255.0f);
  EXPECT_EQ(b24.GetPixels_ie24RGB(0, 0), colour);
  // A 32-bit pixel written from a TRGB gets alpha 255.
  EXPECT_EQ(b32.GetPixels_ie32RGB(0, 0), (TRGBA{40, 120, 200, 255}));
  // The 48-bit record holds red first, each channel widened by 257.
  EXPECT_EQ(b48.GetPixels_ie48RGB(0, 0), (TRGB48{200 * 257, 120 * 257, 40 * 257}));
  EXPECT_EQ(cmyk.GetPixels(0, 0), colour) << "the CMYK formula gives the colour back exactly";
  const TRGB back = lab.GetPixels(0, 0);
  EXPECT_NEAR(back.r, colour.r, 2);
  EXPECT_NEAR(back.g, colour.g, 2);
  EXPECT_NEAR(back.b, colour.b, 2);
}

}  // namespace
}  // namespace vm::test
