// Small Windows bitmaps, icons and cursors built byte by byte for the reader tests.
#pragma once

#include <cstdint>
#include <vector>

#include "image/pixel_format.h"

namespace vm::test {

class Bytes {
 public:
  Bytes& u8(uint32_t v) {
    data.push_back(uint8_t(v));
    return *this;
  }
  Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
  Bytes& append(const std::vector<uint8_t>& more) {
    data.insert(data.end(), more.begin(), more.end());
    return *this;
  }
  void put32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) data[at + size_t(i)] = uint8_t(v >> (8 * i));
  }
  std::vector<uint8_t> data;
};

struct BmpLayout {
  uint32_t headerSize = 40;
  int32_t width = 1;
  int32_t height = 1;
  uint16_t bits = 24;
  uint32_t compression = 0;
  int32_t pelsPerMeter = 0;
  int64_t coloursUsed = -1;  // -1: the palette's length
  std::vector<TRGB> palette{};  // written after the header (and masks)
  std::vector<uint32_t> masks{};  // inside a header of 52 bytes or more, else after it
  std::vector<uint8_t> pixels{};  // the pixel data as stored
  int64_t fileSize = -1;  // -1: the real size
};

// A 14-byte file header followed by the info header, masks, palette and pixels.
inline std::vector<uint8_t> bmpFile(const BmpLayout& s) {
  Bytes b;
  b.u16(0x4D42).u32(0).u32(0).u32(0);
  if (s.headerSize == 12) {
    b.u32(12).u16(uint32_t(s.width)).u16(uint32_t(s.height)).u16(1).u16(s.bits);
  } else {
    const size_t start = b.data.size();
    b.u32(s.headerSize).u32(uint32_t(s.width)).u32(uint32_t(s.height)).u16(1).u16(s.bits).u32(s.compression);
    b.u32(uint32_t(s.pixels.size())).u32(uint32_t(s.pelsPerMeter)).u32(uint32_t(s.pelsPerMeter)).u32(uint32_t(s.coloursUsed >= 0 ? s.coloursUsed : int64_t(s.palette.size()))).u32(0);
    const bool inHeader = s.headerSize >= 52;
    if (inHeader)
      for (uint32_t m : s.masks) b.u32(m);
    b.data.resize(start + s.headerSize, 0);
    if (!inHeader)
      for (uint32_t m : s.masks) b.u32(m);
  }
  for (const TRGB& c : s.palette) {
    b.u8(c.b).u8(c.g).u8(c.r);
    if (s.headerSize != 12) b.u8(0);
  }
  b.put32(10, uint32_t(b.data.size()));
  b.append(s.pixels);
  b.put32(2, s.fileSize >= 0 ? uint32_t(s.fileSize) : uint32_t(b.data.size()));
  return b.data;
}

// One image of an icon or cursor directory.
struct IconImageSpec {
  uint8_t width = 1, height = 1;  // directory bytes
  uint8_t colourCount = 0;
  uint16_t planes = 1, bitCount = 0;  // a cursor's hot spot
  std::vector<uint8_t> image{};  // info header, palette, colour rows, AND rows
};

// A directory (type 1 icon, 2 cursor) followed by the images.
inline std::vector<uint8_t> iconFile(uint16_t type, const std::vector<IconImageSpec>& images) {
  Bytes b;
  b.u16(0).u16(type).u16(uint32_t(images.size()));
  uint32_t offset = 6 + 16 * uint32_t(images.size());
  for (const auto& im : images) {
    b.u8(im.width).u8(im.height).u8(im.colourCount).u8(0).u16(im.planes).u16(im.bitCount);
    b.u32(uint32_t(im.image.size())).u32(offset);
    offset += uint32_t(im.image.size());
  }
  for (const auto& im : images) b.append(im.image);
  return b.data;
}

// The 40-byte info header of an icon image (its height counts both row sets).
inline Bytes iconInfoHeader(int32_t width, int32_t height, uint16_t bits) {
  Bytes b;
  b.u32(40).u32(uint32_t(width)).u32(uint32_t(height * 2)).u16(1).u16(bits).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  return b;
}

}  // namespace vm::test
