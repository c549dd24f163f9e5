// libjpeg's data source and destination over the engine's streams.
//
// The source reads 64 KB blocks. When the stream runs dry it hands the library an end-of-image
// marker with a warning, so a truncated file ends the way the library handles any early end
// (the missing rows decode flat grey) instead of failing. The destination writes a 64 KB
// buffer whenever it fills and the rest at the end; a short write is remembered, not raised,
// since the callbacks run inside library frames.
#pragma once

#include <cstdint>
#include <vector>

#include "io/codecs/jpeg/jpeg_guard.h"
#include "io/stream.h"

namespace vm {

class JpegSource : public jpeg_source_mgr {
 public:
  // Reads from the stream's position to its end.
  explicit JpegSource(TIEStream& stream);
  void attach(j_decompress_ptr cinfo) { cinfo->src = this; }
  // The stream gave no byte at all.
  bool emptyAtStart() const { return emptyAtStart_; }

 private:
  static boolean fill(j_decompress_ptr cinfo) noexcept;
  static void skip(j_decompress_ptr cinfo, long count) noexcept;
  size_t readBlock() noexcept;

  TIEStream& stream_;
  bool startOfFile_ = true;
  bool emptyAtStart_ = false;
  std::vector<JOCTET> buffer_;
};

class JpegDestination : public jpeg_destination_mgr {
 public:
  explicit JpegDestination(TIEStream& stream);
  void attach(j_compress_ptr cinfo) { cinfo->dest = this; }
  bool failed() const { return failed_; }

 private:
  static boolean flushFull(j_compress_ptr cinfo) noexcept;
  static void flushRest(j_compress_ptr cinfo) noexcept;
  void write(size_t count) noexcept;

  TIEStream& stream_;
  bool failed_ = false;
  std::vector<JOCTET> buffer_;
};

}  // namespace vm
