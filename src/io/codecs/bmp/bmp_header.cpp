// Info headers of every variant, and the resolution conversion.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "io/codecs/bmp/bmp_format.h"
#include "io/codecs/common/little_endian.h"

namespace vm {
namespace {

TIOBMPVersion versionOfSize(uint32_t size) {
  switch (size) {
    case 12: return ioBMP_BMOS2V1;
    case 40: return ioBMP_BM3;
    case 64: return ioBMP_BMOS2V2;
    case 108: return ioBMP_V4;
    case 124: return ioBMP_V5;
    default: return ioBMP_BM;
  }
}

}  // namespace

BmpInfo parseInfoHeader40(const uint8_t* bytes) {
  BmpInfo info;
  info.headerSize = loadLE32(bytes);
  info.width = int32_t(loadLE32(bytes + 4));
  info.height = int32_t(loadLE32(bytes + 8));
  info.bitCount = loadLE16(bytes + 14);
  info.compression = loadLE32(bytes + 16);
  info.imageSize = loadLE32(bytes + 20);
  info.xPelsPerMeter = int32_t(loadLE32(bytes + 24));
  info.yPelsPerMeter = int32_t(loadLE32(bytes + 28));
  info.coloursUsed = loadLE32(bytes + 32);
  return info;
}

bool readBmpInfoHeader(StreamReader& in, BmpInfo& info) {
  const uint32_t size = in.u32le();
  if (!in.ok() || size < 12) return false;
  if (size == 12) {
    info = BmpInfo{};
    info.headerSize = size;
    info.version = ioBMP_BMOS2V1;
    info.width = in.u16le();
    info.height = in.u16le();
    in.u16le();  // planes
    info.bitCount = in.u16le();
    return in.ok();
  }
  // Versions 4 and 5 are read whole; any other header as far as the 64 bytes of the OS/2 2.x
  // layout, into a zeroed area so that a short header reads as zeros.
  uint8_t bytes[124] = {};
  const uint32_t kept = size == 108 || size == 124 ? size : std::min<uint32_t>(size, 64);
  std::memcpy(bytes, &size, 4);
  if (!in.read(bytes + 4, kept - 4) || !in.skip(int64_t(size) - kept)) return false;
  info = parseInfoHeader40(bytes);
  info.version = versionOfSize(size);
  // The masks that versions 4 and 5 carry sit at the same place in the 52- and 56-byte
  // variants; the 64-byte OS/2 header has other fields there.
  if (size == 52 || size == 56 || size == 108 || size == 124) {
    for (int i = 0; i < 4; ++i) info.masks[size_t(i)] = loadLE32(bytes + 40 + 4 * i);
    info.headerHasMasks = true;
  }
  return true;
}

int dpiFromPelsPerMeter(int32_t pelsPerMeter) { return int(std::nearbyint(double(pelsPerMeter) / 100.0 * 2.54)); }

int32_t pelsPerMeterFromDpi(int dpi) {
  const double ppm = std::nearbyint(double(dpi) / 2.54 * 100.0);
  return int32_t(std::clamp(ppm, double(INT32_MIN), double(INT32_MAX)));
}

}  // namespace vm
