// JPEG XL through libjxl: still images and animations, alpha, up to 16 bits and float, ICC
// profiles and EXIF; lossless and lossy writing, and the lossless recompression of a JPEG
// file.
#pragma once

#include <span>

#include "io/codec.h"

namespace vm {

// Reads the frame ImageIndex (an animation's frames as they show, each delay in
// GIF_DelayTime). Float samples become ie32f (grey) or ie48RGB with NativePixelFormat.
void JXLReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview);
// Writes a still image: lossless with JXL_Lossless (or a distance of 0), else at
// JXL_Distance; JXL_Effort sets the encoder's effort.
void JXLWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress);
bool JXLWritesPixelFormat(TIEPixelFormat format, bool toFile);
// Recompresses a whole JPEG file losslessly: the result decodes to the JPEG's pixels and
// can give back the very same JPEG file. Fails (through Progress) when the JPEG uses what
// the recompression does not take (arithmetic coding, for one).
void JXLTranscodeJPEG(std::span<const uint8_t> Jpeg, TIEStream& Stream, TIOParams& IOParams, TProgressRec& Progress);

}  // namespace vm
