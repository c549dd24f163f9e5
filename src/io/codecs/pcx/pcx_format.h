// PC Paintbrush (PCX): the 128-byte header shared by the reader and the writer, and the
// codec's entry points.
//
// A file is the header, then the scan lines top first, each line its planes one after the
// other, each plane line bytes-per-line bytes before encoding; 256-colour files end with the
// byte 12 and a palette of 256 r, g, b entries. The run-length encoding works on bytes: a byte
// of 192 or more is a count (its low 6 bits) for the byte that follows, any other byte stands
// for itself, and a run may go on from one plane line into the next.
#pragma once

#include <array>
#include <cstdint>

#include "io/codec.h"

namespace vm {

inline constexpr int kPcxHeaderSize = 128;
inline constexpr uint8_t kPcxManufacturer = 10;
inline constexpr int kPcxTrailingPaletteSize = 768;
inline constexpr uint8_t kPcxPaletteMarker = 12;

struct PcxHeader {
  uint8_t manufacturer = kPcxManufacturer;
  uint8_t version = 5;
  uint8_t encoding = 1;  // 0 none, 1 run-length
  uint8_t bitsPerPixel = 8;  // per plane
  uint16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  uint16_t hDpi = 0, vDpi = 0;
  std::array<TRGB, 16> palette{};
  uint8_t planes = 1;
  uint16_t bytesPerLine = 0;  // per plane
  uint16_t paletteInfo = 1;

  int64_t width() const { return int64_t(xMax) - xMin + 1; }
  int64_t height() const { return int64_t(yMax) - yMin + 1; }

  static PcxHeader parse(const uint8_t (&bytes)[kPcxHeaderSize]);
  void serialize(uint8_t (&bytes)[kPcxHeaderSize]) const;
};

void PCXReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview);
void PCXWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress);

}  // namespace vm
