// The kernels of the two-pass convolution, their supports, and the filter names the command
// line uses ("lanczos3" for rfLanczos3).
//
// The platform scaler's filters are served by the engine's own resamplers of the nearest shape:
//   rfWICNearestNeighbor -> rfNone      (point sampling, the pixel format kept)
//   rfWICLinear          -> rfBilinear  (the interpolating resampler, linear variant)
//   rfWICCubic           -> rfBicubic   (the interpolating resampler, cubic variant)
//   rfWICFant            -> rfNearest   (box kernel: an area average when shrinking)
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "image/geometry_types.h"

namespace vm {

// Value of the kernel of a convolution filter (rfTriangle .. rfLinear) at distance x, in
// source pixels; 0 outside its support.
double kernelValue(TResampleFilter filter, double x);
// Half-width of the kernel in source pixels.
double kernelSupport(TResampleFilter filter);
bool isConvolutionFilter(TResampleFilter filter);

// The engine's own filter for one of the platform scaler's; any other filter is returned as is.
TResampleFilter ownFilterFor(TResampleFilter filter);

// "none", "triangle", ..., "wicfant"; and back (case-insensitive, an "rf" prefix allowed).
std::string resampleFilterName(TResampleFilter filter);
std::optional<TResampleFilter> resampleFilterFromName(std::string_view name);

}  // namespace vm
