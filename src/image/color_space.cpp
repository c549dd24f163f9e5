/*
 * Converts single colours and rows between the engine's RGB and CMYK or CIELab. CMYK goes through
 * a cached lcms2 transform pair built from the configured CMYK profile when the global settings
 * enable one, and through a complement formula otherwise. Lab always uses fixed sRGB formulas with
 * a D65 white. The single-colour functions call the row functions with a count of one.
 */
#include "image/color_space.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace vm {
namespace {

// The lcms2 transforms between the configured CMYK profile and sRGB. CMYK bytes are stored as
// complements (255 = no ink), which is lcms2's "reversed" CMYK flavour.
class CmykProfileTransform {
 public:
  // Settings are read on every call, and the transforms are rebuilt only when the path changes. A
  // file that gives no valid pair stays cached, returning null so the formula is used, until the
  // path changes.
  static CmykProfileTransform* active() {
    const auto& s = IEGlobalSettings();
    if (!s.UseCMYKProfile || s.CMYKProfile.empty()) return nullptr;
    static std::mutex mutex;
    static std::unique_ptr<CmykProfileTransform> cached;
    std::lock_guard lock(mutex);
    if (!cached || cached->path_ != s.CMYKProfile) cached.reset(new CmykProfileTransform(s.CMYKProfile));
    return cached->valid() ? cached.get() : nullptr;
  }

  ~CmykProfileTransform() {
    if (toRGB_) cmsDeleteTransform(toRGB_);
    if (fromRGB_) cmsDeleteTransform(fromRGB_);
  }
  void toRGB(const TCMYK* src, TRGB* dst, int count) { cmsDoTransform(toRGB_, src, dst, cmsUInt32Number(count)); }
  void fromRGB(const TRGB* src, TCMYK* dst, int count) { cmsDoTransform(fromRGB_, src, dst, cmsUInt32Number(count)); }

 private:
  explicit CmykProfileTransform(std::filesystem::path path) : path_(std::move(path)) {
    cmsHPROFILE cmyk = cmsOpenProfileFromFile(path_.c_str(), "r");
    if (!cmyk) return;
    if (cmsGetColorSpace(cmyk) == cmsSigCmykData) {
      cmsHPROFILE srgb = cmsCreate_sRGBProfile();
      // TYPE_BGR_8 matches TRGB, whose first byte is blue.
      toRGB_ = cmsCreateTransform(cmyk, TYPE_CMYK_8_REV, srgb, TYPE_BGR_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
      fromRGB_ = cmsCreateTransform(srgb, TYPE_BGR_8, cmyk, TYPE_CMYK_8_REV, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
      cmsCloseProfile(srgb);
    }
    cmsCloseProfile(cmyk);
  }
  bool valid() const { return toRGB_ && fromRGB_; }

  std::filesystem::path path_;
  cmsHTRANSFORM toRGB_ = nullptr;
  cmsHTRANSFORM fromRGB_ = nullptr;
};

TRGB cmykFormulaToRGB(TCMYK c) {
  // With complements, each channel is the complement times k / 255. For example c = 255 (no cyan)
  // with k = 200 gives red 200; yellow feeds blue, the first TRGB field.
  return TRGB{uint8_t(c.y * c.k / 255), uint8_t(c.m * c.k / 255), uint8_t(c.c * c.k / 255)};
}

// Inverse of the formula: k = the brightest channel; each complement rounded up so that the
// formula gives the channel back exactly.
TCMYK rgbFormulaToCMYK(TRGB c) {
  // For r = 100 with k = 200, part gives (25500 + 199) / 200 = 128, and the formula gives 128 ×
  // 200 / 255 = 100 back.
  int k = std::max({c.r, c.g, c.b});
  // Black gives all zeros, which the formula maps back to black through k = 0.
  if (k == 0) return TCMYK{0, 0, 0, 0};
  auto part = [k](int v) { return uint8_t((v * 255 + k - 1) / k); };
  return TCMYK{part(c.r), part(c.g), part(c.b), uint8_t(k)};
}

constexpr double kWhiteX = 0.95047, kWhiteY = 1.0, kWhiteZ = 1.08883;

uint8_t toByteClamped(double v) { return uint8_t(std::clamp(std::nearbyint(v), 0.0, 255.0)); }

// This is the inverse of linearise: the linear segment below the threshold, a 1/2.4 power above
// it.
double compand(double v) { return v < 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055; }

double linearise(uint8_t byte) {
  double v = byte / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

}  // namespace

void cmykRowToRGB(const TCMYK* src, TRGB* dst, int count) {
  if (auto* t = CmykProfileTransform::active()) return t->toRGB(src, dst, count);
  for (int i = 0; i < count; ++i) dst[i] = cmykFormulaToRGB(src[i]);
}

void rgbRowToCMYK(const TRGB* src, TCMYK* dst, int count) {
  if (auto* t = CmykProfileTransform::active()) return t->fromRGB(src, dst, count);
  for (int i = 0; i < count; ++i) dst[i] = rgbFormulaToCMYK(src[i]);
}

TRGB cmykToRGB(TCMYK c) {
  TRGB out;
  cmykRowToRGB(&c, &out, 1);
  return out;
}

TCMYK rgbToCMYK(TRGB c) {
  TCMYK out;
  rgbRowToCMYK(&c, &out, 1);
  return out;
}

TRGB labToRGB(TCIELab c) {
  // L is stored as 0..255 and scaled to 0..100; a and b are used as signed values directly.
  double L = c.l * 100.0 / 255.0;
  double fy = (L + 16.0) / 116.0;
  double fx = fy + c.a / 500.0;
  double fz = fy - c.b / 200.0;
  auto inv = [](double f) {
    double f3 = f * f * f;
    // Below the threshold the cube is replaced by its linear segment, matching f in rgbToLab.
    return f3 > 0.008856 ? f3 : (f - 16.0 / 116.0) / 7.787;
  };
  double x = inv(fx) * kWhiteX, y = inv(fy) * kWhiteY, z = inv(fz) * kWhiteZ;
  double r = 3.2406 * x - 1.5372 * y - 0.4986 * z;
  double g = -0.9689 * x + 1.8758 * y + 0.0415 * z;
  double b = 0.0557 * x - 0.2040 * y + 1.0570 * z;
  // The TRGB fields are filled blue first, so the b, g, r order here is the byte order.
  return TRGB{toByteClamped(compand(b) * 255.0), toByteClamped(compand(g) * 255.0), toByteClamped(compand(r) * 255.0)};
}

TCIELab rgbToLab(TRGB c) {
  double r = linearise(c.r), g = linearise(c.g), b = linearise(c.b);
  double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / kWhiteX;
  double y = (0.2126 * r + 0.7152 * g + 0.0722 * b) / kWhiteY;
  double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / kWhiteZ;
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
  double fx = f(x), fy = f(y), fz = f(z);
  double L = 116.0 * fy - 16.0;
  auto signedByte = [](double v) { return int8_t(std::clamp(std::nearbyint(v), -128.0, 127.0)); };
  // L is scaled back to 0..255; a and b are rounded and clamped to the int8 range −128..127.
  return TCIELab{toByteClamped(L * 255.0 / 100.0), signedByte(500.0 * (fx - fy)), signedByte(200.0 * (fy - fz))};
}

void labRowToRGB(const TCIELab* src, TRGB* dst, int count) {
  for (int i = 0; i < count; ++i) dst[i] = labToRGB(src[i]);
}

void rgbRowToLab(const TRGB* src, TCIELab* dst, int count) {
  for (int i = 0; i < count; ++i) dst[i] = rgbToLab(src[i]);
}

}  // namespace vm
