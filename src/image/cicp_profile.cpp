/*
 * Turns a pair of H.273 code points into ICC profile bytes through lcms2. primariesOf gives the
 * white point and primaries, curveOf gives one decoding curve, and CICPProfileBytes builds an RGB
 * profile with that curve on all three channels and serialises it. sRGB pairs give an empty result
 * with no reason, and unknown codes give an empty result with *why set.
 */
#include "image/cicp_profile.h"

#include <optional>

#include "image/lcms_profile.h"

namespace vm {
namespace {

struct Primaries {
  cmsCIExyY white;
  cmsCIExyYTRIPLE rgb;
};

constexpr cmsCIExyY kD65{0.3127, 0.3290, 1.0};
constexpr cmsCIExyY kIlluminantC{0.310, 0.316, 1.0};

// Colour primaries by code point; 1 and 2 (unspecified) are sRGB's.
std::optional<Primaries> primariesOf(int code) {
  // Codes not listed here give nullopt, which CICPProfileBytes reports as unsupported primaries.
  switch (code) {
    case 1:
    case 2: return Primaries{kD65, {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}}};
    case 4: return Primaries{kIlluminantC, {{0.67, 0.33, 1}, {0.21, 0.71, 1}, {0.14, 0.08, 1}}};
    case 5: return Primaries{kD65, {{0.64, 0.33, 1}, {0.29, 0.60, 1}, {0.15, 0.06, 1}}};
    case 6:
    case 7: return Primaries{kD65, {{0.630, 0.340, 1}, {0.310, 0.595, 1}, {0.155, 0.070, 1}}};
    case 8: return Primaries{kIlluminantC, {{0.681, 0.319, 1}, {0.243, 0.692, 1}, {0.145, 0.049, 1}}};
    case 9: return Primaries{kD65, {{0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}}};
    // Code 11 carries its own white point; every other case uses one of the two named whites.
    case 11: return Primaries{{0.314, 0.351, 1}, {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}};
    case 12: return Primaries{kD65, {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}};
    case 22: return Primaries{kD65, {{0.630, 0.340, 1}, {0.295, 0.605, 1}, {0.155, 0.077, 1}}};
    default: return std::nullopt;
  }
}

// The decoding curve of a transfer code point as lcms2's parametric type 4,
// Y = (aX + b)^g above d and cX below, or a plain power (type 1).
cmsToneCurve* curveOf(int code) {
  switch (code) {
    case 1:
    case 6:
    case 14:
    case 15: {  // the video curve: 4.5 x near black, then 1.099 x^0.45 - 0.099
      // The parameters are in lcms2's order g, a, b, c, d. The break matches on both sides: at X =
      // 0.081 the linear part gives 0.081 / 4.5 = 0.018.
      const double p[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
      return cmsBuildParametricToneCurve(lcms::context(), 4, p);
    }
    case 2:
    case 13: {  // sRGB
      // Same shape as the video curve: at X = 0.04045 the linear part gives 0.04045 / 12.92, about
      // 0.00313.
      const double p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
      return cmsBuildParametricToneCurve(lcms::context(), 4, p);
    }
    // These codes are pure powers; code 8 at 1.0 leaves values unchanged.
    case 4: return cmsBuildGamma(lcms::context(), 2.2);
    case 5: return cmsBuildGamma(lcms::context(), 2.8);
    case 8: return cmsBuildGamma(lcms::context(), 1.0);
    default: return nullptr;
  }
}

}  // namespace

std::vector<uint8_t> CICPProfileBytes(int primaries, int transfer, std::string* why) {
  const bool srgbPrimaries = primaries == 1 || primaries == 2;
  const bool srgbTransfer = transfer == 13 || transfer == 2;
  // No reason is set here, because sRGB or unspecified colours need no profile. A pair such as
  // primaries 1 with transfer 1 is not treated as sRGB and gets a profile.
  if (srgbPrimaries && srgbTransfer) return {};
  const auto p = primariesOf(primaries);
  if (!p) {
    if (why) *why = "colour primaries " + std::to_string(primaries) + " are not supported";
    return {};
  }
  cmsToneCurve* curve = curveOf(transfer);
  if (!curve) {
    if (why) *why = "transfer characteristics " + std::to_string(transfer) + " are not supported";
    return {};
  }
  // The same curve pointer serves all three channels, and it is freed right after the profile call
  // whether or not a profile came back.
  cmsToneCurve* curves[3] = {curve, curve, curve};
  lcms::Profile profile(cmsCreateRGBProfileTHR(lcms::context(), &p->white, &p->rgb, curves));
  cmsFreeToneCurve(curve);
  if (!profile) {
    if (why) *why = "the colour engine cannot build the profile";
    return {};
  }
  return lcms::save(profile.get());
}

}  // namespace vm
