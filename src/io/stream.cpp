/*
 * Implements the file and memory streams. The file stream wraps stdio with a 1 MiB buffer, keeps
 * its own position and size instead of asking stdio, and remembers failed writes so that Flush and
 * Close report them. The memory stream either grows an owned vector or reads a caller's span and
 * refuses writes to a view.
 */
#include "io/stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "image/exception.h"

namespace vm {

int TIEStream::ReadByte() {
  uint8_t b;
  // The default reads one byte through Read; nothing read gives -1.
  return Read(&b, 1) == 1 ? b : -1;
}

// --- file ---------------------------------------------------------------------------------

TIEFileStream::TIEFileStream(const std::filesystem::path& path, Mode mode) {
  file_ = std::fopen(path.c_str(), mode == Mode::Read ? "rbe" : "w+be");
  if (!file_) {
    const int err = errno;
    std::error_code ec;
    auto full = std::filesystem::absolute(path, ec);
    const char* what = mode == Mode::Read ? "Cannot open file" : "Cannot create file";
    throw EIEException(std::string(what) + " \"" + (ec ? path : full).string() + "\". " + std::strerror(err));
  }
  useLargeBuffer();
  // Only a file opened for reading has a known size; a created one grows size_ as Write extends
  // it.
  if (mode == Mode::Read && std::fseek(file_, 0, SEEK_END) == 0) {
    size_ = std::ftell(file_);
    std::fseek(file_, 0, SEEK_SET);
  }
}

TIEFileStream::TIEFileStream(int descriptor) {
  // A failed fdopen closes the descriptor here, since the stream owns it either way.
  file_ = ::fdopen(descriptor, "w+b");
  if (!file_) {
    const int err = errno;
    ::close(descriptor);
    throw EIEException(std::string("Cannot create file. ") + std::strerror(err));
  }
  useLargeBuffer();
}

// stdio's own buffer is one file-system block; a larger one turns a photo's rows into a few
// dozen system calls instead of thousands.
void TIEFileStream::useLargeBuffer() {
  constexpr size_t kBufferSize = size_t(1) << 20;
  buffer_ = std::make_unique<char[]>(kBufferSize);
  // setvbuf must come before any I/O on the FILE, hence right after opening.
  std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
}

TIEFileStream::~TIEFileStream() {
  // The body runs before the members are destroyed, so the FILE is closed while buffer_ still
  // exists.
  if (file_) std::fclose(file_);
}

size_t TIEFileStream::Read(void* buffer, size_t n) {
  size_t count = std::fread(buffer, 1, n, file_);
  pos_ += int64_t(count);
  return count;
}

int TIEFileStream::ReadByte() {
  int c = std::getc(file_);
  if (c >= 0) ++pos_;
  return c;
}

size_t TIEFileStream::Write(const void* buffer, size_t n) {
  size_t written = std::fwrite(buffer, 1, n, file_);
  // The failure is sticky: later successful writes cannot hide it from Flush or Close.
  if (written != n) writeFailed_ = true;
  pos_ += int64_t(written);
  // size_ is the furthest byte written: 10 bytes, Seek(4), 2 bytes leave it at 10.
  size_ = std::max(size_, pos_);
  return written;
}

bool TIEFileStream::Seek(int64_t position) {
  if (position < 0 || std::fseek(file_, long(position), SEEK_SET) != 0) return false;
  pos_ = position;
  return true;
}

int64_t TIEFileStream::Position() const { return pos_; }

int64_t TIEFileStream::Size() const { return size_; }

bool TIEFileStream::Flush() {
  if (std::fflush(file_) != 0) writeFailed_ = true;
  // EINVAL means the descriptor cannot be synced at all, which is not treated as a write failure.
  if (::fsync(fileno(file_)) != 0 && errno != EINVAL) writeFailed_ = true;
  return !writeFailed_;
}

bool TIEFileStream::Close() {
  bool ok = !writeFailed_;
  // fclose writes out what is still buffered, so its failure counts too; clearing file_ keeps the
  // destructor from closing again.
  if (file_ && std::fclose(file_) != 0) ok = false;
  file_ = nullptr;
  return ok;
}

// --- memory -------------------------------------------------------------------------------

TIEMemoryStream TIEMemoryStream::View(std::span<const uint8_t> bytes) {
  TIEMemoryStream s;
  s.view_ = bytes;
  return s;
}

size_t TIEMemoryStream::Read(void* buffer, size_t n) {
  const size_t size = size_t(Size());
  // After a Seek past the end pos_ exceeds the size and the read returns 0.
  const size_t count = pos_ < size ? std::min(n, size - pos_) : 0;
  if (count) std::memcpy(buffer, bytes() + pos_, count);
  pos_ += count;
  return count;
}

int TIEMemoryStream::ReadByte() { return pos_ < size_t(Size()) ? bytes()[pos_++] : -1; }

size_t TIEMemoryStream::Write(const void* buffer, size_t n) {
  if (view_) return 0;
  // Writing past the end fills the gap with zeros: Seek(10) on an empty stream, then 2 bytes,
  // gives 12 bytes, the first 10 zero.
  if (pos_ + n > owned_.size()) owned_.resize(pos_ + n);
  std::memcpy(owned_.data() + pos_, buffer, n);
  pos_ += n;
  return n;
}

bool TIEMemoryStream::Seek(int64_t position) {
  if (position < 0) return false;
  // Any non-negative position is accepted, even beyond the end.
  pos_ = size_t(position);
  return true;
}

}  // namespace vm
