// TIFFPageInfo: what one page's directory says about its pixels (geometry, samples, colour,
// compression, where the strips or tiles lie), read from the directory with the defaults the
// format gives absent tags, and checked before anything is allocated from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "image/pixel_format.h"
#include "io/codecs/tiff/tiff_directory.h"

namespace vm {

namespace tiff_photometric {
inline constexpr int WhiteIsZero = 0;
inline constexpr int BlackIsZero = 1;
inline constexpr int RGB = 2;
inline constexpr int Palette = 3;
inline constexpr int TransparencyMask = 4;
inline constexpr int CMYK = 5;
inline constexpr int YCbCr = 6;
inline constexpr int CIELab = 8;
}  // namespace tiff_photometric

struct TIFFPageInfo {
  int64_t width = 0, height = 0;
  int samplesPerPixel = 1;
  int bitsPerSample = 1;
  bool unequalBits = false;  // BitsPerSample values that differ
  int sampleFormat = 1;      // 1 unsigned, 2 signed, 3 floating point
  int photometric = tiff_photometric::RGB;
  int planar = 1;  // 1 chunky, 2 separate planes
  int orientation = 1;
  int compression = 1;
  int predictor = 1;
  int fillOrder = 1;
  uint32_t t4Options = 0, t6Options = 0;
  int64_t rowsPerStrip = 0;  // capped at the height

  bool tiled = false;
  int64_t tileWidth = -1, tileLength = -1;
  std::vector<int64_t> offsets, byteCounts;  // strips, or tiles
  bool hasByteCounts = false;

  std::array<TRGB, 256> colorMap{};  // entries the file does not give stay black
  int colorMapCount = 0;

  int extraSamples = 0;  // the first ExtraSamples value
  std::vector<int> extraSampleTypes;
  int ycbcrSubsamplingH = 2, ycbcrSubsamplingV = 2;
  std::string software;
  bool littleEndian = true;

  // Old-style JPEG (compression 6) and the tables of JPEG strips (7).
  std::vector<uint8_t> jpegTables;
  int jpegProc = -1;
  int64_t jpegInterchangeFormat = -1, jpegInterchangeFormatLength = -1;

  // Samples that carry colour (1 grey or palette, 3 RGB, YCbCr and CIELab, 4 CMYK).
  int colorSamples() const;
  // The planes a chunk row is split into: the samples for separate planes, else 1.
  int planes() const { return planar == 2 ? samplesPerPixel : 1; }
};

TIFFPageInfo readPageInfo(const TIETIFFIFDReader& ifd);

}  // namespace vm
