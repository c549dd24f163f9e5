/*
 * Builds colour-management fixtures at test time: ICC profiles made with lcms2's constructors and
 * turned into byte vectors, copies of those bytes with a header field or a tag size overwritten,
 * an 8 x 4 chart of colour patches, and a mean CIEDE2000 difference between runs of 8-bit sRGB
 * samples. The profile builders share describe, which writes the description tag, and saved, which
 * serializes and closes the handle, so describe must come before saved. Each sample pair goes
 * through labOfSRGB (sRGB decoding, then XYZ, then Lab) before deltaE2000 compares them.
 */
#include "support/color_test_support.h"

#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace vm::test {
namespace {

// Saves in two passes: the first, with a null buffer, only reports the size, and the second fills
// the vector. The handle is closed here, so callers must not use it afterwards, and an empty
// result throws.
std::vector<uint8_t> saved(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  if (bytes.empty()) throw std::runtime_error("lcms2 did not save the profile");
  return bytes;
}

// Writes the text as an en-US ASCII entry of a multilingual record and frees the record once the
// tag is written.
void describe(cmsHPROFILE profile, const char* text) {
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", text);
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
  cmsMLUfree(mlu);
}

// Inverts the sRGB transfer: up to 0.04045 of full scale the value is divided by 12.92, above that
// a 2.4 power applies. Code 10 gives 0.0392 / 12.92, about 0.00304.
double linear(uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Multiplies linear RGB by the sRGB matrix and divides X and Z by the D65 white, so white maps to
// L = 100, a = b = 0. Below 216 / 24389 a linear segment replaces the cube root and joins it
// without a gap.
Lab labOfSRGB(const uint8_t* rgb) {
  const double r = linear(rgb[0]), g = linear(rgb[1]), b = linear(rgb[2]);
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double degrees(double radians) { return radians * 180 / std::numbers::pi; }
double radians(double degrees) { return degrees * std::numbers::pi / 180; }

}  // namespace

// g widens a* for low-chroma pairs: at a mean chroma of 0, g is 0.5 and a* grows by half, while
// far above 25 g tends to 0.
double deltaE2000(Lab p, Lab q) {
  const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b), cMean = (c1 + c2) / 2;
  const double g = 0.5 * (1 - std::sqrt(std::pow(cMean, 7) / (std::pow(cMean, 7) + std::pow(25.0, 7))));
  const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
  const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
  // Returns hue in degrees within [0, 360); an achromatic colour gets 0.
  const auto hue = [](double b, double a) {
    if (a == 0 && b == 0) return 0.0;
    const double h = degrees(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
  const double dL = q.L - p.L, dC = c2p - c1p;
  double dh = 0;
  // Wraps the hue difference into [-180, 180] and leaves it 0 when either chroma is 0. For
  // example, h1 = 350 and h2 = 10 give -340, which wraps to 20.
  if (c1p * c2p != 0) dh = std::abs(h2 - h1) <= 180 ? h2 - h1 : h2 - h1 > 180 ? h2 - h1 - 360 : h2 - h1 + 360;
  const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(radians(dh / 2));
  const double lMean = (p.L + q.L) / 2, cpMean = (c1p + c2p) / 2;
  double hMean = h1 + h2;
  // Averages across the 0/360 seam when the hues lie over 180 apart: 350 and 10 sum to 360, not
  // below it, so the mean is 0. With a zero chroma the plain sum stands.
  if (c1p * c2p != 0) hMean = std::abs(h1 - h2) <= 180 ? (h1 + h2) / 2 : h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
  const double t = 1 - 0.17 * std::cos(radians(hMean - 30)) + 0.24 * std::cos(radians(2 * hMean)) +
                   0.32 * std::cos(radians(3 * hMean + 6)) - 0.20 * std::cos(radians(4 * hMean - 63));
  const double sL = 1 + 0.015 * (lMean - 50) * (lMean - 50) / std::sqrt(20 + (lMean - 50) * (lMean - 50));
  const double sC = 1 + 0.045 * cpMean, sH = 1 + 0.015 * cpMean * t;
  // The rotation term acts mainly on blue hues near 275 degrees and grows with chroma.
  const double rT = -2 * std::sqrt(std::pow(cpMean, 7) / (std::pow(cpMean, 7) + std::pow(25.0, 7))) *
                    std::sin(radians(60 * std::exp(-std::pow((hMean - 275) / 25, 2))));
  return std::sqrt(std::pow(dL / sL, 2) + std::pow(dC / sC, 2) + std::pow(dH / sH, 2) + rT * (dC / sC) * (dH / sH));
}

namespace {

// One tone curve serves all three channels and is freed once the profile is built.
std::vector<uint8_t> rgbProfile(const cmsCIExyYTRIPLE& primaries, double gammaValue, const char* description) {
  const cmsCIExyY d65{0.3127, 0.3290, 1.0};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, gammaValue);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
  cmsFreeToneCurve(gamma);
  describe(profile, description);
  return saved(profile);
}

}  // namespace

std::vector<uint8_t> wideRGBProfile() {
  return rgbProfile({{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}}, 2.2, "Test wide RGB");
}

std::vector<uint8_t> flatDisplayProfile() {
  return rgbProfile({{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}}, 1.8, "Test flat display");
}

std::vector<uint8_t> greyProfile(double gamma) {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
  cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  cmsFreeToneCurve(curve);
  describe(profile, "Test grey");
  return saved(profile);
}

// Copies the four characters of the literal, without its terminating NUL, to offset. The vector is
// taken by value, so the caller's bytes stay as they were.
std::vector<uint8_t> withHeaderField(std::vector<uint8_t> profile, size_t offset, const char (&signature)[5]) {
  std::memcpy(profile.data() + offset, signature, 4);
  return profile;
}

// Reads the big-endian tag count at byte 128, then walks the 12-byte entries from byte 132. It
// stops at the count or where an entry would run past the end. The first matching entry gets size
// in big-endian, so 256 becomes 00 00 01 00; no match throws.
std::vector<uint8_t> withTagSize(std::vector<uint8_t> profile, const char (&signature)[5], uint32_t size) {
  const size_t count = size_t(profile[128]) << 24 | size_t(profile[129]) << 16 | size_t(profile[130]) << 8 | profile[131];
  for (size_t tag = 0; tag < count && 132 + 12 * tag + 12 <= profile.size(); ++tag) {
    uint8_t* entry = profile.data() + 132 + 12 * tag;  // signature, offset, size
    if (std::memcmp(entry, signature, 4) != 0) continue;
    for (int i = 0; i < 4; ++i) entry[8 + i] = uint8_t(size >> (24 - 8 * i));
    return profile;
  }
  throw std::runtime_error("no such tag");
}

// Pixel (x, y) takes entry (y / patch) * 8 + x / patch, so patches run eight to a row; with patch
// 4 the chart is 32 x 16.
TIEBitmap colourChart(int patch) {
  static const TRGB kPatches[32] = {
      {0, 0, 255},     {0, 255, 0},     {255, 0, 0},     {255, 255, 0},   {255, 0, 255},   {0, 255, 255},
      {0, 0, 128},     {0, 128, 0},     {128, 0, 0},     {128, 128, 0},   {128, 0, 128},   {0, 128, 128},
      {0, 0, 0},       {64, 64, 64},    {128, 128, 128}, {192, 192, 192}, {255, 255, 255}, {30, 60, 200},
      {200, 30, 60},   {60, 200, 30},   {20, 120, 240},  {240, 20, 120},  {120, 240, 20},  {90, 180, 250},
      {250, 90, 180},  {180, 250, 90},  {10, 40, 80},    {80, 10, 40},    {40, 80, 10},    {230, 200, 170},
      {170, 230, 200}, {200, 170, 230},
  };
  TIEBitmap chart(8 * patch, 4 * patch, ie24RGB);
  for (int y = 0; y < chart.Height(); ++y)
    for (int x = 0; x < chart.Width(); ++x) chart.GetPPixels_ie24RGB(0, y)[x] = kPatches[(y / patch) * 8 + x / patch];
  return chart;
}

// Returns 1e9 for spans that differ in length, are empty or are not whole triples, so any
// tolerance check fails. Otherwise it averages over the triples.
double meanDeltaE2000(std::span<const uint8_t> rgbA, std::span<const uint8_t> rgbB) {
  if (rgbA.size() != rgbB.size() || rgbA.empty() || rgbA.size() % 3) return 1e9;
  double sum = 0;
  for (size_t i = 0; i < rgbA.size(); i += 3) sum += deltaE2000(labOfSRGB(&rgbA[i]), labOfSRGB(&rgbB[i]));
  return sum / double(rgbA.size() / 3);
}

}  // namespace vm::test
