/*
 * Builds a TIFFPageInfo from one directory. Each field is read through the directory reader, which
 * supplies the format's default when a tag is absent; fields the struct holds as int are clamped
 * into int range, and a few values are normalised. Which strip or tile arrays are read depends on
 * whether the page is tiled and has TileOffsets. The colour map is read last because its size
 * depends on bitsPerSample.
 */
#include "io/codecs/tiff/tiff_page.h"

#include <algorithm>
#include <cstdint>

namespace vm {
namespace {

using namespace tiff_tag;

constexpr uint64_t kMaxSampleValues = 64;

// The colour map: 3 x n SHORTs, all red values, then green, then blue. A short map gives as
// many entries as it holds; the rest stay black.
void readColorMap(const TIETIFFIFDReader& ifd, TIFFPageInfo& page) {
  // Clamping the depth to 1..8 asks for at most 3 x 256 values, so n stays within the 256 entries
  // of colorMap. A 4-bit page asks for 48 values, 16 per channel.
  const int bits = std::clamp(page.bitsPerSample, 1, 8);
  const std::vector<int64_t> values = ifd.ReadArrayIntegers(ColorMap, 3u << bits);
  const size_t n = values.size() / 3;
  if (n == 0) return;
  // If any value is above 255, the map is taken as 16-bit and each value contributes its high byte
  // (0xFF00 gives 255). Otherwise the values are used as they are.
  const bool wide = std::any_of(values.begin(), values.end(), [](int64_t v) { return v > 255; });
  const auto channel = [&](size_t i) { return uint8_t(wide ? (values[i] >> 8) & 0xFF : values[i]); };
  // TRGB is filled blue first: blue comes from the last third of the array (2n + i), green from
  // the middle and red from the first third.
  for (size_t i = 0; i < n; ++i) page.colorMap[i] = TRGB{channel(2 * n + i), channel(n + i), channel(i)};
  page.colorMapCount = int(n);
}

// Negative values become -1 and huge ones INT32_MAX, so a large tag value cannot wrap into a small
// plausible int.
int clampToInt(int64_t v) { return int(std::clamp<int64_t>(v, -1, INT32_MAX)); }

}  // namespace

int TIFFPageInfo::colorSamples() const {
  switch (photometric) {
    case tiff_photometric::RGB:
    case tiff_photometric::YCbCr:
    case tiff_photometric::CIELab: return 3;
    case tiff_photometric::CMYK: return 4;
    default: return 1;
  }
}

TIFFPageInfo readPageInfo(const TIETIFFIFDReader& ifd) {
  TIFFPageInfo page;
  page.littleEndian = ifd.LittleEndian();
  page.tileWidth = ifd.ReadInteger(TileWidth, 0, -1);
  page.tileLength = ifd.ReadInteger(TileLength, 0, -1);
  // A missing tile tag reads as -1, so a page is tiled only if both tile sizes are positive.
  page.tiled = page.tileWidth > 0 && page.tileLength > 0;
  page.width = ifd.ReadInteger(ImageWidth, 0, 0);
  page.height = ifd.ReadInteger(ImageLength, 0, 0);
  page.samplesPerPixel = clampToInt(ifd.ReadInteger(SamplesPerPixel, 0, 1));
  const std::vector<int64_t> bits = ifd.ReadArrayIntegers(BitsPerSample, kMaxSampleValues);
  // Only the first BitsPerSample value is kept as the depth. unequalBits marks pages such as 5,6,5
  // whose samples differ.
  page.bitsPerSample = bits.empty() ? 1 : clampToInt(bits[0]);
  page.unequalBits = std::any_of(bits.begin(), bits.end(), [&](int64_t b) { return b != bits[0]; });
  const int64_t rows = ifd.ReadInteger(RowsPerStrip, 0, page.height);
  // A missing, non-positive or oversized RowsPerStrip means one strip for the whole page. For
  // example, height 100 with RowsPerStrip 4294967295 gives 100.
  page.rowsPerStrip = rows <= 0 || rows > page.height ? page.height : rows;
  page.sampleFormat = clampToInt(ifd.ReadInteger(SampleFormat, 0, 1));
  page.photometric = clampToInt(ifd.ReadInteger(PhotometricInterpretation, 0, tiff_photometric::RGB));
  page.planar = clampToInt(ifd.ReadInteger(PlanarConfiguration, 0, 1));
  page.orientation = clampToInt(ifd.ReadInteger(Orientation, 0, 1));
  page.compression = clampToInt(ifd.ReadInteger(Compression, 0, 1));
  page.predictor = clampToInt(ifd.ReadInteger(Predictor, 0, 1));
  page.t4Options = uint32_t(ifd.ReadInteger(T4Options, 0, 0));
  page.t6Options = uint32_t(ifd.ReadInteger(T6Options, 0, 0));
  const int64_t fillOrder = ifd.ReadInteger(FillOrder, 0, 1);
  // Any FillOrder other than 2 is treated as 1.
  page.fillOrder = fillOrder == 2 ? 2 : 1;
  page.software = ifd.ReadString(Software, true);
  page.jpegProc = clampToInt(ifd.ReadInteger(JPEGProc, 0, -1));
  page.jpegInterchangeFormat = ifd.ReadInteger(JPEGInterchangeFormat, 0, -1);
  page.jpegInterchangeFormatLength = ifd.ReadInteger(JPEGInterchangeFormatLength, 0, -1);
  for (int64_t v : ifd.ReadArrayIntegers(ExtraSamples, kMaxSampleValues)) page.extraSampleTypes.push_back(clampToInt(v));
  page.extraSamples = page.extraSampleTypes.empty() ? 0 : page.extraSampleTypes[0];
  // The two YCbCrSubSampling values are read by index, horizontal first, and each defaults to 2.
  page.ycbcrSubsamplingH = clampToInt(ifd.ReadInteger(YCbCrSubSampling, 0, 2));
  page.ycbcrSubsamplingV = clampToInt(ifd.ReadInteger(YCbCrSubSampling, 1, 2));
  page.jpegTables = ifd.ReadRawData(JPEGTables);

  // Tiled pages may keep their tiles in the strip arrays.
  const bool tileArrays = page.tiled && ifd.HasTag(TileOffsets);
  // A tiled page without TileOffsets has its tiles read from the strip tags.
  const uint16_t offsetsTag = tileArrays ? TileOffsets : StripOffsets;
  const uint16_t countsTag = tileArrays ? TileByteCounts : StripByteCounts;
  constexpr uint64_t kAll = ~uint64_t(0);
  page.offsets = ifd.ReadArrayIntegers(offsetsTag, kAll);
  page.hasByteCounts = ifd.HasTag(countsTag);
  // Byte counts are capped at the number of offsets, so there may be fewer but never more.
  // hasByteCounts tells an absent tag apart from an empty array.
  page.byteCounts = ifd.ReadArrayIntegers(countsTag, page.offsets.size());
  readColorMap(ifd, page);
  return page;
}

}  // namespace vm
