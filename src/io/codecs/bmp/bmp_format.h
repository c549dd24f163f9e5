// Windows bitmaps (BMP), icons (ICO) and cursors (CUR): the header records and helpers that
// the readers and writers of the three formats share, and their entry points.
//
// All numbers are little-endian. A bitmap is a 14-byte file header ("BM", file size, pixel
// offset), an info header whose size selects its variant (12: OS/2 1.x, 40: Windows 3, 64:
// OS/2 2.x, 108/124: versions 4 and 5), optional bit-field masks, a palette of b, g, r(, 0)
// entries and rows padded to 4 bytes, stored bottom row first unless the height is negative.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "io/codec.h"
#include "io/stream_reader.h"

namespace vm {

enum BmpCompression : uint32_t { kBmpRgb = 0, kBmpRle8 = 1, kBmpRle4 = 2, kBmpBitFields = 3 };

inline constexpr uint16_t kBmpMagic = 0x4D42;  // "BM"
inline constexpr int kBmpFileHeaderSize = 14;

// The info header as the readers use it, whatever its variant.
struct BmpInfo {
  uint32_t headerSize = 0;
  TIOBMPVersion version = ioBMP_BM3;
  int64_t width = 0;
  int64_t height = 0;  // the stored height; negative for top-down rows
  int bitCount = 0;
  uint32_t compression = kBmpRgb;
  uint32_t imageSize = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t coloursUsed = 0;
  std::array<uint32_t, 4> masks{};  // red, green, blue, alpha
  bool headerHasMasks = false;      // the masks above came with the header

  int64_t absHeight() const { return height < 0 ? -height : height; }
  bool topDown() const { return height < 0; }
};

// The 40-byte layout (size, width, height, planes, bit count, compression, image size,
// resolution, colours used, colours important), also the start of the larger variants.
BmpInfo parseInfoHeader40(const uint8_t* bytes);

// Reads an info header at the stream's position, its variant chosen by its size; the stream is
// left after the header. False for a size that no variant has room in.
bool readBmpInfoHeader(StreamReader& in, BmpInfo& info);

// Resolution: dpi = Round(pixels per metre / 100 x 2.54), pixels per metre = Round(dpi / 2.54
// x 100), ties to even.
int dpiFromPelsPerMeter(int32_t pelsPerMeter);
int32_t pelsPerMeterFromDpi(int dpi);

// Rows of `width` pixels of `bitCount` bits take this many bytes, padded to 4.
inline int64_t bmpRowBytes(int64_t width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }

// Where the bitmap reader's data comes from: the icon reader hands over a "BM" stream with its
// whole size as the data length; a resource has no file header.
struct BmpSource {
  int64_t dataLength = -1;  // -1: the file header's file size
  bool hasFileHeader = true;
};
void readBmp(TIEStream& stream, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress, bool preview,
             const BmpSource& source);

// A device-independent bitmap held in memory, as metafile records carry one: the info header
// with its masks and palette, and the pixel rows, which may lie apart. Read as the bitmap
// reader reads a file (alpha ignored); false with the reason in `why` when it cannot be.
bool readDib(std::span<const uint8_t> header, std::span<const uint8_t> bits, TIEBitmap& bitmap, std::string& why);
// Where the rows of a packed DIB (header, masks, palette and rows in one block) start; 0 when
// the header cannot be read or the block ends before the rows.
size_t packedDibRowsOffset(std::span<const uint8_t> packed);

void BMPReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview);
void BMPWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress);
// The BMP writer takes ie1g, ie8p, ie8g and ie24RGB as they are.
bool BMPWritesPixelFormat(TIEPixelFormat format, bool toFile);

void ICOReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview);
void CURReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview);
void ICOWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress);

}  // namespace vm
