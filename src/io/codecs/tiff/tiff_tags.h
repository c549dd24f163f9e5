// TIFF vocabulary shared by the directory reader and writer, the page reader and writer and
// the EXIF fields: value types with their sizes, and the tag numbers the engine knows.
#pragma once

#include <cstdint>

namespace vm {

// These are the field-type numbers stored in each directory entry. Long8, SLong8 and IFD8 are the
// 8-byte types of BigTIFF, and 14 and 15 are not defined here.
enum TIFFDataType : uint16_t {
  tdtByte = 1,
  tdtAscii = 2,
  tdtShort = 3,
  tdtLong = 4,
  tdtRational = 5,  // two LONGs: numerator, denominator
  tdtSByte = 6,
  tdtUndefined = 7,
  tdtSShort = 8,
  tdtSLong = 9,
  // Two signed LONGs: the numerator and the denominator.
  tdtSRational = 10,
  tdtFloat = 11,
  tdtDouble = 12,
  // An offset to a further directory, stored in 4 bytes.
  tdtIFD = 13,
  tdtLong8 = 16,
  tdtSLong8 = 17,
  tdtIFD8 = 18,
};

// Bytes of one value of the type; 0 for a type number the format does not define.
constexpr int tiffTypeSize(unsigned type) {
  // Multiply by an entry's count to get its data size. Example: three Shorts take 3 × 2 = 6 bytes.
  switch (type) {
    case tdtByte:
    case tdtAscii:
    case tdtSByte:
    case tdtUndefined: return 1;
    case tdtShort:
    case tdtSShort: return 2;
    case tdtLong:
    case tdtSLong:
    case tdtFloat:
    case tdtIFD: return 4;
    case tdtRational:
    case tdtSRational:
    case tdtDouble:
    case tdtLong8:
    case tdtSLong8:
    case tdtIFD8: return 8;
    // Numbers 14, 15 and anything above 18 give 0, which lets a caller recognise an entry it
    // cannot size.
    default: return 0;
  }
}

namespace tiff_tag {

// Page directory
inline constexpr uint16_t NewSubfileType = 254;
inline constexpr uint16_t ImageWidth = 256;
inline constexpr uint16_t ImageLength = 257;
inline constexpr uint16_t BitsPerSample = 258;
inline constexpr uint16_t Compression = 259;
inline constexpr uint16_t PhotometricInterpretation = 262;
// Value 2 means the bits of each byte are reversed, which the strip reader undoes before decoding.
inline constexpr uint16_t FillOrder = 266;
inline constexpr uint16_t DocumentName = 269;
inline constexpr uint16_t ImageDescription = 270;
inline constexpr uint16_t Make = 271;
inline constexpr uint16_t Model = 272;
inline constexpr uint16_t StripOffsets = 273;
inline constexpr uint16_t Orientation = 274;
inline constexpr uint16_t SamplesPerPixel = 277;
inline constexpr uint16_t RowsPerStrip = 278;
inline constexpr uint16_t StripByteCounts = 279;
inline constexpr uint16_t XResolution = 282;
inline constexpr uint16_t YResolution = 283;
inline constexpr uint16_t PlanarConfiguration = 284;
inline constexpr uint16_t PageName = 285;
inline constexpr uint16_t XPosition = 286;
inline constexpr uint16_t YPosition = 287;
// Bit 0 selects 2-D Group 3 coding, as compressionOf reads it.
inline constexpr uint16_t T4Options = 292;
inline constexpr uint16_t T6Options = 293;
inline constexpr uint16_t ResolutionUnit = 296;
// Holds two values: the page number and the page count.
inline constexpr uint16_t PageNumber = 297;
inline constexpr uint16_t TransferFunction = 301;
inline constexpr uint16_t Software = 305;
inline constexpr uint16_t DateTime = 306;
inline constexpr uint16_t Artist = 315;
// Value 2 enables horizontal differencing, which the strip reader undoes only for LZW and Deflate
// data.
inline constexpr uint16_t Predictor = 317;
inline constexpr uint16_t WhitePoint = 318;
inline constexpr uint16_t PrimaryChromaticities = 319;
inline constexpr uint16_t ColorMap = 320;
inline constexpr uint16_t TileWidth = 322;
inline constexpr uint16_t TileLength = 323;
inline constexpr uint16_t TileOffsets = 324;
inline constexpr uint16_t TileByteCounts = 325;
inline constexpr uint16_t CleanFaxData = 327;
// The offsets of child directories of a page. selectSubIFD picks one of them by index.
inline constexpr uint16_t SubIFDs = 330;
inline constexpr uint16_t ExtraSamples = 338;
inline constexpr uint16_t SampleFormat = 339;
inline constexpr uint16_t JPEGTables = 347;
inline constexpr uint16_t JPEGProc = 512;
inline constexpr uint16_t JPEGInterchangeFormat = 513;
inline constexpr uint16_t JPEGInterchangeFormatLength = 514;
inline constexpr uint16_t JPEGRestartInterval = 515;
inline constexpr uint16_t JPEGLosslessPredictors = 517;
inline constexpr uint16_t JPEGPointTransforms = 518;
inline constexpr uint16_t JPEGQTables = 519;
inline constexpr uint16_t JPEGDCTables = 520;
inline constexpr uint16_t JPEGACTables = 521;
inline constexpr uint16_t YCbCrCoefficients = 529;
inline constexpr uint16_t YCbCrSubSampling = 530;
inline constexpr uint16_t YCbCrPositioning = 531;
inline constexpr uint16_t ReferenceBlackWhite = 532;
inline constexpr uint16_t XMP = 700;
inline constexpr uint16_t Rating = 18246;
inline constexpr uint16_t ImagingAnnotations = 32932;
inline constexpr uint16_t Copyright = 33432;
inline constexpr uint16_t IPTC = 33723;
inline constexpr uint16_t PhotoshopImageResources = 34377;
// ExifIFD and GPSIFD hold offsets of further directories rather than data.
inline constexpr uint16_t ExifIFD = 34665;
inline constexpr uint16_t ICCProfile = 34675;
inline constexpr uint16_t GPSIFD = 34853;
inline constexpr uint16_t PhotoshopImageSourceData = 37724;
inline constexpr uint16_t XPTitle = 40091;
inline constexpr uint16_t XPComment = 40092;
inline constexpr uint16_t XPAuthor = 40093;
inline constexpr uint16_t XPKeywords = 40094;
inline constexpr uint16_t XPSubject = 40095;
inline constexpr uint16_t VectorObjects = 40101;  // the engine's own annotations

// EXIF directory
inline constexpr uint16_t UserComment = 37510;
// This tag is found inside the EXIF directory and points to yet another directory.
inline constexpr uint16_t InteropIFD = 40965;

}  // namespace tiff_tag
}  // namespace vm
