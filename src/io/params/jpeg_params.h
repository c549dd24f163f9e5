// Parameters of the JPEG codec and the metadata it carries (EXIF_, IPTC_, XMP_ groups too;
// TIFF and PNG fill the same metadata fields).
#pragma once

#include <string>

#include "image/icc_profile.h"
#include "io/metadata/iptc_info.h"
#include "io/metadata/marker_list.h"
#include "io/metadata/vect_annot.h"
#include "io/params/exif_params.h"

namespace vm {

enum TIOJPEGColorspace { ioJPEG_RGB, ioJPEG_GRAYLEV, ioJPEG_YCbCr, ioJPEG_CMYK, ioJPEG_YCbCrK };
enum TIOJPEGDctMethod { ioJPEG_ISLOW, ioJPEG_IFAST, ioJPEG_FLOAT };
enum TIOJPEGCromaSubsampling { ioJPEG_MEDIUM, ioJPEG_HIGH, ioJPEG_NONE };
enum TIOJPEGScale { ioJPEG_AUTOCALC, ioJPEG_FULLSIZE, ioJPEG_HALF, ioJPEG_QUARTER, ioJPEG_EIGHTH };

struct JPEGParamGroup : EXIFParamGroup {
  TIOJPEGColorspace JPEG_ColorSpace = ioJPEG_YCbCr;  // of the file read / to write
  int JPEG_Quality = 80;                              // 1..100, for writing
  TIOJPEGDctMethod JPEG_DCTMethod = ioJPEG_ISLOW;
  TIOJPEGCromaSubsampling JPEG_CromaSubsampling = ioJPEG_HIGH;  // YCbCr files: 2x2, 2x1, 1x1
  bool JPEG_OptimalHuffman = false;
  int JPEG_Smooth = 0;            // 0..100
  bool JPEG_Progressive = false;  // read: the file has several scans
  TIOJPEGScale JPEG_Scale = ioJPEG_FULLSIZE;  // reduction while decoding
  int JPEG_Scale_Used = 1;                    // the denominator used: 1, 2, 4 or 8
  TIEMarkerList JPEG_MarkerList;              // the file's APPn and COM markers
  int JPEG_WarningTot = 0;   // library warnings of the last read
  int JPEG_WarningCode = 0;  // code of the last library message
  bool JPEG_EnableAdjustOrientation = false;
  bool JPEG_GetExifThumbnail = false;

  TIEIPTCInfoList IPTC_Info;
  std::string XMP_Info;
  TIEICC InputICCProfile;
  TIEVectAnnot VectAnnot;

  void defaultsJPEG();  // options from IOParamDefaults
  void resetInfoJPEG() {
    JPEG_MarkerList.Clear();
    JPEG_WarningTot = JPEG_WarningCode = 0;
    ResetEXIF();
    IPTC_Info.Clear();
    IPTC_Info.SetChanged(false);
    XMP_Info.clear();
    InputICCProfile.Clear();
    VectAnnot.Clear();
  }
};

}  // namespace vm
