// WebP through libwebp: still images (lossy, lossless, alpha) and animations, with their ICC
// and EXIF chunks.
#pragma once

#include "io/codec.h"

namespace vm {

// Reads the image (or the frame) ImageIndex: an animation's frame is the canvas as it shows
// after that frame, its delay in GIF_DelayTime.
void WEBPReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview);
// Writes a still image, lossless with WEBP_Lossless, else lossy at WEBP_Quality; the alpha
// plane, the colour profile and the EXIF fields go with it.
void WEBPWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress);
bool WEBPWritesPixelFormat(TIEPixelFormat format, bool toFile);

}  // namespace vm
