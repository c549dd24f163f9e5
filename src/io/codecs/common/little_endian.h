// Little-endian numbers in byte buffers, for the header records of the formats that store
// them so (BMP, ICO, PCX, Targa).
#pragma once

#include <cstdint>

namespace vm {

inline uint16_t loadLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t loadLE32(const uint8_t* p) { return uint32_t(loadLE16(p)) | uint32_t(loadLE16(p + 2)) << 16; }
inline void storeLE16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void storeLE32(uint8_t* p, uint32_t v) {
  storeLE16(p, v);
  storeLE16(p + 2, v >> 16);
}

}  // namespace vm
