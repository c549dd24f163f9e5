/*
 * Implements the TIOParams setters that keep the common page index, page count and resolution in
 * step with their per-format copies, plus the record's two reset paths. SetDefaultParams rebuilds
 * the whole record from literals, the shared TIOParamDefaults and the global settings. ResetInfo
 * only clears what was read from a file (Dict and each group's information), leaving options and
 * the common fields alone.
 */
#include "io/io_params.h"

#include "image/global_settings.h"

namespace vm {

// A function-local static, so every caller shares one instance built on first use. Changing it
// affects every later SetDefaultParams, including the one each TIOParams constructor runs.
TIOParamDefaults& IOParamDefaults() {
  static TIOParamDefaults defaults;
  return defaults;
}

// Writes the common index and each format's own copy, so a reader of any of these formats sees the
// same page. Setting a format field directly leaves fImageIndex behind.
void TIOParams::SetImageIndex(int v) {
  fImageIndex = v;
  TIFF_ImageIndex = v;
  GIF_ImageIndex = v;
  ICO_ImageIndex = v;
  CUR_ImageIndex = v;
}

void TIOParams::SetImageCount(int v) {
  fImageCount = v;
  TIFF_ImageCount = v;
  GIF_ImageCount = v;
}

void TIOParams::SetDpiX(int v) {
  fDpiX = v;
  EXIF_XResolution = v;
}

void TIOParams::SetDpiY(int v) {
  fDpiY = v;
  EXIF_YResolution = v;
}

void TIOParams::SetDefaultParams() {
  FileName.clear();
  FileType = 0;
  BitsPerSample = 8;
  SamplesPerPixel = 3;
  NativePixelFormat = false;
  Width = Height = 0;
  OriginalWidth = OriginalHeight = 0;
  SetImageIndex(0);
  SetImageCount(0);
  GetThumbnail = false;
  GetMetaData = true;
  IsResource = false;
  ColorMap.clear();
  Dict.clear();
  EnableAdjustOrientation = IOParamDefaults().EnableAdjustOrientation;
  defaultsTIFF();
  // Assigned after defaultsTIFF so the engine-wide defaults win over whatever that group's own
  // defaults put there.
  TIFF_EnableAdjustOrientation = IOParamDefaults().EnableAdjustOrientation;
  TIFF_JPEGQuality = IOParamDefaults().JPEG_Quality;
  defaultsGIF();
  defaultsJPEG();
  defaultsPNG();
  defaultsBMP();
  defaultsPCX();
  defaultsTGA();
  defaultsPXM();
  defaultsWEBP();
  defaultsAVIF();
  defaultsJXL();
  defaultsSVG();
  const TIOParamDefaults& defaults = IOParamDefaults();
  RAW_AutoAdjustColors = defaults.RAW_AutoAdjustColors;
  RAW_HalfSize = defaults.RAW_HalfSize;
  RAW_GetEmbeddedJpeg = defaults.RAW_GetEmbeddedJpeg;
  RAW_UseAutoWB = defaults.RAW_UseAutoWB;
  RAW_UseCameraWB = defaults.RAW_UseCameraWB;
  // RAW has no defaults call here: its options come from the shared defaults above, and this
  // clears its file information.
  resetInfoRAW();
  SetDpiX(IEGlobalSettings().DefaultDPIX);  // after the groups: it sets the EXIF resolution too
  SetDpiY(IEGlobalSettings().DefaultDPIY);
}

void TIOParams::ResetInfo() {
  Dict.clear();
  resetInfoTIFF();
  resetInfoGIF();
  resetInfoJPEG();
  resetInfoPNG();
  resetInfoBMP();
  resetInfoPCX();
  resetInfoTGA();
  resetInfoPXM();
  resetInfoWEBP();
  resetInfoAVIF();
  resetInfoJXL();
  resetInfoRAW();
}

}  // namespace vm
