// vuemark-cli and colour profiles: info names the image's colours, convert carries the file's
// profile into the output, and convert --profile converts the pixels (checked against tificc)
// and embeds the profile (checked with exiftool).
#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "image/color_management.h"
#include "io/image_io.h"
#include "support/color_test_support.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

class CliColour : public Cli {
 protected:
  void save(const std::string& name, const std::vector<uint8_t>& profile, const TIEBitmap& bitmap = colourChart()) {
    TIEBitmap copy(bitmap);
    TImageIO io(&copy);
    io.Params().InputICCProfile.LoadFromBuffer(profile);
    ASSERT_TRUE(io.SaveToFile(dir / name)) << io.LastError();
  }
  std::vector<uint8_t> embedded(const std::string& name) {
    const auto result = run({"/usr/bin/exiftool", "-b", "-icc_profile", path(name)});
    return std::vector<uint8_t>(result.output.begin(), result.output.end());
  }
  const std::vector<uint8_t> wide = wideRGBProfile();
};

TEST_F(CliColour, InfoNamesTheColoursOrWhyTheyAreIgnored) {
  save("wide.png", wide);
  // Our writers leave a grey profile out of a colour file: exiftool puts it in.
  save("grey-profile.jpg", {});
  writeFile(dir / "grey.icc", greyProfile(2.2));
  ASSERT_EQ(run({"/usr/bin/exiftool", "-q", "-overwrite_original", "-icc_profile<=" + path("grey.icc"), path("grey-profile.jpg")}).exitCode, 0);
  save("plain.png", {});
  struct Case {
    const char* file;
    std::string line;  // empty: no colours line
  } cases[] = {
      {"wide.png", "  colours:       Test wide RGB\n"},
      {"grey-profile.jpg", "  colours:       ICC profile ignored: a grey profile on colour pixels\n"},
      {"plain.png", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto result = cli({"info", path(c.file)});
    EXPECT_EQ(result.exitCode, 0);
    if (c.line.empty())
      EXPECT_EQ(result.output.find("colours:"), std::string::npos) << result.output;
    else
      EXPECT_NE(result.output.find(c.line), std::string::npos) << result.output;
  }
}

TEST_F(CliColour, ConvertCarriesTheFilesProfileUnchanged) {
  for (const char* in : {"in.jpg", "in.png", "in.tif"}) save(in, wide);
  const std::pair<const char*, const char*> conversions[] = {
      {"in.jpg", "out.jpg"}, {"in.jpg", "out.png"}, {"in.png", "out.tif"}, {"in.tif", "out2.png"}, {"in.png", "out2.jpg"}};
  for (const auto& [in, out] : conversions) {
    SCOPED_TRACE(std::string(in) + " -> " + out);
    ASSERT_EQ(cli({"convert", path(in), path(out)}).exitCode, 0);
    EXPECT_EQ(embedded(out), wide);
  }
}

// To sRGB from the wide profile, and to the wide profile from an image without one (taken as
// sRGB): the output carries the profile, and its pixels are tificc's.
TEST_F(CliColour, ConvertToAProfile) {
  save("wide.tif", wide);
  save("plain.tif", {});
  writeFile(dir / "wide.icc", wide);
  const std::vector<uint8_t> srgb = SRGBProfileBytes();
  struct Case {
    const char* in;
    std::string profile;
    const char* out;
    const std::vector<uint8_t>& expected;
    std::vector<std::string> tificc;  // none: a lossy output, whose pixels are not compared
  } cases[] = {
      {"wide.tif", "sRGB", "srgb.png", srgb, {"-o*sRGB"}},
      {"wide.tif", "sRGB", "srgb.tif", srgb, {"-o*sRGB"}},
      {"wide.tif", "sRGB", "srgb.jpg", srgb, {}},
      {"plain.tif", path("wide.icc"), "wide.png", wide, {"-i*sRGB", "-o" + path("wide.icc")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    ASSERT_EQ(cli({"convert", path(c.in), path(c.out), "--profile", c.profile}).exitCode, 0);
    EXPECT_EQ(embedded(c.out), c.expected);
    if (c.tificc.empty()) continue;
    std::vector<std::string> tificc = {"/usr/bin/tificc", "-t0"};
    tificc.insert(tificc.end(), c.tificc.begin(), c.tificc.end());
    tificc.insert(tificc.end(), {path(c.in), path("tificc.tif")});
    ASSERT_EQ(run(tificc).exitCode, 0);
    // The output's values are compared as numbers: both sides are in the same profile.
    EXPECT_LT(meanDeltaE2000(imageMagickRGB(dir / c.out), imageMagickRGB(dir / "tificc.tif")), 1.0);
  }
}

TEST_F(CliColour, ConvertRefusesProfilesItCannotUse) {
  save("in.png", wide);
  writeFile(dir / "grey.icc", greyProfile(2.2));
  writeFile(dir / "text.icc", std::string(400, 'x'));
  for (const char* profile : {"grey.icc", "text.icc", "missing.icc"}) {
    SCOPED_TRACE(profile);
    EXPECT_EQ(cli({"convert", path("in.png"), path("out.png"), "--profile", path(profile)}).exitCode, 4);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));
  }
}

}  // namespace
}  // namespace vm::test
