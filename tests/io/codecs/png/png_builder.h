// Small PNG files made byte by byte, for cases no tool writes: damaged data, unusual chunks,
// palettes shorter than their indices.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vm::test {

struct PngChunk {
  std::string type;
  std::vector<uint8_t> data;
};

inline void appendBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

inline std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& raw, int level = 6) {
  uLongf size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> out(size);
  compress2(out.data(), &size, raw.data(), uLong(raw.size()), level);
  out.resize(size);
  return out;
}

inline void appendChunk(std::vector<uint8_t>& out, const PngChunk& chunk) {
  appendBE32(out, uint32_t(chunk.data.size()));
  const size_t start = out.size();
  out.insert(out.end(), chunk.type.begin(), chunk.type.end());
  out.insert(out.end(), chunk.data.begin(), chunk.data.end());
  appendBE32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

inline PngChunk ihdr(uint32_t width, uint32_t height, int depth, int colourType, int interlace = 0) {
  PngChunk c{"IHDR", {}};
  appendBE32(c.data, width);
  appendBE32(c.data, height);
  c.data.insert(c.data.end(), {uint8_t(depth), uint8_t(colourType), 0, 0, uint8_t(interlace)});
  return c;
}

// Rows of packed samples, each given a "none" filter byte.
inline std::vector<uint8_t> unfiltered(const std::vector<std::vector<uint8_t>>& rows) {
  std::vector<uint8_t> raw;
  for (const auto& row : rows) {
    raw.push_back(0);
    raw.insert(raw.end(), row.begin(), row.end());
  }
  return raw;
}

// A whole file: signature, IHDR, the chunks before the image data, one IDAT holding
// `compressed`, the chunks after it and IEND.
inline std::vector<uint8_t> pngFile(const PngChunk& header, const std::vector<PngChunk>& before, const std::vector<uint8_t>& compressed,
                                    const std::vector<PngChunk>& after = {}) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  appendChunk(out, header);
  for (const auto& c : before) appendChunk(out, c);
  appendChunk(out, {"IDAT", compressed});
  for (const auto& c : after) appendChunk(out, c);
  appendChunk(out, {"IEND", {}});
  return out;
}

inline std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

}  // namespace vm::test
