// Parameters of the TIFF container and its compressions. A page's EXIF tags (orientation,
// resolution, make, model, the EXIF and GPS directories) go to the EXIF_ fields, and its IPTC,
// XMP, ICC and annotation blocks to the metadata fields the JPEG codec shares.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "io/metadata/imaging_annot.h"
#include "io/params/jpeg_params.h"

namespace vm {

enum TIOTIFFCompression {
  ioTIFF_UNCOMPRESSED,
  ioTIFF_CCITT1D,
  ioTIFF_G3FAX1D,
  ioTIFF_G3FAX2D,
  ioTIFF_G4FAX,
  ioTIFF_LZW,
  ioTIFF_OLDJPEG,
  ioTIFF_JPEG,
  ioTIFF_PACKBITS,
  ioTIFF_ZIP,
  ioTIFF_DEFLATE,
  ioTIFF_UNKNOWN,
};

enum TIOTIFFPhotometInterpret {
  ioTIFF_WHITEISZERO,
  ioTIFF_BLACKISZERO,
  ioTIFF_RGB,
  ioTIFF_RGBPALETTE,
  ioTIFF_TRANSPMASK,
  ioTIFF_CMYK,
  ioTIFF_YCBCR,
  ioTIFF_CIELAB,
};

enum TIOByteOrder { ioBigEndian, ioLittleEndian };

class TIEStream;

// The replaceable LZW pair of TIFF strips. Both keep their state for one strip in Id, which is
// empty at the strip's first call.
//
// The decoder gets the strip's bytes as the file stores them (FillOrder 2: least significant
// bit first) and returns the next LineSize decoded bytes, valid until the next call, or
// nullptr when the data cannot be decoded. A call with an empty CompBuf ends the strip.
using TTIFFLZWDecompFunc =
    std::function<const uint8_t*(std::span<const uint8_t> CompBuf, int LineSize, std::shared_ptr<void>& Id, int FillOrder)>;
// The encoder gets the strip's rows one by one and writes the codes to outstream; a call with
// indata nullptr ends the strip (the last codes are written).
using TTIFFLZWCompFunc =
    std::function<void(const uint8_t* indata, int inputlen, TIEStream& outstream, std::shared_ptr<void>& id)>;

// The engine's LZW functions, used when a parameter record has none of its own.
TTIFFLZWDecompFunc& DefTIFF_LZWDECOMPFUNC();
TTIFFLZWCompFunc& DefTIFF_LZWCOMPFUNC();

struct TIFFParamGroup {
  // Reading options ---------------------------------------------------------------------------
  int TIFF_ImageIndex = 0;  // page to load (set together with ImageIndex)
  int TIFF_SubIndex = -1;   // 0 or more: load that entry of the page's SubIFDs instead
  int TIFF_GetTile = -1;    // 0 or more: load only that tile of a tiled page
  bool TIFF_EnableAdjustOrientation = false;

  // What was read, or what to write ---------------------------------------------------------
  int TIFF_ImageCount = 0;  // pages in the file (set together with ImageCount)
  TIOTIFFCompression TIFF_Compression = ioTIFF_UNCOMPRESSED;
  TIOTIFFPhotometInterpret TIFF_PhotometInterpret = ioTIFF_RGB;
  int TIFF_PlanarConf = 1;
  int TIFF_XPos = 0, TIFF_YPos = 0;
  std::string TIFF_DocumentName, TIFF_ImageDescription, TIFF_PageName;
  int TIFF_PageNumber = -1, TIFF_PageCount = -1;
  int TIFF_NewSubfileType = 0;
  int TIFF_FillOrder = 1;
  TIOByteOrder TIFF_ByteOrder = ioLittleEndian;
  bool TIFF_BigTIFF = false;
  int TIFF_StripCount = 0;      // strips to write, 0: about 512 KB each
  int TIFF_JPEGQuality = 80;    // quality of JPEG compression
  TIOJPEGColorspace TIFF_JPEGColorSpace = ioJPEG_YCbCr;
  int TIFF_ZIPCompression = 1;  // Deflate level: 0 fastest, 1 default, 2 best
  std::vector<uint8_t> TIFF_PhotoshopImageResources, TIFF_PhotoshopImageSourceData;
  TTIFFLZWDecompFunc TIFF_LZWDecompFunc;  // empty: the engine's default
  TTIFFLZWCompFunc TIFF_LZWCompFunc;
  TIEImagingAnnot ImagingAnnot;  // Wang annotations (tag 32932), kept as they are

  // The orientation read (1..8, the EXIF values); TIOParams::SetTIFF_Orientation also sets
  // EXIF_Orientation.
  int TIFF_Orientation() const { return fTIFF_Orientation; }

  void defaultsTIFF() { *this = TIFFParamGroup{}; }
  // Clears the page's metadata; the reading and writing options stay.
  void resetInfoTIFF() {
    TIFF_DocumentName.clear();
    TIFF_ImageDescription.clear();
    TIFF_PageName.clear();
    TIFF_PhotoshopImageResources.clear();
    TIFF_PhotoshopImageSourceData.clear();
    ImagingAnnot.Clear();
  }

 protected:
  int fTIFF_Orientation = 1;
};

}  // namespace vm
