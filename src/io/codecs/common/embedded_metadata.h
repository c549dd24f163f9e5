// What the container formats of the outside codec libraries carry beside the pixels (an ICC
// profile, an EXIF block, whole-file bytes), taken into the parameters and the bitmap the
// same way by every binding.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "io/codec.h"

namespace vm {

// The stream from its position to its end, for libraries that decode from memory; fails
// (through progress) when it is larger than any file such a binding reads, or ends early.
std::optional<std::vector<uint8_t>> readWholeStream(TIEStream& stream, TProgressRec& progress);

// Keeps ICC bytes as the file's colour profile when they look like one.
void takeICCProfile(std::span<const uint8_t> bytes, TIOParams& params);

// Reads an EXIF block: a TIFF structure, alone or after "Exif\0\0" or a 4-byte offset to it.
// False, and the parameters untouched, when there is none.
bool takeExifBlock(std::span<const uint8_t> bytes, TIOParams& params);
// The EXIF payload of the parameters as a bare TIFF structure (nothing when there is none).
std::vector<uint8_t> exifTIFFBlock(const TIOParams& params);

// Turns the picture upright by an EXIF orientation (2..8) and describes the result as
// upright; fails (through progress) when there is no memory for the turn.
bool turnUpright(TIEBitmap& bitmap, int orientation, TIOParams& params, TProgressRec& progress);

// The transformations an ISO base media image (HEIF, AVIF) carries, applied as its viewers
// must: the rotation (anti-clockwise quarter turns, 0..3), then the mirroring (0: top and
// bottom exchanged, 1: left and right; -1: none).
bool applyContainerTransforms(TIEBitmap& bitmap, int quarterTurns, int mirror, TIOParams& params, TProgressRec& progress);

// Whether the caller asked for EXIF orientations to be applied while reading.
inline bool wantsUpright(const TIOParams& params) {
  return params.EnableAdjustOrientation || params.JPEG_EnableAdjustOrientation;
}

}  // namespace vm
