// TIOParams: the description of the file last read or written (size, depth, resolution,
// pages) and the per-format groups, whose fields carry their format's prefix (PXM_, and so on).
// Readers fill it; writers take their options from it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "image/pixel_format.h"
#include "io/params/tiff_params.h"
#include "io/params/gif_params.h"
#include "io/params/jpeg_params.h"
#include "io/params/png_params.h"
#include "io/params/bmp_params.h"
#include "io/params/pcx_params.h"
#include "io/params/tga_params.h"
#include "io/params/pxm_params.h"
#include "io/params/webp_params.h"
#include "io/params/avif_params.h"
#include "io/params/jxl_params.h"
#include "io/params/raw_params.h"
#include "io/params/svg_params.h"

namespace vm {

// Engine-wide defaults copied into every parameter record by SetDefaultParams.
struct TIOParamDefaults {
  bool EnableAdjustOrientation = false;
  TIOJPEGDctMethod JPEG_DCTMethod = ioJPEG_ISLOW;
  int JPEG_Quality = 80;
  TIOJPEGScale JPEG_Scale = ioJPEG_FULLSIZE;
  bool RAW_AutoAdjustColors = false;
  bool RAW_HalfSize = false;
  bool RAW_GetEmbeddedJpeg = true;
  bool RAW_UseAutoWB = false;
  bool RAW_UseCameraWB = true;
};
TIOParamDefaults& IOParamDefaults();

class TIOParams : public TIEBitmapParams,
                  public TIFFParamGroup,
                  public GIFParamGroup,
                  public JPEGParamGroup,
                  public PNGParamGroup,
                  public BMPParamGroup,
                  public PCXParamGroup,
                  public TGAParamGroup,
                  public PXMParamGroup,
                  public WEBPParamGroup,
                  public AVIFParamGroup,
                  public JXLParamGroup,
                  public RAWParamGroup,
                  public SVGParamGroup {
 public:
  TIOParams() { SetDefaultParams(); }
  std::unique_ptr<TIEBitmapParams> CloneFor(void* owner) const override;

  void* AttachedTo = nullptr;
  std::map<std::string, std::string> Dict;
  int BitsPerSample = 8;
  std::filesystem::path FileName;
  int SamplesPerPixel = 3;
  int Width = 0;
  int Height = 0;
  int FileType = 0;
  bool GetThumbnail = false;
  bool GetMetaData = true;
  bool IsResource = false;
  bool EnableAdjustOrientation = false;
  int OriginalWidth = 0;
  int OriginalHeight = 0;
  std::vector<TRGB> ColorMap;
  bool NativePixelFormat = false;

  // Page or frame to read next; also sets the format groups' own indexes.
  int ImageIndex() const { return fImageIndex; }
  void SetImageIndex(int v);
  // Pages or frames in the file (0 = unknown); also sets the format groups' own counts.
  int ImageCount() const { return fImageCount; }
  void SetImageCount(int v);
  int ColorMapCount() const { return int(ColorMap.size()); }
  void SetTIFF_Orientation(int v) {
    fTIFF_Orientation = v;
    EXIF_Orientation = v;
  }

  int DpiX() const { return fDpiX; }
  int DpiY() const { return fDpiY; }
  void SetDpiX(int v);
  void SetDpiY(int v);
  int Dpi() const { return fDpiX; }
  void SetDpi(int v) {
    SetDpiX(v);
    SetDpiY(v);
  }

  // Everything back to its default (the resolution stays when the record belongs to a bitmap).
  void SetDefaultParams();
  // Clears the metadata of every group (comments, text keys, markers...), not the common fields.
  void ResetInfo();

 private:
  int fImageIndex = 0;
  int fImageCount = 0;
  int fDpiX = 300;
  int fDpiY = 300;
};

}  // namespace vm
