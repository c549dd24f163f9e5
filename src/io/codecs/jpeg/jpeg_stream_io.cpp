/*
 * Implements the libjpeg source and destination callbacks declared alongside. Each object stores
 * static functions in its inherited manager fields. Those functions find the object again by
 * casting cinfo->src or cinfo->dest back, so attach must set that pointer before the library calls
 * them. Each fill reads one block into the single buffer, and each flush empties it through write.
 */
#include "io/codecs/jpeg/jpeg_stream_io.h"

#include <jerror.h>

#include <algorithm>

namespace vm {
namespace {

constexpr size_t kBlockSize = 65536;

}  // namespace

JpegSource::JpegSource(TIEStream& stream) : jpeg_source_mgr{}, stream_(stream), buffer_(kBlockSize) {
  init_source = [](j_decompress_ptr) {};
  fill_input_buffer = fill;
  skip_input_data = skip;
  resync_to_restart = jpeg_resync_to_restart;
  term_source = [](j_decompress_ptr) {};
  // An empty buffer makes the library's first read call fill.
  next_input_byte = nullptr;
  bytes_in_buffer = 0;
}

size_t JpegSource::readBlock() noexcept {
  try {
    return stream_.Read(buffer_.data(), buffer_.size());
  } catch (...) {
    return 0;  // a stream that fails counts as ended
  }
}

boolean JpegSource::fill(j_decompress_ptr cinfo) noexcept {
  auto* self = static_cast<JpegSource*>(cinfo->src);
  size_t got = self->readBlock();
  if (got == 0) {
    // Set only when the very first fill gets nothing, so a stream that ends later is not reported
    // as empty.
    if (self->startOfFile_) self->emptyAtStart_ = true;
    WARNMS(cinfo, JWRN_JPEG_EOF);
    // The buffer holds kBlockSize bytes, so both marker bytes fit.
    self->buffer_[0] = 0xFF;
    self->buffer_[1] = JPEG_EOI;
    got = 2;
  }
  self->startOfFile_ = false;
  self->next_input_byte = self->buffer_.data();
  self->bytes_in_buffer = got;
  return TRUE;
}

void JpegSource::skip(j_decompress_ptr cinfo, long count) noexcept {
  auto* self = static_cast<JpegSource*>(cinfo->src);
  if (count <= 0) return;
  // A skip inside the buffered bytes only moves the read pointer.
  if (size_t(count) <= self->bytes_in_buffer) {
    self->next_input_byte += count;
    self->bytes_in_buffer -= size_t(count);
    return;
  }
  // Past the buffer: move the stream on; a target beyond the data ends it on the next fill.
  const int64_t beyond = count - int64_t(self->bytes_in_buffer);
  // Dropping the buffered bytes makes the next fill read from the new stream position.
  self->bytes_in_buffer = 0;
  try {
    // The target is clamped to the stream's end. For example, at position 100 with 50 bytes to
    // skip in a 120-byte stream, it seeks to 120. The next read then returns 0, and fill hands
    // over the end-of-image marker. A failed seek is ignored in the same way.
    self->stream_.Seek(std::min(self->stream_.Position() + beyond, self->stream_.Size()));
  } catch (...) {
  }
}

JpegDestination::JpegDestination(TIEStream& stream) : jpeg_destination_mgr{}, stream_(stream), buffer_(kBlockSize) {
  init_destination = [](j_compress_ptr cinfo) {
    auto* self = static_cast<JpegDestination*>(cinfo->dest);
    self->next_output_byte = self->buffer_.data();
    self->free_in_buffer = self->buffer_.size();
  };
  empty_output_buffer = flushFull;
  term_destination = flushRest;
}

void JpegDestination::write(size_t count) noexcept {
  try {
    if (!failed_ && !stream_.WriteAll(buffer_.data(), count)) failed_ = true;
  } catch (...) {
    failed_ = true;
  }
  // The pointers are reset even after a failed write, so the library keeps encoding into the
  // buffer and the bytes are dropped.
  next_output_byte = buffer_.data();
  free_in_buffer = buffer_.size();
}

boolean JpegDestination::flushFull(j_compress_ptr cinfo) noexcept {
  auto* self = static_cast<JpegDestination*>(cinfo->dest);
  // The library calls this only once the buffer is full, so the whole buffer is written.
  self->write(self->buffer_.size());
  return TRUE;
}

void JpegDestination::flushRest(j_compress_ptr cinfo) noexcept {
  auto* self = static_cast<JpegDestination*>(cinfo->dest);
  // Only the used part is written: size minus what is still free.
  self->write(self->buffer_.size() - self->free_in_buffer);
}

}  // namespace vm
