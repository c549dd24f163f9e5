// JPEG files through libjpeg (its 6b interface): reading with scaling, colour spaces and the
// file's metadata, and writing with the quality, sampling and markers of the parameters.
//
// JPEGReadStream is also the decoder of JPEG-compressed TIFF strips: the TIFF reader passes
// the page's JPEGTables as a separate tables stream, a scratch parameter record, and, for
// pages whose photometric is RGB, KeepYCbCr.
#pragma once

#include "io/codec.h"

namespace vm {

struct TJpegReadOptions {
  // Abbreviated tables (quantisation and Huffman) read before the image, as JPEG-in-TIFF
  // stores them; nullptr when the image stream carries its own.
  TIEStream* Tables = nullptr;
  // Keep the file's own layout: grey as ie8g, CMYK and YCCK as ieCMYK; else always ie24RGB.
  bool NativePixelFormat = false;
  // Rows to decode from the top, -1 for all.
  int MaxRows = -1;
  // CMYK samples are ink amounts (0 = no ink) rather than the usual inverted ones.
  bool InvertCMYK = false;
  // Fill EXIF, IPTC, XMP and annotations from the markers (the ICC profile is always read).
  bool ReadMetadata = true;
  // No colour conversion of 3-component data: the stored components go to r, g and b as they
  // are (a TIFF page with photometric RGB whose JPEG data carries no colour-space marker).
  bool KeepYCbCr = false;
  // Stop after the header: parameters only, the bitmap untouched.
  bool HeaderOnly = false;
};

// Reads the JPEG image that starts within the first 150 bytes at the stream's position.
// Returns the number of rows decoded; failures abort through Progress as the codec contract
// says, keeping the rows decoded so far.
int JPEGReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress,
                   const TJpegReadOptions& Options);
void JPEGWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress);

// The registry's functions: the engine's load (a stream header skipped, the EXIF thumbnail
// when asked) and save (markers prepared from the metadata first).
void JPEGReadFunction(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview);
void JPEGWriteFunction(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress);
// The writer takes every pixel format and converts rows itself.
bool JPEGWritesPixelFormat(TIEPixelFormat format, bool toFile);

}  // namespace vm
