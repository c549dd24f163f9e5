// Small GIF files built block by block for the tests, with the engine's LZW encoder (checked
// against giflib on its own) or with hand-made code bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/pixel_format.h"
#include "io/codecs/common/lzw.h"

namespace vm::test {

// Takes red, green, blue in that order and fills a TRGB, whose fields run blue first.
inline TRGB rgb(uint8_t r, uint8_t g, uint8_t b) { return TRGB{b, g, r}; }

class GifBuilder {
 public:
  // A header with a global table (none when `table` is empty; its size field then says
  // `emptyTableBits`).
  GifBuilder(int width, int height, const std::vector<TRGB>& table, int background = 0, int emptyTableBits = 1) {
    bytes_ = {'G', 'I', 'F', '8', '9', 'a'};
    u16(width);
    u16(height);
    // The packed byte holds the table flag (0x80), the colour resolution in bits 4 to 6 and the
    // size in bits 0 to 2; a table of 4 entries gives 2 bits and the byte 0x91.
    const int bits = table.empty() ? emptyTableBits : bitsFor(table.size());
    u8((table.empty() ? 0 : 0x80) | (bits - 1) << 4 | (bits - 1));
    u8(background);
    u8(0);
    // Writes 2^bits entries, padding past the given colours with black, so the table matches its
    // size field.
    colors(table, bits);
  }

  // Graphic control extension: the disposal goes in bits 2 to 4 and bit 0 marks a transparent
  // index. A negative index writes index 0 with the flag off.
  GifBuilder& control(int disposal, int delay, int transparentIndex = -1) {
    bytes_.insert(bytes_.end(), {0x21, 0xF9, 4});
    u8(disposal << 2 | (transparentIndex >= 0 ? 1 : 0));
    u16(delay);
    u8(transparentIndex >= 0 ? transparentIndex : 0);
    u8(0);
    return *this;
  }

  GifBuilder& comment(const std::vector<std::string>& subBlocks) {
    bytes_.insert(bytes_.end(), {0x21, 0xFE});
    for (const auto& s : subBlocks) {
      u8(int(s.size()));
      bytes_.insert(bytes_.end(), s.begin(), s.end());
    }
    u8(0);
    return *this;
  }

  struct Image {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices;  // display row order
    bool interlaced = false;
    std::vector<TRGB> localTable;
    int bits = 8;  // bits per index for the encoder
  };
  GifBuilder& image(const Image& im) {
    descriptor(im);
    GifLzwEncoder encoder(im.bits);
    // Hands the encoder one display row at a time, taken from the row-major indices.
    const auto row = [&](int y) {
      encoder.encode(std::span(im.indices).subspan(size_t(y) * im.width, size_t(im.width)));
    };
    if (im.interlaced) {
      // These are the four interlace passes: rows from 0 and from 4 step by 8, from 2 by 4, and
      // from 1 by 2. For 10 rows the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
      for (int start : {0, 4, 2, 1})
        for (int y = start; y < im.height; y += start == 0 ? 8 : start * 2) row(y);
    } else {
      for (int y = 0; y < im.height; ++y) row(y);
    }
    return imageData(GifLzwEncoder::minimumCodeSize(im.bits), encoder.finish());
  }
  // A descriptor followed by the given minimum code size and code bytes.
  GifBuilder& rawImage(const Image& im, int minCodeSize, const std::vector<uint8_t>& codes) {
    descriptor(im);
    return imageData(minCodeSize, codes);
  }

  // Returns a copy, so the builder can keep growing after a call.
  std::vector<uint8_t> bytes(bool trailer = true) const {
    auto out = bytes_;
    if (trailer) out.push_back(0x3B);
    return out;
  }

 private:
  // Returns the smallest bit count, at least 1, whose table holds the entries: 2 entries give 1, 4
  // give 2 and 5 give 3.
  static int bitsFor(size_t entries) {
    int bits = 1;
    while ((size_t(1) << bits) < entries) ++bits;
    return bits;
  }
  void u8(int v) { bytes_.push_back(uint8_t(v)); }
  void u16(int v) {
    // GIF fields are little-endian, so 300 is written 0x2C, 0x01.
    u8(v & 0xFF);
    u8(v >> 8);
  }
  void colors(const std::vector<TRGB>& table, int bits) {
    if (table.empty()) return;
    for (size_t i = 0; i < (size_t(1) << bits); ++i) {
      const TRGB c = i < table.size() ? table[i] : TRGB{0, 0, 0};
      bytes_.insert(bytes_.end(), {c.r, c.g, c.b});
    }
  }
  void descriptor(const Image& im) {
    u8(0x2C);
    u16(im.left);
    u16(im.top);
    u16(im.width);
    u16(im.height);
    const int bits = im.localTable.empty() ? 1 : bitsFor(im.localTable.size());
    // Bit 7 marks a local table, bit 6 interlacing, and bits 0 to 2 give the table size.
    u8((im.localTable.empty() ? 0 : 0x80 | (bits - 1)) | (im.interlaced ? 0x40 : 0));
    colors(im.localTable, bits);
  }
  GifBuilder& imageData(int minCodeSize, const std::vector<uint8_t>& codes) {
    u8(minCodeSize);
    // Code bytes go in sub-blocks of at most 255, each after its length, and a zero block ends the
    // data; 600 bytes give blocks of 255, 255 and 90.
    for (size_t at = 0; at < codes.size(); at += 255) {
      const size_t n = std::min<size_t>(255, codes.size() - at);
      u8(int(n));
      bytes_.insert(bytes_.end(), codes.begin() + long(at), codes.begin() + long(at + n));
    }
    u8(0);
    return *this;
  }

  std::vector<uint8_t> bytes_;
};

}  // namespace vm::test
