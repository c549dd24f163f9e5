// Portable Network Graphics through libpng: the reader, the writer and what the writer takes.
#pragma once

#include "io/codec.h"

namespace vm {

void PNGReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview);
// Raises EIEException "Error on creating PNG" when libpng refuses what it is given.
void PNGWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress);
// The writer takes bilevel, palette, grey and 24-bit colour bitmaps as they are.
bool PNGWritesPixelFormat(TIEPixelFormat format, bool toFile);

}  // namespace vm
