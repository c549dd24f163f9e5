/*
 * Builds lcms2 profiles from ICC bytes, PNG colour chunks or a grey profile's curve, and reads
 * back their bytes and description. Every profile and curve is made in the one context created on
 * the first call to context(), whose error handler discards lcms2's messages; refusals reach
 * callers as null profiles with a reason in *why.
 */
#include "image/lcms_profile.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

namespace vm::lcms {
namespace {

void ignoreError(cmsContext, cmsUInt32Number, const char*) {}

cmsCIExyY xyY(TIEChromaticity c) { return cmsCIExyY{c.x, c.y, 1.0}; }

// Each chromaticity lies within the unit triangle, the white is not black, and the three
// primaries span a triangle (otherwise the RGB to XYZ matrix has no inverse).
bool sensiblePrimaries(const TIEPNGColorChunks& c) {
  // y must be above 0 because an xyY colour converts to XYZ by dividing by y.
  for (const TIEChromaticity& p : {c.White, c.Red, c.Green, c.Blue})
    if (!(p.x >= 0 && p.y > 0 && p.x + p.y <= 1.0)) return false;
  // Twice the signed area of the primaries' triangle: sRGB's primaries give (-0.34)(-0.27) -
  // (-0.49)(0.27) = 0.2241, well above the limit, while collinear primaries give 0.
  const double area = (c.Green.x - c.Red.x) * (c.Blue.y - c.Red.y) - (c.Blue.x - c.Red.x) * (c.Green.y - c.Red.y);
  return std::abs(area) > 1e-4;
}

Profile rgbProfile(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve) {
  // A null curve gives a null profile; the curve stays the caller's to free.
  if (!curve) return nullptr;
  cmsToneCurve* curves[3] = {curve, curve, curve};
  Profile profile(cmsCreateRGBProfileTHR(context(), &white, &primaries, curves));
  return profile;
}

const cmsCIExyYTRIPLE kSRGBPrimaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
const cmsCIExyY kD65{0.3127, 0.3290, 1.0};

}  // namespace

cmsContext context() {
  static const cmsContext shared = [] {
    cmsContext c = cmsCreateContext(nullptr, nullptr);
    cmsSetLogErrorHandlerTHR(c, ignoreError);
    return c;
  }();
  return shared;
}

Profile open(std::span<const uint8_t> bytes, std::string* why) {
  // The size is checked first, which also keeps the cast to cmsUInt32Number below in range.
  if (bytes.size() > kMaxProfileBytes) {
    if (why) *why = "larger than 4 MiB";
    return nullptr;
  }
  if (!TIEICC::LooksValid(bytes)) {
    if (why) *why = "truncated or not a profile";
    return nullptr;
  }
  Profile profile(cmsOpenProfileFromMemTHR(context(), bytes.data(), cmsUInt32Number(bytes.size())));
  if (!profile && why) *why = "damaged (the colour engine cannot read it)";
  return profile;
}

Profile sRGB() { return Profile(cmsCreate_sRGBProfileTHR(context())); }

Profile fromPNGChunks(const TIEPNGColorChunks& chunks, std::string* why) {
  if (chunks.Gamma == 0) {
    if (why) *why = "primaries without a gamma";
    return nullptr;
  }
  // The decoding exponent; CRT-like values are near 2.2, linear data 1.0.
  const double exponent = 1.0 / chunks.Gamma;
  // Written as a negated range test so that a NaN exponent is refused too, as is one from a
  // negative gamma; a gAMA of 0.45455 gives about 2.2.
  if (!(exponent >= 0.1 && exponent <= 10.0)) {
    if (why) *why = "a gamma out of range";
    return nullptr;
  }
  if (chunks.HasPrimaries && !sensiblePrimaries(chunks)) {
    if (why) *why = "primaries out of range";
    return nullptr;
  }
  cmsToneCurve* curve = cmsBuildGamma(context(), exponent);
  Profile profile = chunks.HasPrimaries
                        ? rgbProfile(xyY(chunks.White), cmsCIExyYTRIPLE{xyY(chunks.Red), xyY(chunks.Green), xyY(chunks.Blue)}, curve)
                        : rgbProfile(kD65, kSRGBPrimaries, curve);
  // The built curve is freed here, whereas the curve that rgbFromGrey gets from cmsReadTag belongs
  // to its profile and is not freed.
  if (curve) cmsFreeToneCurve(curve);
  if (!profile && why) *why = "primaries the colour engine cannot use";
  return profile;
}

Profile rgbFromGrey(cmsHPROFILE grey) {
  auto* curve = static_cast<cmsToneCurve*>(cmsReadTag(grey, cmsSigGrayTRCTag));
  if (!curve) return nullptr;
  return rgbProfile(*cmsD50_xyY(), kSRGBPrimaries, curve);
}

std::vector<uint8_t> save(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  // The first call, with no buffer, only asks for the size.
  if (!cmsSaveProfileToMem(profile, nullptr, &size) || size == 0) return {};
  std::vector<uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) return {};
  bytes.resize(size);
  // lcms2 stamps the time of creation into the header; a fixed date makes a profile built
  // from the same values the same bytes (for the transform cache, and for files written).
  constexpr uint8_t kFixedDate[12] = {0x07, 0xD0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};  // 2000-01-01 00:00:00
  // Bytes 24..35 of the ICC header hold the creation date and time.
  if (bytes.size() >= 36) std::copy(std::begin(kFixedDate), std::end(kFixedDate), bytes.begin() + 24);
  return bytes;
}

std::string description(cmsHPROFILE profile) {
  const cmsUInt32Number size = cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", nullptr, 0);
  if (size == 0 || size > 4096) return {};
  std::string text(size, '\0');
  cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text.data(), size);
  // The reported size counts the terminating NUL, so the string is cut at its first NUL.
  text.resize(std::string_view(text.c_str()).size());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace vm::lcms
