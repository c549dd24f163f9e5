// Colour profiles against independent tools: what exiftool extracts from the files our
// writers make, what we read from files ImageMagick makes, and our display transform against
// tificc's and ImageMagick's conversions of the same pixels, within a mean CIEDE2000 of 1.
#include <gtest/gtest.h>

#include <cmath>

#include "image/color_management.h"
#include "io/image_io.h"
#include "support/color_test_support.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

const std::filesystem::path kAdobeCompatible = "/usr/share/color/icc/colord/AdobeRGB1998.icc";
const std::filesystem::path kSRGB = "/usr/share/color/icc/colord/sRGB.icc";

void saveWithProfile(const TIEBitmap& bitmap, const std::filesystem::path& file, const std::vector<uint8_t>& profile) {
  TIEBitmap copy(bitmap);
  TImageIO io(&copy);
  io.Params().InputICCProfile.LoadFromBuffer(profile);
  ASSERT_TRUE(io.SaveToFile(file)) << io.LastError();
}

struct Loaded {
  TIEBitmap bitmap;
  TImageIO io{&bitmap};
};

std::unique_ptr<Loaded> load(const std::filesystem::path& file) {
  auto loaded = std::make_unique<Loaded>();
  EXPECT_TRUE(loaded->io.LoadFromFileAuto(file)) << loaded->io.LastError();
  return loaded;
}

std::vector<uint8_t> exiftoolProfile(const std::filesystem::path& file) {
  const auto result = run({"/usr/bin/exiftool", "-b", "-icc_profile", file.string()});
  return std::vector<uint8_t>(result.output.begin(), result.output.end());
}

// The bitmap's pixels as the view paints them through its display transform to sRGB, as
// r, g, b bytes.
std::vector<uint8_t> shownRGB(const TIEBitmap& bitmap) {
  const auto transform = DisplayTransformFor(bitmap, {});
  std::vector<uint8_t> out;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TRGB c = bitmap.GetPixels(x, y);
      uint32_t pixel = 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
      if (transform) transform->Apply(&pixel, 1);
      out.insert(out.end(), {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)});
    }
  return out;
}

std::vector<uint8_t> fileProfile(const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) return {};
  return readFile(file);
}

TEST(ColourProfileOracle, OurWritersEmbedTheProfileByteForByte) {
  ScratchDir dir;
  const auto wide = wideRGBProfile();
  for (const char* name : {"chart.jpg", "chart.png", "chart.tif"}) {
    SCOPED_TRACE(name);
    saveWithProfile(colourChart(), dir / name, wide);
    EXPECT_EQ(exiftoolProfile(dir / name), wide);
    auto loaded = load(dir / name);
    EXPECT_EQ(loaded->bitmap.ColorProfile().Raw(), wide);
    // Saving what was read keeps the profile as it came.
    const std::string again = std::string("again") + std::filesystem::path(name).extension().string();
    ASSERT_TRUE(loaded->io.SaveToFile(dir / again)) << loaded->io.LastError();
    EXPECT_EQ(exiftoolProfile(dir / again), wide);
  }
}

TEST(ColourProfileOracle, ProfilesImageMagickEmbedsAreReadExactly) {
  const auto adobe = fileProfile(kAdobeCompatible);
  if (adobe.empty()) GTEST_SKIP() << kAdobeCompatible << " is not installed";
  ScratchDir dir;
  saveWithProfile(colourChart(), dir / "chart.ppm", {});
  for (const char* name : {"chart.jpg", "chart.png", "chart.tif"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(run({"/usr/bin/convert", (dir / "chart.ppm").string(), "-profile", kAdobeCompatible.string(), (dir / name).string()}).exitCode, 0);
    auto loaded = load(dir / name);
    EXPECT_EQ(loaded->bitmap.ColorProfile().Raw(), adobe);
    EXPECT_NE(ColorProfileDescription(loaded->bitmap).find("Adobe RGB (1998)"), std::string::npos);
    EXPECT_NE(DisplayTransformFor(loaded->bitmap, {}), nullptr);
  }
}

// The chart in a wide profile (ours, and the Adobe-RGB-compatible one when installed) is
// shown as tificc and ImageMagick convert it to sRGB.
TEST(ColourProfileOracle, DisplayTransformMatchesTificcAndImageMagick) {
  ScratchDir dir;
  std::vector<std::pair<const char*, std::vector<uint8_t>>> profiles = {{"ours", wideRGBProfile()}};
  if (auto adobe = fileProfile(kAdobeCompatible); !adobe.empty()) profiles.emplace_back("Adobe-compatible", adobe);
  for (const auto& [what, profile] : profiles) {
    SCOPED_TRACE(what);
    const auto in = dir / "in.tif";
    saveWithProfile(colourChart(), in, profile);
    const auto shown = shownRGB(load(in)->bitmap);
    ASSERT_EQ(run({"/usr/bin/tificc", "-t0", "-o*sRGB", in.string(), (dir / "tificc.tif").string()}).exitCode, 0);
    const auto byTificc = imageMagickRGB(dir / "tificc.tif");
    EXPECT_LT(meanDeltaE2000(shown, byTificc), 1.0);
    if (!std::filesystem::exists(kSRGB)) continue;
    ASSERT_EQ(run({"/usr/bin/convert", in.string(), "-intent", "Perceptual", "-profile", kSRGB.string(), (dir / "im.ppm").string()}).exitCode, 0);
    EXPECT_LT(meanDeltaE2000(shown, imageMagickRGB(dir / "im.ppm")), 1.0);
    EXPECT_GT(meanDeltaE2000(byTificc, imageMagickRGB(in)), 1.5) << "unconverted pixels fail the tolerance";
  }
}

// gAMA and cHRM written by ImageMagick: linear samples with sRGB primaries are shown through
// sRGB's encoding of each channel.
TEST(ColourProfileOracle, PNGGammaChunksFromImageMagick) {
  ScratchDir dir;
  saveWithProfile(colourChart(), dir / "chart.ppm", {});
  const auto png = dir / "linear.png";
  ASSERT_EQ(run({"/usr/bin/convert", (dir / "chart.ppm").string(), "-set", "gamma", "1.0", "-define",
                 "png:exclude-chunk=sRGB,iCCP,bKGD,tIME,tEXt,zTXt", png.string()})
                .exitCode,
            0);
  auto loaded = load(png);
  const TIEPNGColorChunks& chunks = loaded->bitmap.ColorProfile().PNGChunks();
  EXPECT_FALSE(chunks.SRGB);
  EXPECT_NEAR(chunks.Gamma, 1.0, 1e-5);
  EXPECT_TRUE(chunks.HasPrimaries);
  std::vector<uint8_t> expected;
  for (int y = 0; y < loaded->bitmap.Height(); ++y)
    for (int x = 0; x < loaded->bitmap.Width(); ++x) {
      const TRGB c = loaded->bitmap.GetPixels(x, y);
      for (uint8_t v : {c.r, c.g, c.b}) {
        const double l = v / 255.0;
        expected.push_back(uint8_t(std::lround(255 * (l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055))));
      }
    }
  EXPECT_LT(meanDeltaE2000(shownRGB(loaded->bitmap), expected), 1.0);
}

}  // namespace
}  // namespace vm::test
