#include "io/codecs/tiff/compress/deflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <limits>

namespace vm {

namespace {

// One decompressor per thread, kept: strips are many and small as often as few and large.
libdeflate_decompressor* decompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> d(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  return d.get();
}

}  // namespace

InflateRows::InflateRows(std::span<const uint8_t> data, size_t stripBytes) {
  if (libdeflate_decompressor* d = decompressor(); d && stripBytes > 0) {
    whole_.reset(new (std::nothrow) uint8_t[stripBytes]);
    size_t produced = 0;
    if (whole_ &&
        libdeflate_zlib_decompress(d, data.data(), data.size(), whole_.get(), stripBytes, &produced) == LIBDEFLATE_SUCCESS) {
      wholeBytes_ = produced;
      return;
    }
    whole_.reset();
  }
  z_.next_in = const_cast<Bytef*>(data.data());
  // zlib counts input in 32 bits; a strip larger than that is read as far as it goes.
  z_.avail_in = uInt(std::min<size_t>(data.size(), std::numeric_limits<uInt>::max()));
  open_ = inflateInit(&z_) == Z_OK;
}

InflateRows::~InflateRows() {
  if (open_) inflateEnd(&z_);
}

void InflateRows::read(std::span<uint8_t> row) {
  if (!whole_) return streamRow(row);
  const size_t n = std::min(row.size(), wholeBytes_ - served_);
  std::memcpy(row.data(), whole_.get() + served_, n);
  std::memset(row.data() + n, 0, row.size() - n);
  served_ += n;
}

void InflateRows::streamRow(std::span<uint8_t> row) {
  size_t filled = 0;
  while (open_ && filled < row.size()) {
    z_.next_out = row.data() + filled;
    z_.avail_out = uInt(row.size() - filled);
    const int status = inflate(&z_, Z_NO_FLUSH);
    filled = row.size() - z_.avail_out;
    // The end of the stream, a dictionary request, a data or memory error, or input that ran
    // out: nothing more will come.
    if (status != Z_OK) {
      inflateEnd(&z_);
      open_ = false;
    }
  }
  std::memset(row.data() + filled, 0, row.size() - filled);
}

DeflateRows::DeflateRows(int level) : level_(level < 0 ? kZlibDefaultLevel : std::min(level, 12)) {}

void DeflateRows::write(std::span<const uint8_t> row) { rows_.insert(rows_.end(), row.begin(), row.end()); }

std::vector<uint8_t> DeflateRows::finish() {
  const std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
      libdeflate_alloc_compressor(level_), libdeflate_free_compressor);
  if (!compressor) throw std::bad_alloc();
  std::vector<uint8_t> out(libdeflate_zlib_compress_bound(compressor.get(), rows_.size()));
  out.resize(libdeflate_zlib_compress(compressor.get(), rows_.data(), rows_.size(), out.data(), out.size()));
  rows_.clear();
  return out;
}

}  // namespace vm
