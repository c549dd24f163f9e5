// ICC profiles made at test time with lcms2's own constructors.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <vector>

namespace vm::test {

// RGB with wide primaries (those of Adobe RGB), a D65 white point and gamma 2.2: saturated
// colours shown through it differ clearly from the same values taken as sRGB.
inline std::vector<uint8_t> wideGamutProfile() {
  const cmsCIExyY white{0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(gamma);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

}  // namespace vm::test
