// TIFF files: classic and BigTIFF in either byte order, multi-page, strips and tiles, every
// compression of the format's baseline and its common extensions (CCITT fax, LZW, PackBits,
// Deflate, JPEG), with EXIF, GPS, IPTC, XMP and ICC metadata.
#pragma once

#include <filesystem>

#include "io/codec.h"

namespace vm {

struct TIFFReadOptions {
  // The page's extra samples do not go to the alpha plane.
  bool IgnoreAlpha = false;
  // Parameters only: the bitmap is left untouched.
  bool Preview = false;
};

// Reads page TIFF_ImageIndex (or its SubIFD TIFF_SubIndex, or its tile TIFF_GetTile) of the
// TIFF that starts at the stream's position; every offset counts from there. Returns the
// number of pages in the file (0 when it is not a TIFF); failures abort through Progress.
int TIFFReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress,
                   const TIFFReadOptions& Options);

// Writes the bitmap as one page: a new file from the stream's position, or, with Append, a
// page linked into the little-endian TIFF the stream holds from its start, as page
// TIFF_ImageIndex (the last page when the file has fewer). The parameters are normalised to
// what was written. Returns the number of pages in the result (0 on failure).
int TIFFWriteStream(TIEStream& Stream, bool Append, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress);
// Inserts a page into an existing file (replaced only once the new file is complete).
int InsertToFileTIFF(const std::filesystem::path& FileName, const TIEBitmap& Bitmap, TIOParams& IOParams,
                     TProgressRec& Progress);

// The registry's functions.
void TIFFReadFunction(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview);
void TIFFWriteFunction(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress);
bool TIFFWritesPixelFormat(TIEPixelFormat format, bool toFile);

}  // namespace vm
