#include "io/codecs/tiff/compress/deflate.h"

#include <cstring>
#include <limits>

namespace vm {

InflateRows::InflateRows(std::span<const uint8_t> data) {
  z_.next_in = const_cast<Bytef*>(data.data());
  // zlib counts input in 32 bits; a strip larger than that is read as far as it goes.
  z_.avail_in = uInt(std::min<size_t>(data.size(), std::numeric_limits<uInt>::max()));
  open_ = inflateInit(&z_) == Z_OK;
}

InflateRows::~InflateRows() {
  if (open_) inflateEnd(&z_);
}

void InflateRows::read(std::span<uint8_t> row) {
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

DeflateRows::DeflateRows(int level) { deflateInit2(&z_, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY); }

DeflateRows::~DeflateRows() { deflateEnd(&z_); }

void DeflateRows::run(int flush) {
  uint8_t buffer[65536];
  do {
    z_.next_out = buffer;
    z_.avail_out = sizeof buffer;
    deflate(&z_, flush);
    out_.insert(out_.end(), buffer, buffer + (sizeof buffer - z_.avail_out));
  } while (z_.avail_out == 0 || (flush == Z_FINISH && z_.avail_in != 0));
}

void DeflateRows::write(std::span<const uint8_t> row) {
  z_.next_in = const_cast<Bytef*>(row.data());
  z_.avail_in = uInt(row.size());
  run(Z_NO_FLUSH);
}

std::vector<uint8_t> DeflateRows::finish() {
  z_.next_in = nullptr;
  z_.avail_in = 0;
  run(Z_FINISH);
  return std::move(out_);
}

}  // namespace vm
