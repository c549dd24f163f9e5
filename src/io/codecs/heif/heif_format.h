// HEIF and HEIC through libheif (HEVC decoded by libde265, AV1 by dav1d): the primary image
// and every other top-level image as pages, alpha, 8 to 12 bits, ICC profiles or the colour
// description (CICP), EXIF, and the thumbnails files carry for quick previews. Read only: the
// format's HEVC encoder (x265) is under terms that make files of it a patent question for
// users, and AVIF is the open form of the same container for writing.
#pragma once

#include "io/codec.h"

namespace vm {

// Page ImageIndex: 0 is the primary image, the others follow in the file's order. With
// GetThumbnail the image's own thumbnail is read where it has one.
void HEIFReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview);

}  // namespace vm
