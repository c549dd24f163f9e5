// Deflate strips (compressions 8 and 32946): zlib streams, inflated into a buffer of the
// strip's own size (libdeflate, in one call) so that no strip can produce more than its rows
// and a decompression bomb stops at the page's size; and deflated in one stream per strip.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vm {

class InflateRows {
 public:
  // stripBytes: what the strip's rows hold; nothing beyond it is ever inflated.
  InflateRows(std::span<const uint8_t> data, size_t stripBytes);
  ~InflateRows();
  InflateRows(const InflateRows&) = delete;
  InflateRows& operator=(const InflateRows&) = delete;

  // Fills the row with the next inflated bytes. Once the stream ends or breaks (a truncated
  // strip, a data error), the rows decoded so far stay and the rest read as zeros.
  void read(std::span<uint8_t> row);

 private:
  void streamRow(std::span<uint8_t> row);

  // The whole strip, when it inflated in one go.
  std::unique_ptr<uint8_t[]> whole_;
  size_t wholeBytes_ = 0;
  size_t served_ = 0;
  // Otherwise (data that is damaged, cut short or too long) zlib, a row at a time, keeps
  // what comes before the damage.
  z_stream z_{};
  bool open_ = false;
};

// Deflates a strip's rows into one zlib stream (libdeflate, in one call at the end).
class DeflateRows {
 public:
  // level: 0..12 (zlib's levels and libdeflate's slower ones above 9), -1 for zlib's default.
  explicit DeflateRows(int level);

  void write(std::span<const uint8_t> row);
  std::vector<uint8_t> finish();

 private:
  static constexpr int kZlibDefaultLevel = 6;
  int level_;
  std::vector<uint8_t> rows_;
};

}  // namespace vm
