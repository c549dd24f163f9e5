// AVIF through libavif (AV1 decoded by dav1d, encoded by aom): still images and image
// sequences of 8, 10 and 12 bits, alpha, ICC profiles, the colour description (CICP), EXIF,
// and the container's rotation and mirroring.
#pragma once

#include "io/codec.h"

namespace vm {

// Reads the image ImageIndex of a sequence (its delay in GIF_DelayTime). A file without an
// ICC profile whose colour description is not sRGB gets an equivalent profile, so that the
// display transform shows its colours.
void AVIFReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview);
// Writes a still image at AVIF_Quality (100: every colour kept) and AVIF_Speed, with the alpha
// plane, the colour profile and the EXIF fields.
void AVIFWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress);
bool AVIFWritesPixelFormat(TIEPixelFormat format, bool toFile);

}  // namespace vm
