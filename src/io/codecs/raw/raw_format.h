// Camera raw files (CR2, CR3, NEF, ARW, DNG, RAF, ORF, RW2 and the other makers' formats)
// through LibRaw: the preview the camera embedded, shown at once, or the sensor data
// developed on request (RAW_GetEmbeddedJpeg false), with the camera's white balance and the
// orientation it recorded.
#pragma once

#include "io/codec.h"

namespace vm {

void RAWReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview);

}  // namespace vm
