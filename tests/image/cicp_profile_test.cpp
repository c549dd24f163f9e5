// Colour descriptions by code points as ICC profiles: none for sRGB, a profile whose colours
// lcms2 maps as the description says for the others, none for the HDR curves.
#include <gtest/gtest.h>

#include "image/cicp_profile.h"
#include "image/lcms_profile.h"

namespace vm {
namespace {

// The XYZ of a device colour in a profile (relative colorimetric, D50 connection space).
cmsCIEXYZ xyzOf(const std::vector<uint8_t>& icc, double r, double g, double b) {
  std::string why;
  lcms::Profile profile = lcms::open(icc, &why);
  EXPECT_TRUE(profile) << why;
  lcms::Profile xyz(cmsCreateXYZProfileTHR(lcms::context()));
  lcms::Transform t(cmsCreateTransformTHR(lcms::context(), profile.get(), TYPE_RGB_DBL, xyz.get(), TYPE_XYZ_DBL,
                                          INTENT_RELATIVE_COLORIMETRIC, 0));
  const double in[3] = {r, g, b};
  cmsCIEXYZ out{};
  cmsDoTransform(t.get(), in, &out, 1);
  return out;
}

TEST(CICPProfile, SRGBNeedsNoneAndHDRCurvesHaveNone) {
  struct Case {
    int primaries, transfer;
    bool profile;
  };
  const Case cases[] = {{1, 13, false}, {2, 2, false}, {2, 13, false}, {12, 13, true}, {9, 1, true},
                        {1, 8, true},   {9, 16, false}, {9, 18, false}, {77, 13, false}, {1, 99, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.primaries) + "/" + std::to_string(c.transfer));
    std::string why;
    const auto bytes = CICPProfileBytes(c.primaries, c.transfer, &why);
    EXPECT_EQ(!bytes.empty(), c.profile);
    EXPECT_EQ(why.empty(), c.profile || (c.primaries <= 2 && (c.transfer == 13 || c.transfer == 2)));
  }
}

TEST(CICPProfile, ColoursMapAsTheDescriptionSays) {
  // Display P3's red is more saturated than sRGB's: less green in its XYZ; white stays white.
  const auto p3 = CICPProfileBytes(12, 13), srgbLinear = CICPProfileBytes(1, 8);
  const cmsCIEXYZ p3Red = xyzOf(p3, 1, 0, 0), p3White = xyzOf(p3, 1, 1, 1);
  std::string why;
  lcms::Profile srgb = lcms::sRGB();
  const auto srgbBytes = lcms::save(srgb.get());
  const cmsCIEXYZ srgbRed = xyzOf(srgbBytes, 1, 0, 0);
  EXPECT_GT(p3Red.X / p3Red.Y, srgbRed.X / srgbRed.Y);
  EXPECT_NEAR(p3White.Y, 1.0, 0.01);
  // A linear curve: half the signal is half the light, where sRGB gives about a fifth.
  EXPECT_NEAR(xyzOf(srgbLinear, 0.5, 0.5, 0.5).Y, 0.5, 0.01);
  EXPECT_NEAR(xyzOf(srgbBytes, 0.5, 0.5, 0.5).Y, 0.214, 0.01);
}

}  // namespace
}  // namespace vm
