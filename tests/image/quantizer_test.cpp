/*
 * Tests TIEQuantizer, which fills a caller's 256-entry palette and then maps colours to indices
 * with GetRGBIndex. An image with no more distinct colours than asked for gets them exactly, in
 * order of first appearance, with Method() -1; an all-grey image gets an even ramp; a palette
 * image hands its own palette on. Otherwise a reduction runs, Method() 0 or 1, chosen by the
 * colour count and the global ColorReductionAlgorithm, whose sampling depends on
 * ColorReductionQuality. ReductionSettings changes those globals for one scope, so every test that
 * sets them must keep the guard alive until its quantizer is built.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <set>

#include "image/bitmap.h"
#include "image/neural_quantizer.h"
#include "image/quantizer.h"
#include "support/test_support.h"

namespace vm {
namespace {

// Sets the colour-reduction settings for one test and restores them afterwards.
class ReductionSettings {
 public:
  // The whole settings record is copied, but the destructor restores only the two fields set here,
  // so any other setting changed during the test remains changed.
  ReductionSettings(int algorithm, int quality) : saved_(IEGlobalSettings()) {
    IEGlobalSettings().ColorReductionAlgorithm = algorithm;
    IEGlobalSettings().ColorReductionQuality = quality;
  }
  ~ReductionSettings() {
    IEGlobalSettings().ColorReductionAlgorithm = saved_.ColorReductionAlgorithm;
    IEGlobalSettings().ColorReductionQuality = saved_.ColorReductionQuality;
  }

 private:
  TIEGlobalSettings saved_;
};

// Smooth colour gradients with mild noise and a white block in the top left corner, so that
// the image has many colours but a palette can represent it well.
TIEBitmap photo(int width, int height, uint32_t seed = 7) {
  TIEBitmap bitmap(width, height, ie24RGB);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Each call draws once from the generator and adds -4..+4 before clamping; a braced list
      // evaluates left to right, so blue, green and red always draw in the same order for a given
      // seed.
      auto channel = [&](double v) { return uint8_t(std::clamp(int(v) + int(random() % 9) - 4, 0, 255)); };
      TRGB c{channel(255.0 * (x + y) / (width + height)), channel(255.0 * y / height), channel(255.0 * x / width)};
      // The noise is drawn before the white overwrite, so the pixels outside the white block do
      // not depend on its size.
      if (x < width / 4 && y < height / 4) c = TRGB{255, 255, 255};
      bitmap.SetPixels_ie24RGB(x, y, c);
    }
  return bitmap;
}

// Ranges from 0 to 765 (3 * 255).
int distance(TRGB a, TRGB b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// The mean Manhattan distance between each pixel and the palette entry it is given.
double meanError(const TIEBitmap& bitmap, const TIEQuantizer& q, const std::array<TRGB, 256>& palette) {
  double total = 0;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TRGB c = bitmap.GetPixels_ie24RGB(x, y);
      const int index = q.GetRGBIndex(c);
      EXPECT_GE(index, 0);
      // A pixel with a negative index adds nothing to the total but still counts in the divisor,
      // besides failing the EXPECT above.
      if (index >= 0) total += distance(c, palette[size_t(index)]);
    }
  return total / (double(bitmap.Width()) * bitmap.Height());
}

// Row 0 reads colours 0, 1, 2, 3, 3, so first appearance fixes the palette order whatever the
// random rows hold; 4, 16 and 256 all leave room for the 4 colours.
TEST(Quantizer, FewColoursGiveTheExactPaletteInOrderOfFirstAppearance) {
  const std::vector<TRGB> colours = {{10, 20, 30}, {0, 0, 255}, {1, 2, 3}, {200, 100, 0}};
  TIEBitmap bitmap(5, 3, ie24RGB);
  std::mt19937 random(3);
  // Row 0 shows the colours in order (with a repeat), the other rows repeat them at random.
  for (int x = 0; x < 5; ++x) bitmap.SetPixels_ie24RGB(x, 0, colours[size_t(std::min(x, 3))]);
  for (int y = 1; y < 3; ++y)
    for (int x = 0; x < 5; ++x) bitmap.SetPixels_ie24RGB(x, y, colours[random() % 4]);

  for (int n : {4, 16, 256}) {
    std::array<TRGB, 256> palette{};
    TIEQuantizer q(bitmap, palette, n);
    EXPECT_EQ(q.FoundColors(), 4) << n;
    EXPECT_EQ(q.Method(), -1) << n;
    for (size_t i = 0; i < colours.size(); ++i) {
      EXPECT_EQ(palette[i], colours[i]) << n;
      EXPECT_EQ(q.GetRGBIndex(colours[i]), int(i)) << n;
    }
    EXPECT_EQ(q.GetRGBIndex(TRGB{9, 9, 9}), -1) << "a colour the image does not have";
  }
  // One colour more than asked for: the exact rule gives up and a reduction runs.
  std::array<TRGB, 256> palette{};
  // Asking for 3 of the 4 colours leaves the exact path, and the reduction then yields exactly 3
  // entries.
  TIEQuantizer q(bitmap, palette, 3);
  EXPECT_EQ(q.Method(), 1);
  EXPECT_EQ(q.FoundColors(), 3);
}

TEST(Quantizer, ExactPaletteHoldsTwoHundredFiftySixColours) {
  TIEBitmap bitmap(64, 64, ie24RGB);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // TRGB{k, 3k, 255 - k} has blue k, so the colours are distinct exactly when the k are, and
      // the ASSERT on FoundColors checks that all 256 values occur.
      const int k = (x * 7 + y * 13) % 256;  // every one of 256 colours, scattered
      bitmap.SetPixels_ie24RGB(x, y, TRGB{uint8_t(k), uint8_t(k * 3), uint8_t(255 - k)});
    }
  std::array<TRGB, 256> palette{};
  TIEQuantizer q(bitmap, palette, 256);
  ASSERT_EQ(q.FoundColors(), 256);
  std::set<std::tuple<int, int, int>> seen;
  for (const TRGB& c : palette) seen.insert({c.r, c.g, c.b});
  EXPECT_EQ(seen.size(), 256u);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const TRGB c = bitmap.GetPixels_ie24RGB(x, y);
      EXPECT_EQ(palette[size_t(q.GetRGBIndex(c))], c);
    }
}

// The green channel is copied into all three, so every pixel is grey and the ramp path is taken.
TEST(Quantizer, GreyImagesGetARamp) {
  TIEBitmap bitmap = photo(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const uint8_t v = bitmap.GetPixels_ie24RGB(x, y).g;
      bitmap.SetPixels_ie24RGB(x, y, TRGB{v, v, v});
    }
  std::array<TRGB, 256> palette{};
  TIEQuantizer q(bitmap, palette, 16);
  EXPECT_TRUE(q.GrayScale());
  // Entries step by 16 for 16 colours and by 85 for 3, which both match 256 / n truncated.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(palette[size_t(i)], (TRGB{uint8_t(16 * i), uint8_t(16 * i), uint8_t(16 * i)}));
  EXPECT_EQ(palette[16], (TRGB{0, 0, 0})) << "entries past the count stay as supplied";
  // 200 lies midway between entry 12 (192) and entry 13 (208) and gets 12; 255 gets the top entry,
  // 15 (240).
  EXPECT_EQ(q.GetRGBIndex(TRGB{200, 200, 200}), 12);
  EXPECT_EQ(q.GetRGBIndex(TRGB{255, 255, 255}), 15);

  std::array<TRGB, 256> three{};
  TIEQuantizer q3(bitmap, three, 3);
  EXPECT_EQ(three[1], (TRGB{85, 85, 85}));
  EXPECT_EQ(three[2], (TRGB{170, 170, 170}));
}

TEST(Quantizer, PaletteSourceKeepsItsPalette) {
  TIEBitmap bitmap = test::noiseBitmap(8, 8, ie8p);
  // A non-grey entry keeps the grey-ramp path from being taken for this palette image.
  bitmap.SetPalette(0, TRGB{1, 2, 3});  // not grey
  std::array<TRGB, 256> palette{};
  TIEQuantizer q(bitmap, palette, 16);
  EXPECT_FALSE(q.GrayScale());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(palette[size_t(i)], bitmap.Palette(i));
  EXPECT_EQ(palette[16], (TRGB{0, 0, 0}));
  EXPECT_EQ(q.GetRGBIndex(bitmap.Palette(40)), 40) << "the whole source palette is searched";
  // Red is stepped up from 0 until the colour is absent from all 256 source entries, so the lookup
  // below is guaranteed a miss.
  TRGB missing{0, 0, 0};
  while (std::find(bitmap.PaletteBuffer(), bitmap.PaletteBuffer() + 256, missing) != bitmap.PaletteBuffer() + 256) ++missing.r;
  EXPECT_EQ(q.GetRGBIndex(missing), 256) << "a colour outside the palette gets the palette length";
}

TEST(Quantizer, SamplingFactorFollowsSizeAndQuality) {
  struct Case {
    int64_t pixels;
    int quality;
    int factor;
  };
  // With quality -1 the pixel count chooses the factor (1600 pixels give 1, 640 * 480 gives 29,
  // capped at 30); an explicit quality ignores size, as the 10-pixel cases at 0 and 100 show, and
  // values beyond 0..100 act as the nearest end.
  for (const Case& c : {Case{40 * 40, -1, 1}, Case{640 * 480, -1, 29}, Case{1000 * 1000, -1, 30}, Case{2000, -1, 2},
                        Case{640 * 480, 50, 15}, Case{640 * 480, 75, 8}, Case{10, 100, 1}, Case{10, 0, 30},
                        Case{10, 1000, 1}, Case{10, -50, 30}}) {
    EXPECT_EQ(NeuralQuantizer::samplingFactor(c.pixels, c.quality), c.factor) << c.pixels << " q" << c.quality;
  }
}

TEST(Quantizer, ReductionMethodFollowsCountAndSetting) {
  const TIEBitmap image = photo(96, 64);
  struct Case {
    int algorithm, colours, method;
  };
  // With the setting at -1, fewer than 128 colours select method 1 and 128 or more select method
  // 0; a setting of 0 or 1 is used as given.
  for (const Case& c : {Case{-1, 16, 1}, Case{-1, 127, 1}, Case{-1, 128, 0}, Case{-1, 256, 0}, Case{1, 256, 1}, Case{0, 16, 0}}) {
    ReductionSettings settings(c.algorithm, -1);
    std::array<TRGB, 256> palette{};
    TIEQuantizer q(image, palette, c.colours);
    EXPECT_EQ(q.Method(), c.method) << c.algorithm << " / " << c.colours;
    // The noisy gradient has far more colours than asked, so every case fills the full count.
    EXPECT_EQ(q.FoundColors(), c.colours);
  }
}

TEST(Quantizer, BoxSplitPaletteIsOnTheFiveBitGrid) {
  const TIEBitmap image = photo(120, 80);
  std::array<TRGB, 256> palette{};
  TIEQuantizer q(image, palette, 16);
  ASSERT_EQ(q.Method(), 1);
  for (int i = 0; i < 16; ++i) {
    for (int v : {palette[size_t(i)].r, palette[size_t(i)].g, palette[size_t(i)].b}) {
      // Box-split entries are multiples of 8 no higher than 248, so even the white block maps to
      // 248 grey.
      EXPECT_EQ(v % 8, 0);
      EXPECT_LE(v, 248);
    }
  }
  EXPECT_EQ(palette[size_t(q.GetRGBIndex(TRGB{255, 255, 255}))], (TRGB{248, 248, 248}));
  EXPECT_LT(meanError(image, q, palette), 60);
}

TEST(Quantizer, ReductionsRepresentTheImageWell) {
  const TIEBitmap image = photo(160, 120);
  for (int algorithm : {0, 1}) {
    ReductionSettings settings(algorithm, -1);
    std::array<TRGB, 256> palette{};
    TIEQuantizer q(image, palette, 256);
    // The method number equals the algorithm setting, since both 0 and 1 are given explicitly.
    ASSERT_EQ(q.Method(), algorithm);
    // The image's noise alone is a few levels per channel; a sound palette stays near it.
    EXPECT_LT(meanError(image, q, palette), 20) << "method " << algorithm;
    // Every palette colour finds an entry of its own colour.
    for (const TRGB& c : palette) EXPECT_EQ(palette[size_t(q.GetRGBIndex(c))], c) << "method " << algorithm;
  }
}

TEST(Quantizer, NeuralNetworkOnImagesSmallerThanItsStride) {
  // Quality 100 gives sampling factor 1, so every pixel is visited.
  ReductionSettings settings(0, 100);
  for (int side : {3, 10, 22}) {  // fewer pixels than the 499-pixel stride
    TIEBitmap image = test::noiseBitmap(side, side + 1, ie24RGB, uint32_t(side));
    std::array<TRGB, 256> palette{};
    TIEQuantizer q(image, palette, 4);
    ASSERT_EQ(q.Method(), 0);
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) EXPECT_LT(q.GetRGBIndex(image.GetPixels_ie24RGB(x, y)), 4);
    EXPECT_LT(meanError(image, q, palette), 765);
  }
}

TEST(Quantizer, ConversionToPaletteKeepsFewColoursExactly) {
  TIEBitmap image = test::noiseBitmap(33, 17, ie24RGB);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 33; ++x) {
      TRGB c = image.GetPixels_ie24RGB(x, y);
      // Fields are blue, green, red: two bits of blue, two of green and one of red give 4 * 4 * 2
      // = 32 colours, few enough for the exact palette, so the round trip to ie8p and back is
      // lossless.
      image.SetPixels_ie24RGB(x, y, TRGB{uint8_t(c.b & 0xC0), uint8_t(c.g & 0xC0), uint8_t(c.r & 0x80)});  // 32 colours
    }
  TIEBitmap converted(image);
  converted.SetPixelFormat(ie8p);
  ASSERT_EQ(converted.PixelFormat(), ie8p);
  EXPECT_LE(converted.PaletteUsed(), 32);
  converted.SetPixelFormat(ie24RGB);
  EXPECT_TRUE(test::samePixels(converted, image));
}

TEST(Quantizer, ConversionToPaletteFromEveryColourFormat) {
  for (TIEPixelFormat format : {ie24RGB, ie32RGB, ie48RGB, ieCMYK, ieCIELab, ie32f}) {
    TIEBitmap image = photo(50, 40);
    image.SetPixelFormat(format);
    // The reference is what the image holds after its own format conversion, so only the palette
    // step is measured.
    TIEBitmap reference(image);
    reference.SetPixelFormat(ie24RGB);
    image.SetPixelFormat(ie8p);
    ASSERT_EQ(image.PixelFormat(), ie8p) << pixelFormatName(format);
    double error = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 50; ++x) error += distance(image.GetPixels(x, y), reference.GetPixels(x, y));
    // The summed distance is averaged over the 50 * 40 = 2000 pixels.
    EXPECT_LT(error / 2000, 20) << pixelFormatName(format);
  }
}

}  // namespace
}  // namespace vm
