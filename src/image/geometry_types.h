// The enumerations of the geometric edits (rotate, flip, resample) that the engine-wide
// settings name as defaults, so that they are known below the processing library.
#pragma once

namespace vm {

// How a rotation by an arbitrary angle treats the edges of the pixels it moves.
enum TIEAntialiasMode { ierNone, ierFast, ierBilinear, ierBicubic };

enum TFlipDir { fdHorizontal, fdVertical };

// Resampling filters, in value order. The rfWIC* filters name the shape of a platform scaler
// and are served by the engine's own kernels.
enum TResampleFilter : int {
  rfNone,
  rfTriangle,
  rfHermite,
  rfBell,
  rfBSpline,
  rfLanczos3,
  rfMitchell,
  rfNearest,
  rfLinear,
  rfFastLinear,
  rfBilinear,
  rfBicubic,
  rfProjectBW,
  rfProjectWB,
  rfWICNearestNeighbor,
  rfWICLinear,
  rfWICCubic,
  rfWICFant,
};
inline constexpr int kResampleFilterCount = 18;

}  // namespace vm
