// Flips, quarter turns, free rotation, crop and the orientation table on bitmaps.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "image/global_settings.h"
#include "proc/bitmap_geometry.h"
#include "proc/shear_rotate.h"
#include "support/test_support.h"

namespace vm {
namespace {

using test::noiseBitmap;
using test::samePixels;

// The raw bytes of one pixel (its bit for ie1g).
std::vector<uint8_t> rawPixel(const TIEBitmap& b, int x, int y) {
  // One-bit pixels share bytes, so they are read as their bit. Every other format gives its
  // BitCount / 8 bytes straight from the scanline, so comparisons are byte-exact in any format.
  if (b.PixelFormat() == ie1g) return {uint8_t(b.GetPixels_ie1g(x, y))};
  const int bpp = b.BitCount() / 8;
  const uint8_t* p = b.Scanline(y) + size_t(x) * bpp;
  return {p, p + bpp};
}

// Whether dst(x', y') == src(x, y) for every source pixel, with (x', y') = where(x, y).
void expectMoved(const TIEBitmap& src, const TIEBitmap& dst, const std::function<std::pair<int, int>(int, int)>& where,
                 const std::string& what) {
  // ASSERT_EQ returns from this helper at the first mismatch, so one wrong move reports one pixel,
  // not thousands.
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) {
      const auto [dx, dy] = where(x, y);
      ASSERT_EQ(rawPixel(dst, dx, dy), rawPixel(src, x, y)) << what << " at " << x << "," << y;
    }
}

// The ten pixel formats that the flip and quarter-turn tests run through.
constexpr TIEPixelFormat kAllFormats[] = {ie1g, ie8p, ie8g, ie16g, ie24RGB, ie32f, ieCMYK, ie48RGB, ieCIELab, ie32RGB};

// Multiples of 90 degrees must move pixels exactly, byte for byte, in every format and antialias
// mode. Odd quarter turns swap the sides, and the format is kept.
TEST(Rotate, QuarterTurnsAreExactPixelMovesInEveryFormatAndMode) {
  struct Turn {
    double angle;
    int widthFromHeight;  // the sides swap
    std::function<std::pair<int, int>(int, int, int, int)> where;  // (x, y, W, H)
  };
  // +90 sends (x, y) to (y, W - 1 - x), so the top-right pixel lands at the top left. -270 and 450
  // are the same turn, 270 equals -90, and ±180 mirrors both axes.
  const Turn turns[] = {
      {90, 1, [](int x, int y, int W, int) { return std::pair{y, W - 1 - x}; }},
      {-270, 1, [](int x, int y, int W, int) { return std::pair{y, W - 1 - x}; }},
      {-90, 1, [](int x, int y, int, int H) { return std::pair{H - 1 - y, x}; }},
      {270, 1, [](int x, int y, int, int H) { return std::pair{H - 1 - y, x}; }},
      {180, 0, [](int x, int y, int W, int H) { return std::pair{W - 1 - x, H - 1 - y}; }},
      {-180, 0, [](int x, int y, int W, int H) { return std::pair{W - 1 - x, H - 1 - y}; }},
      {450, 1, [](int x, int y, int W, int) { return std::pair{y, W - 1 - x}; }},
  };
  // Small images, and ones with many 8 x 8 blocks and ragged edges for the vector kernels.
  for (auto [W, H] : {std::pair{37, 21}, std::pair{203, 147}})
    for (TIEPixelFormat format : kAllFormats)
      for (TIEAntialiasMode mode : {ierNone, ierFast, ierBilinear})
        for (const Turn& turn : turns) {
          // A fresh source for every case with seed 7, since RotateEx turns its bitmap in place.
          const TIEBitmap src = noiseBitmap(W, H, format, 7);
          TIEBitmap dst(src);
          ASSERT_TRUE(RotateEx(dst, turn.angle, mode, 0));
          const std::string what = std::string(pixelFormatName(format)) + " " + std::to_string(turn.angle);
          ASSERT_EQ(dst.Width(), turn.widthFromHeight ? H : W) << what;
          ASSERT_EQ(dst.PixelFormat(), format);
          expectMoved(src, dst, [&](int x, int y) { return turn.where(x, y, W, H); }, what);
        }
}

TEST(Rotate, CornerPixelsOfTheQuarterTurns) {
  // 300 x 200: -90 puts the bottom-left pixel top left, +90 the top-right, 180 the bottom-right.
  const TIEBitmap src = noiseBitmap(300, 200, ie24RGB, 3);
  struct Case {
    double angle;
    int srcX, srcY;
  };
  // 270 must match -90 and -270 must match 90, each checked through the same corner pixel.
  for (const Case& c : {Case{-90, 0, 199}, Case{270, 0, 199}, Case{90, 299, 0}, Case{-270, 299, 0}, Case{180, 299, 199},
                        Case{-180, 299, 199}}) {
    TIEBitmap dst(src);
    RotateEx(dst, c.angle, ierFast, 0);
    EXPECT_EQ(dst.GetPixels(0, 0), src.GetPixels(c.srcX, c.srcY)) << c.angle;
  }
}

TEST(Rotate, AlphaFollowsTheColourThroughEveryPath) {
  // 100 x 100 at 45 degrees: 143 x 141 through the shears, 141 x 141 through the general
  // path; the alpha plane always has the colour's size and transparent corners.
  struct Case {
    TIEPixelFormat format;
    TIEAntialiasMode mode;
    int width, height;
  };
  for (const Case& c : {Case{ie24RGB, ierFast, 143, 141}, Case{ie24RGB, ierNone, 141, 141},
                        Case{ie24RGB, ierBilinear, 141, 141}, Case{ie8g, ierFast, 141, 141},
                        Case{ie1g, ierFast, 141, 141}}) {
    TIEBitmap b = noiseBitmap(100, 100, c.format);
    b.AlphaFill(200);
    ASSERT_TRUE(RotateEx(b, 45, c.mode, makeColor(10, 20, 30)));
    EXPECT_EQ(b.Width(), c.width) << pixelFormatName(c.format) << " mode " << c.mode;
    EXPECT_EQ(b.Height(), c.height);
    ASSERT_TRUE(b.HasAlphaChannel());
    EXPECT_EQ(b.AlphaChannelOpt()->Width(), b.Width());
    EXPECT_EQ(b.AlphaChannelOpt()->Height(), b.Height());
    // The corner lies outside the turned square, so its alpha is 0, while the centre keeps the 200
    // given before the turn.
    EXPECT_EQ(b.AlphaChannelOpt()->GetPixels_ie8(0, 0), 0);
    EXPECT_EQ(b.AlphaChannelOpt()->GetPixels_ie8(b.Width() / 2, b.Height() / 2), 200);
  }
}

TEST(Rotate, SizesAtFortyFiveDegreesOnEachPath) {
  // Worked out by hand from each path's size formula: the shears round their three passes,
  // the general path rounds |W cos| + |H sin|, the one-bit path truncates it with the cosine
  // and sine cut to four decimals. 135 turns a quarter first, then shears by 45.
  struct Case {
    int W, H;
    double angle;
    TIEPixelFormat format;
    TIEAntialiasMode mode;
    int width, height;
  };
  // In these cases only ie24RGB with ierFast gives the shear sizes. For example, 1 x 1 at 45
  // becomes 3 x 1 there but stays 1 x 1 on the general path, and a 1000 x 10 strip gives 716 x 714
  // through the shears but 714 x 714 on the one-bit path.
  const Case cases[] = {
      {100, 100, 45, ie24RGB, ierFast, 143, 141},  {100, 100, -45, ie24RGB, ierFast, 143, 141},
      {300, 200, 45, ie24RGB, ierFast, 354, 355},  {200, 300, -45, ie24RGB, ierFast, 355, 355},
      {300, 200, 135, ie24RGB, ierFast, 355, 355}, {300, 200, -135, ie24RGB, ierFast, 355, 355},
      {7, 3, 45, ie24RGB, ierFast, 9, 8},          {1, 1, 45, ie24RGB, ierFast, 3, 1},
      {1000, 10, -45, ie24RGB, ierFast, 716, 714},
      {300, 200, 45, ie24RGB, ierNone, 354, 354},  {300, 200, 135, ie8g, ierFast, 354, 354},
      {7, 3, -45, ie32RGB, ierFast, 7, 7},         {1, 1, 45, ie48RGB, ierNone, 1, 1},
      {300, 200, 45, ie1g, ierFast, 353, 353},     {200, 300, -45, ie1g, ierBicubic, 353, 353},
      {300, 200, 45, ie1g, ierNone, 354, 354},     {1000, 10, 45, ie1g, ierFast, 714, 714},
  };
  for (const Case& c : cases) {
    TIEBitmap b = noiseBitmap(c.W, c.H, c.format);
    ASSERT_TRUE(RotateEx(b, c.angle, c.mode, 0));
    const std::string what = std::to_string(c.W) + "x" + std::to_string(c.H) + " " + std::string(pixelFormatName(c.format)) +
                             " mode " + std::to_string(c.mode) + " at " + std::to_string(c.angle);
    EXPECT_EQ(b.Width(), c.width) << what;
    EXPECT_EQ(b.Height(), c.height) << what;
  }
}

TEST(Rotate, AlphaPlaneIsTheCoverageOfTheColour) {
  // An opaque white image on a black background: wherever the colour path moves, blends or
  // drops a pixel, the alpha plane (opaque on a transparent background) must do the same, so
  // each pixel's colour equals its alpha.
  struct Case {
    TIEPixelFormat format;
    TIEAntialiasMode mode;
    double angle;
  };
  const Case cases[] = {{ie24RGB, ierFast, 30},     {ie24RGB, ierFast, -120},   {ie24RGB, ierBilinear, 17},
                        {ie24RGB, ierBicubic, -17}, {ie24RGB, ierNone, 30},     {ie8g, ierFast, 30},
                        {ie1g, ierFast, 30},        {ie1g, ierFast, -100},      {ie1g, ierNone, 30}};
  for (const Case& c : cases) {
    TIEBitmap b(61, 37, c.format);
    // Fill takes a value in the format's terms: 1 sets each bit, 255 is the brightest grey, and
    // the colour is white, so every path starts at full intensity under full alpha.
    b.Fill(c.format == ie1g ? 1 : c.format == ie8g ? 255 : makeColor(255, 255, 255));
    b.AlphaFill(255);
    ASSERT_TRUE(RotateEx(b, c.angle, c.mode, makeColor(0, 0, 0)));
    const TIEBitmap& alpha = *b.AlphaChannelOpt();
    const std::string what = std::string(pixelFormatName(c.format)) + " mode " + std::to_string(c.mode) + " at " +
                             std::to_string(c.angle);
    int partial = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const int a = alpha.GetPixels_ie8(x, y);
        // The red channel stands for the colour, since the image is grey or white; equal values
        // mean colour and alpha were moved, blended and dropped alike.
        ASSERT_EQ(b.GetPixels(x, y).r, a) << what << " at " << x << "," << y;
        partial += a > 0 && a < 255;
      }
    // Partial alpha is required only of ie24RGB with a smoothing mode; the other cases may stay
    // all or nothing.
    if (c.format == ie24RGB && c.mode != ierNone) {
      EXPECT_GT(partial, 0) << what << ": edges are blends";
    }
  }
}

TEST(Rotate, ResultsBeyondThePixelBudgetFailAndLeaveTheImage) {
  test::SettingsGuard guard;
  // Room for 100 x 100 plus 50 pixels: a 45-degree turn needs about 141 x 141 and goes past it,
  // while a quarter turn keeps 10000.
  IEGlobalSettings().MaxImagePixels = 100 * 100 + 50;
  for (const auto& [format, mode] : {std::pair{ie24RGB, ierFast}, std::pair{ie24RGB, ierBilinear},
                                     std::pair{ie8p, ierNone}, std::pair{ie1g, ierFast}}) {
    TIEBitmap b = noiseBitmap(100, 100, format);
    b.AlphaFill(90);
    const TIEBitmap before(b);
    EXPECT_FALSE(RotateEx(b, 45, mode, 0)) << pixelFormatName(format);
    // A refused rotation leaves both the colour pixels and the alpha plane as they were.
    EXPECT_TRUE(samePixels(b, before));
    ASSERT_TRUE(b.HasAlphaChannel());
    EXPECT_TRUE(samePixels(*b.AlphaChannelOpt(), *before.AlphaChannelOpt()));
    EXPECT_TRUE(RotateEx(b, 90, mode, 0));  // a quarter turn keeps the pixel count
  }
}

TEST(Rotate, ShearSizesAndBackground) {
  // shearGeometry reports the same 143 x 141 that RotateEx gives in this mode.
  const ShearGeometry g = shearGeometry(100, 100, 45);
  EXPECT_EQ(g.width, 143);
  EXPECT_EQ(g.height, 141);
  TIEBitmap b(100, 100, ie24RGB);
  b.Fill(makeColor(255, 255, 255));
  RotateEx(b, 45, ierFast, makeColor(10, 20, 30));
  // The background given as makeColor(10, 20, 30) reads back as TRGB{30, 20, 10} in the uncovered
  // corner, and the centre (71, 70) stays white.
  EXPECT_EQ(b.GetPixels(0, 0), (TRGB{30, 20, 10}));
  EXPECT_EQ(b.GetPixels(71, 70), (TRGB{255, 255, 255}));
  // Edge pixels are blends of white and the background.
  bool blended = false;
  for (int x = 0; x < b.Width(); ++x) {
    const TRGB p = b.GetPixels(x, 35);
    blended |= p.r > 10 && p.r < 255;
  }
  EXPECT_TRUE(blended);
}

TEST(Rotate, ZeroAngleChangesNothing) {
  TIEBitmap b = noiseBitmap(5, 4, ie24RGB);
  const TIEBitmap before(b);
  bool changed = false;
  // A zero angle must return true without firing OnChanged or touching a pixel.
  b.OnChanged = [&](void*) { changed = true; };
  EXPECT_TRUE(RotateEx(b, 0, ierFast, 0));
  EXPECT_FALSE(changed);
  EXPECT_TRUE(samePixels(b, before));
}

TEST(Flip, TwiceRestoresAndMirrorsEveryOneBitWidth) {
  // Widths 1 to 17 give one-bit rows that end inside a byte and rows spanning up to three bytes,
  // each seeded by its width.
  for (int width = 1; width <= 17; ++width) {
    const TIEBitmap src = noiseBitmap(width, 3, ie1g, uint32_t(width));
    TIEBitmap b(src);
    Flip(b, fdHorizontal);
    expectMoved(src, b, [&](int x, int y) { return std::pair{width - 1 - x, y}; }, "width " + std::to_string(width));
    Flip(b, fdHorizontal);
    EXPECT_TRUE(samePixels(b, src)) << width;
  }
}

TEST(Flip, EveryFormatAndTheAlphaPlane) {
  for (TIEPixelFormat format : kAllFormats) {
    TIEBitmap src = noiseBitmap(9, 5, format);
    // The alpha plane gets its own noise with seed 99, so a plane that was left unflipped or
    // flipped on the wrong axis would show.
    src.ReplaceAlphaChannel(std::make_unique<TIEBitmap>(noiseBitmap(9, 5, ie8g, 99)));
    TIEBitmap h(src), v(src);
    Flip(h, fdHorizontal);
    Flip(v, fdVertical);
    expectMoved(src, h, [](int x, int y) { return std::pair{8 - x, y}; }, "h");
    expectMoved(src, v, [](int x, int y) { return std::pair{x, 4 - y}; }, "v");
    expectMoved(*src.AlphaChannelOpt(), *h.AlphaChannelOpt(), [](int x, int y) { return std::pair{8 - x, y}; }, "ha");
    expectMoved(*src.AlphaChannelOpt(), *v.AlphaChannelOpt(), [](int x, int y) { return std::pair{x, 4 - y}; }, "va");
  }
}

TEST(Crop, KeepsTheRectangleWithItsAlphaAndPalette) {
  TIEBitmap src = noiseBitmap(200, 100, ie8p);
  src.AlphaFillRect(0, 0, 199, 99, 77);
  TIEBitmap b(src);
  // Right and bottom are excluded: 10 to 110 by 20 to 70 keeps 100 x 50 pixels, and alpha pixel
  // (3, 3) comes from source (13, 23).
  ASSERT_TRUE(Crop(b, TIERect{10, 20, 110, 70}));
  EXPECT_EQ(b.Width(), 100);
  EXPECT_EQ(b.Height(), 50);
  EXPECT_EQ(b.Palette(5), src.Palette(5));
  expectMoved(TIEBitmap(src, TIERect{10, 20, 110, 70}), b, [](int x, int y) { return std::pair{x, y}; }, "crop");
  EXPECT_EQ(b.AlphaChannelOpt()->GetPixels_ie8(3, 3), 77);
  // A rectangle wholly outside the 100 x 50 result is refused, and the size stays.
  EXPECT_FALSE(Crop(b, TIERect{500, 500, 600, 600}));
  EXPECT_EQ(b.Width(), 100);
}

TEST(Orientation, EachValueTurnsTheImageUpright) {
  // Where pixel (x, y) of a W x H image stored with each orientation is shown.
  const int W = 5, H = 3;
  // Entry i - 1 gives where pixel (x, y) of an image stored with orientation i ends after
  // ApplyOrientation; values 5 to 8 swap width and height.
  const std::function<std::pair<int, int>(int, int)> upright[] = {
      [](int x, int y) { return std::pair{x, y}; },                  // 1
      [](int x, int y) { return std::pair{W - 1 - x, y}; },          // 2 mirrored
      [](int x, int y) { return std::pair{W - 1 - x, H - 1 - y}; },  // 3 half turn
      [](int x, int y) { return std::pair{x, H - 1 - y}; },          // 4 flipped
      [](int x, int y) { return std::pair{y, x}; },                  // 5 transposed
      [](int x, int y) { return std::pair{H - 1 - y, x}; },          // 6 quarter turn clockwise
      [](int x, int y) { return std::pair{H - 1 - y, W - 1 - x}; },  // 7 transverse
      [](int x, int y) { return std::pair{y, W - 1 - x}; },          // 8 counter-clockwise
  };
  for (int orientation = 1; orientation <= 8; ++orientation) {
    const TIEBitmap src = noiseBitmap(W, H, ie24RGB, uint32_t(orientation));
    TIEBitmap b(src);
    ASSERT_TRUE(ApplyOrientation(b, orientation));
    expectMoved(src, b, upright[orientation - 1], "orientation " + std::to_string(orientation));
  }
}

}  // namespace
}  // namespace vm
