// Camera raw files (CR2, CR3, NEF, ARW, DNG, RAF, ORF, RW2 and the other makers' formats)
// through LibRaw: the preview the camera embedded, shown at once, or the sensor data
// developed on request (RAW_GetEmbeddedJpeg false), with the camera's white balance and the
// orientation it recorded.
#pragma once

#include "io/codec.h"

namespace vm {

// Whether the data are a camera raw file LibRaw opens; only data that start as the containers
// cameras use (TIFF-shaped, Panasonic's, Olympus', Fujifilm's) are asked, and only their
// headers are read.
bool RAWTryStream(TIEStream& Stream, int TryingFormat);
void RAWReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview);

}  // namespace vm
