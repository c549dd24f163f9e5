// Geometry of a bitmap itself: the pixel work of the processing engine's edits, for callers
// that need no undo and no events (codecs turning an image upright, writers resampling icons,
// the view, printing). Every operation keeps the alpha plane in step with the pixels. A size
// that cannot be had (beyond the pixel budget, out of memory) returns false and leaves the
// bitmap as it was; nothing here throws for a size.
#pragma once

#include <functional>
#include <optional>

#include "image/bitmap.h"
#include "image/geometry_types.h"

namespace vm {

// Percentages 0..100 of a long operation, raised on the calling thread only.
using ProgressFn = std::function<void(int percent)>;

// Mirrors the rows (fdHorizontal) or their order (fdVertical); exact in every format.
bool Flip(TIEBitmap& Bitmap, TFlipDir dir);

// Rotates by Angle degrees, positive counter-clockwise on the screen. Quarter turns are exact
// pixel moves in every format. Other angles: ie24RGB with ierFast goes through three shears
// (blended edges), with ierBilinear or ierBicubic through interpolation; ie1g (any mode but
// ierNone) through the one-bit mapping; everything else, and ierNone, through the nearest-pixel
// mapping. Uncovered corners take BackgroundColor (transparent in the alpha plane).
bool RotateEx(TIEBitmap& Bitmap, double Angle, TIEAntialiasMode AntiAliasMode, TColor BackgroundColor,
              const ProgressFn& progress = {});

// Whether RotateEx's result (and the work buffers of its shears) lies within the pixel
// budget, worked out from the sizes alone: callers check a request before they do anything.
bool RotationFitsBudget(const TIEBitmap& Bitmap, double Angle, TIEAntialiasMode AntiAliasMode);

// Keeps the part of the bitmap inside Rect (clipped to the image). False when nothing is left.
bool Crop(TIEBitmap& Bitmap, const TIERect& Rect);

// Turns an image upright by its TIFF/EXIF orientation (1..8; other values do nothing):
// 2 mirror, 3 half turn, 4 flip, 5 transpose, 6 quarter turn clockwise, 7 transverse,
// 8 quarter turn counter-clockwise.
bool ApplyOrientation(TIEBitmap& Bitmap, int Orientation);

// The size rule of every resampling request: a side of 0 keeps the source's side, -1 follows
// the other side by the source's ratio, another negative value is its magnitude; with
// MaintainAspectRatio (and both sides at least 1) the source is fitted into the box. Nothing
// when both sides are negative or the result is beyond the pixel budget.
struct ResampleSize {
  int width = 0, height = 0;
};
std::optional<ResampleSize> ResampleSizeRule(int SourceWidth, int SourceHeight, int Width, int Height,
                                             bool MaintainAspectRatio);

// Writes Source resampled to the size rule's result into Target (Source is unchanged). The
// pixel format is kept by rfNone and by rfBilinear/rfBicubic on 8- and 16-bit formats,
// ie8g and ie16g keep theirs, rfProjectBW/WB give ie1g, everything else gives ie24RGB. See
// resample_kernels.h for the filters of the platform scaler.
bool ResampleTo(const TIEBitmap& Source, TIEBitmap& Target, int TargetWidth, int TargetHeight,
                TResampleFilter FilterType, bool MaintainAspectRatio = false, const ProgressFn& progress = {});
// Resamples the bitmap in place; nothing when it is empty or already has the requested size;
// with ShrinkOnly, only when both new sides are smaller.
bool Resample(TIEBitmap& Bitmap, int NewWidth, int NewHeight, TResampleFilter FilterType,
              bool MaintainAspectRatio = false, bool ShrinkOnly = false, const ProgressFn& progress = {});
// Both sides scaled by ScaleBy (rounded); nothing for 0.
bool Resample(TIEBitmap& Bitmap, double ScaleBy, TResampleFilter FilterType);

// Makes the alpha plane ie8g and of the owner's size again, resampled with the default filter
// (AntiAlias) or the nearest-pixel stretch.
void SyncAlphaChannel(TIEBitmap& Bitmap, bool AntiAlias);

}  // namespace vm
