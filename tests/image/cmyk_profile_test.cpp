// CMYK through a colour profile: with UseCMYKProfile and a CMYK profile configured, the
// conversions go through lcms2 and keep the stored bytes as complements (255 = no ink). The
// profile is built here: a plain press model (ink = 1 - channel, black from the darkest).
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>

#include "image/bitmap.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// Lab (PCS, 16-bit encoded) to CMYK ink and back, through sRGB.
struct Models {
  // Both transforms work on doubles: Lab in floating form on one side, sRGB channels in 0..1 on
  // the other.
  cmsHTRANSFORM labToRGB, rgbToLab;
};

// Called by lcms for each grid node with 16-bit encoded Lab; it writes four inks scaled to
// 0..65535 and returns 1 to keep sampling.
cmsInt32Number labToInk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto* m = static_cast<Models*>(cargo);
  cmsCIELab lab;
  cmsLabEncoded2Float(&lab, in);
  double rgb[3];
  cmsDoTransform(m->labToRGB, &lab, rgb, 1);
  const double r = std::clamp(rgb[0], 0.0, 1.0), g = std::clamp(rgb[1], 0.0, 1.0), b = std::clamp(rgb[2], 0.0, 1.0);
  // Black is what the brightest channel lacks, and the coloured inks share the rest relative to 1
  // − k: rgb (0.2, 0.4, 0.8) gives k 0.2 and inks 0.75, 0.5, 0. Pure black (k = 1) takes no
  // coloured ink instead of dividing by zero.
  const double k = 1 - std::max({r, g, b});
  auto ink = [k](double v) { return k >= 1 ? 0.0 : (1 - v - k) / (1 - k); };
  const double cmyk[4] = {ink(r), ink(g), ink(b), k};
  for (int i = 0; i < 4; ++i) out[i] = cmsUInt16Number(std::lround(cmyk[i] * 65535));
  return 1;
}

cmsInt32Number inkToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto* m = static_cast<Models*>(cargo);
  const double k = in[3] / 65535.0;
  // The inverse of labToInk: channel = (1 − ink)(1 − k), so ink 0.75 with k 0.2 gives 0.25 × 0.8 =
  // 0.2, back to the red above.
  const double rgb[3] = {(1 - in[0] / 65535.0) * (1 - k), (1 - in[1] / 65535.0) * (1 - k), (1 - in[2] / 65535.0) * (1 - k)};
  cmsCIELab lab;
  cmsDoTransform(m->rgbToLab, rgb, &lab, 1);
  cmsFloat2LabEncoded(out, &lab);
  return 1;
}

void writePressProfile(const std::filesystem::path& path) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile(), lab = cmsCreateLab4Profile(nullptr);
  Models models{cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0),
                cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0)};
  cmsHPROFILE press = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(press, 4.3);
  cmsSetDeviceClass(press, cmsSigOutputClass);
  cmsSetColorSpace(press, cmsSigCmykData);
  cmsSetPCS(press, cmsSigLabData);
  cmsPipeline* toLab = cmsPipelineAlloc(nullptr, 4, 3);
  // The ink-to-Lab table samples 9 levels per ink (9⁴ nodes); the Lab-to-ink table below samples
  // 33 per Lab axis.
  cmsStage* toLabGrid = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
  cmsStageSampleCLut16bit(toLabGrid, inkToLab, &models, 0);
  cmsPipelineInsertStage(toLab, cmsAT_END, toLabGrid);
  cmsPipeline* toInk = cmsPipelineAlloc(nullptr, 3, 4);
  cmsStage* toInkGrid = cmsStageAllocCLut16bit(nullptr, 33, 3, 4, nullptr);
  cmsStageSampleCLut16bit(toInkGrid, labToInk, &models, 0);
  cmsPipelineInsertStage(toInk, cmsAT_END, toInkGrid);
  cmsWriteTag(press, cmsSigAToB0Tag, toLab);
  cmsWriteTag(press, cmsSigBToA0Tag, toInk);
  cmsWriteTag(press, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsSaveProfileToFile(press, path.c_str());
  cmsPipelineFree(toLab);
  cmsPipelineFree(toInk);
  cmsCloseProfile(press);
  cmsDeleteTransform(models.labToRGB);
  cmsDeleteTransform(models.rgbToLab);
  cmsCloseProfile(srgb);
  cmsCloseProfile(lab);
}

// Configures the profile for the life of the object.
class ProfileInUse {
 public:
  explicit ProfileInUse(const std::filesystem::path& path) { IEGlobalSettings().CMYKProfile = path; }
  // The test switches UseCMYKProfile off, so the destructor sets it back to true along with
  // clearing the path, leaving later tests with the default.
  ~ProfileInUse() {
    IEGlobalSettings().CMYKProfile.clear();
    IEGlobalSettings().UseCMYKProfile = true;
  }
};

TEST(CmykProfile, ConversionsGoThroughTheProfileWithInkStoredAsComplements) {
  ScratchDir dir;
  writePressProfile(dir / "press.icc");
  ProfileInUse profile(dir / "press.icc");
  auto& settings = IEGlobalSettings();
  ASSERT_TRUE(settings.UseCMYKProfile);

  TIEBitmap rgb(4, 1, ie24RGB);
  rgb.SetPixels_ie24RGB(0, 0, TRGB{255, 255, 255});
  rgb.SetPixels_ie24RGB(1, 0, TRGB{0, 0, 0});
  rgb.SetPixels_ie24RGB(2, 0, TRGB{0, 255, 255});  // yellow: no cyan, no magenta
  rgb.SetPixels_ie24RGB(3, 0, TRGB{60, 120, 200});
  TIEBitmap cmyk(rgb);
  cmyk.SetPixelFormat(ieCMYK);
  const TCMYK white = cmyk.GetPixels_ieCMYK(0, 0), black = cmyk.GetPixels_ieCMYK(1, 0), yellow = cmyk.GetPixels_ieCMYK(2, 0);
  // Inks are stored as complements, so values near 255 mean almost no ink and a black value near 0
  // means almost full black.
  EXPECT_GE(std::min({white.c, white.m, white.y, white.k}), 250) << "white takes no ink";
  EXPECT_LE(black.k, 5) << "black is full black ink";
  EXPECT_GE(std::min(yellow.c, yellow.m), 245);
  EXPECT_LE(yellow.y, 10);

  cmyk.SetPixelFormat(ie24RGB);
  // The round trip through both sampled tables lands within 8 of the original in each channel.
  for (int x = 0; x < 4; ++x) {
    const TRGB a = rgb.GetPixels(x, 0), b = cmyk.GetPixels(x, 0);
    EXPECT_NEAR(a.r, b.r, 8) << x;
    EXPECT_NEAR(a.g, b.g, 8) << x;
    EXPECT_NEAR(a.b, b.b, 8) << x;
  }

  settings.UseCMYKProfile = false;
  TIEBitmap formula(1, 1, ieCMYK);
  formula.SetPixels_ieCMYK(0, 0, TCMYK{200, 100, 50, 128});
  // Each stored channel is scaled by black/255: 200 × 128/255 ≈ 100 lands in the third field, 100
  // → 50, and 50 → 25 in the first.
  EXPECT_EQ(formula.GetPixels(0, 0), (TRGB{25, 50, 100})) << "without the profile: the formula";
}

}  // namespace
}  // namespace vm::test
