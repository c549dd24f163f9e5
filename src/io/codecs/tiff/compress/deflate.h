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

class DeflateRows {
 public:
  // level: the zlib level, -1 for the library's default.
  explicit DeflateRows(int level);
  ~DeflateRows();
  DeflateRows(const DeflateRows&) = delete;
  DeflateRows& operator=(const DeflateRows&) = delete;

  void write(std::span<const uint8_t> row);
  std::vector<uint8_t> finish();

 private:
  void run(int flush);

  z_stream z_{};
  std::vector<uint8_t> out_;
};

}  // namespace vm
