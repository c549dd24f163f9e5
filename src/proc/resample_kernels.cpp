/*
 * Gives each convolution kernel's value and half-width, maps the platform scaler's filters onto
 * the engine's own, and converts filters to and from names; kNames is indexed by filter value, so
 * its order follows the enum.
 */
#include "proc/resample_kernels.h"

#include <cctype>
#include <cmath>
#include <numbers>

namespace vm {
namespace {

constexpr const char* kNames[kResampleFilterCount] = {
    "none",      "triangle", "hermite",  "bell",      "bspline",   "lanczos3",
    "mitchell",  "nearest",  "linear",   "fastlinear", "bilinear", "bicubic",
    "projectbw", "projectwb", "wicnearestneighbor", "wiclinear", "wiccubic", "wicfant"};

// Normalised sinc; t == 0 returns the limit 1 instead of dividing 0 by 0.
double sinc(double t) {
  if (t == 0) return 1;
  const double pt = std::numbers::pi * t;
  return std::sin(pt) / pt;
}

}  // namespace

double kernelValue(TResampleFilter filter, double x) {
  const double a = std::fabs(x);
  switch (filter) {
    case rfTriangle: return a < 1 ? 1 - a : 0;
    // Cubic 2a^3 - 3a^2 + 1: at a = 0.5 it gives (1 - 3) x 0.25 + 1 = 0.5.
    case rfHermite: return a < 1 ? (2 * a - 3) * a * a + 1 : 0;
    case rfBell:
      if (a < 0.5) return 0.75 - a * a;
      return a < 1.5 ? 0.5 * (a - 1.5) * (a - 1.5) : 0;
    case rfBSpline:
      if (a < 1) return 0.5 * a * a * a - a * a + 2.0 / 3;
      return a < 2 ? (2 - a) * (2 - a) * (2 - a) / 6 : 0;
    case rfLanczos3: return a < 3 ? sinc(x) * sinc(x / 3) : 0;
    case rfMitchell:
      if (a < 1) return (7 * a * a * a - 12 * a * a + 16.0 / 3) / 6;
      return a < 2 ? (-7.0 / 3 * a * a * a + 12 * a * a - 20 * a + 32.0 / 3) / 6 : 0;
    // Tested on signed x, so a sample exactly half a pixel away counts on one side only: x = 0.5
    // gives 1, x = -0.5 gives 0.
    case rfNearest: return x > -0.5 && x <= 0.5 ? 1 : 0;
    case rfLinear:
      if (x >= -1 && x < 0) return x + 1;
      return x >= 0 && x < 1 ? 1 - x : 0;
    default: return 0;
  }
}

double kernelSupport(TResampleFilter filter) {
  switch (filter) {
    case rfBell: return 1.5;
    case rfBSpline:
    case rfMitchell: return 2;
    case rfLanczos3: return 3;
    default: return 1;
  }
}

// Depends on the convolution filters being consecutive values, triangle to linear as in kNames.
bool isConvolutionFilter(TResampleFilter filter) { return filter >= rfTriangle && filter <= rfLinear; }

TResampleFilter ownFilterFor(TResampleFilter filter) {
  switch (filter) {
    case rfWICNearestNeighbor: return rfNone;
    case rfWICLinear: return rfBilinear;
    case rfWICCubic: return rfBicubic;
    case rfWICFant: return rfNearest;
    default: return filter;
  }
}

std::string resampleFilterName(TResampleFilter filter) {
  // The unsigned cast puts negative values past the count too, so they also give an empty name.
  return unsigned(filter) < unsigned(kResampleFilterCount) ? kNames[filter] : "";
}

std::optional<TResampleFilter> resampleFilterFromName(std::string_view name) {
  std::string lower;
  for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
  // "rfLanczos3" and "LANCZOS3" both reduce to "lanczos3".
  if (lower.starts_with("rf")) lower.erase(0, 2);
  for (int i = 0; i < kResampleFilterCount; ++i)
    if (lower == kNames[i]) return TResampleFilter(i);
  return std::nullopt;
}

}  // namespace vm
