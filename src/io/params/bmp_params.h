// Parameters of the BMP, ICO and CUR codec (ICO_ and CUR_ groups too).
#pragma once

#include <array>

#include "image/pixel_format.h"

namespace vm {

// The info-header variant of a bitmap file.
enum TIOBMPVersion { ioBMP_BM, ioBMP_BM3, ioBMP_BMOS2V1, ioBMP_BMOS2V2, ioBMP_V4, ioBMP_V5 };
enum TIOBMPCompression { ioBMP_UNCOMPRESSED, ioBMP_RLE };

struct TIOICOSize {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const TIOICOSize&, const TIOICOSize&) = default;
};
// Sizes of the first 16 images of an icon (read), or the sizes to write up to the first entry
// whose width is not positive.
using TIOICOSizes = std::array<TIOICOSize, 16>;
using TIOICOBitCount = std::array<int, 16>;

struct BMPParamGroup {
  // Read: the header variant found; save: the header written.
  TIOBMPVersion BMP_Version = ioBMP_BM3;
  // Read: whether the pixels were RLE4/RLE8; save: RLE at 4 and 8 bits.
  TIOBMPCompression BMP_Compression = ioBMP_UNCOMPRESSED;
  // Read: the alpha of 32-bit images becomes the alpha channel; save: 32-bit with alpha.
  bool BMP_HandleTransparency = false;

  int ICO_ImageIndex = 0;
  TRGB ICO_Background{255, 255, 255};  // colour of transparent pixels of palette icons
  TIOICOSizes ICO_Sizes{};
  TIOICOBitCount ICO_BitCount{8};

  int CUR_ImageIndex = 0;
  int CUR_XHotSpot = 0;
  int CUR_YHotSpot = 0;
  TRGB CUR_Background{255, 255, 255};

  void defaultsBMP() { *this = BMPParamGroup{}; }
  void resetInfoBMP() {}
};

}  // namespace vm
