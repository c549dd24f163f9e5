/*
 * Converts the 128-byte PCX header between raw bytes and PcxHeader, with 16-bit fields
 * little-endian. parse and serialize use the same offsets, so a round trip keeps every field. Byte
 * 64 and bytes 70 to 127 are zeroed on writing and ignored on reading.
 */
#include <cstring>

#include "io/codecs/common/little_endian.h"
#include "io/codecs/pcx/pcx_format.h"

namespace vm {
PcxHeader PcxHeader::parse(const uint8_t (&b)[kPcxHeaderSize]) {
  PcxHeader h;
  h.manufacturer = b[0];
  h.version = b[1];
  h.encoding = b[2];
  h.bitsPerPixel = b[3];
  h.xMin = loadLE16(b + 4);
  h.yMin = loadLE16(b + 6);
  h.xMax = loadLE16(b + 8);
  h.yMax = loadLE16(b + 10);
  h.hDpi = loadLE16(b + 12);
  h.vDpi = loadLE16(b + 14);
  // The file stores each entry red, green, blue, while TRGB takes blue first, hence the reversed
  // offsets.
  for (size_t i = 0; i < 16; ++i) h.palette[i] = TRGB{b[16 + 3 * i + 2], b[16 + 3 * i + 1], b[16 + 3 * i]};
  h.planes = b[65];
  h.bytesPerLine = loadLE16(b + 66);
  h.paletteInfo = loadLE16(b + 68);
  return h;
}

void PcxHeader::serialize(uint8_t (&b)[kPcxHeaderSize]) const {
  std::memset(b, 0, kPcxHeaderSize);
  b[0] = manufacturer;
  b[1] = version;
  b[2] = encoding;
  b[3] = bitsPerPixel;
  storeLE16(b + 4, xMin);
  storeLE16(b + 6, yMin);
  storeLE16(b + 8, xMax);
  storeLE16(b + 10, yMax);
  storeLE16(b + 12, hDpi);
  storeLE16(b + 14, vDpi);
  for (size_t i = 0; i < 16; ++i) {
    b[16 + 3 * i] = palette[i].r;
    b[16 + 3 * i + 1] = palette[i].g;
    b[16 + 3 * i + 2] = palette[i].b;
  }
  b[65] = planes;
  storeLE16(b + 66, bytesPerLine);
  storeLE16(b + 68, paletteInfo);
}

}  // namespace vm
