/*
 * Restores the JPEG options to their defaults, taking quality, DCT method, scale and orientation
 * handling from IOParamDefaults, then clears everything the last read described.
 */
#include "io/io_params.h"

namespace vm {

void JPEGParamGroup::defaultsJPEG() {
  const TIOParamDefaults& defaults = IOParamDefaults();
  JPEG_ColorSpace = ioJPEG_YCbCr;
  JPEG_Quality = defaults.JPEG_Quality;
  JPEG_DCTMethod = defaults.JPEG_DCTMethod;
  JPEG_CromaSubsampling = ioJPEG_HIGH;
  JPEG_OptimalHuffman = false;
  JPEG_Smooth = 0;
  JPEG_Progressive = false;
  JPEG_Scale = defaults.JPEG_Scale;
  JPEG_Scale_Used = 1;
  JPEG_EnableAdjustOrientation = defaults.EnableAdjustOrientation;
  JPEG_GetExifThumbnail = false;
  resetInfoJPEG();
}

}  // namespace vm
