/*
 * Creates unnamed temporary files and owns their descriptor, which closes on destruction or
 * move-assignment. The file has no directory entry, so its storage lasts only while a descriptor
 * or mapping holds it. resize sets the length and reserves the blocks; writeAt and readAt loop
 * until every byte has moved.
 */
#include "image/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace vm {

std::filesystem::path TempFile::directory() {
  const char* dir = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /var/tmp.
  return dir && *dir ? std::filesystem::path(dir) : std::filesystem::path("/var/tmp");
}

std::optional<TempFile> TempFile::create(const std::string& prefix) {
  const std::filesystem::path dir = directory();
  // O_TMPFILE opens an unnamed file in the directory, readable and writable by the owner only.
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    // File systems without O_TMPFILE: a named file, unlinked at once.
    std::string pattern = (dir / (prefix + "XXXXXX")).string();
    // mkostemp rewrites the XXXXXX in place, hence the writable buffer.
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    ::unlink(pattern.c_str());
  }
  return TempFile(fd);
}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  // Without the self-move check the descriptor would be closed and then kept.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

TempFile::~TempFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool TempFile::resize(uint64_t bytes) {
  // Reserve the blocks now so that a full disk fails here rather than as a fault on first write.
  if (::ftruncate(fd_, off_t(bytes)) != 0) return false;
  int err = bytes ? ::posix_fallocate(fd_, 0, off_t(bytes)) : 0;
  // When preallocation is unsupported the file still has its length from ftruncate, only without
  // reserved blocks.
  return err == 0 || err == EOPNOTSUPP || err == EINVAL;
}

bool TempFile::writeAt(uint64_t offset, const void* data, size_t bytes) {
  auto p = static_cast<const char*>(data);
  while (bytes > 0) {
    ssize_t n = ::pwrite(fd_, p, bytes, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte transfer fails the call instead of looping forever, e.g. a read past end of
    // file.
    if (n <= 0) return false;
    p += n;
    offset += uint64_t(n);
    bytes -= size_t(n);
  }
  return true;
}

bool TempFile::readAt(uint64_t offset, void* data, size_t bytes) const {
  auto p = static_cast<char*>(data);
  while (bytes > 0) {
    ssize_t n = ::pread(fd_, p, bytes, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    offset += uint64_t(n);
    bytes -= size_t(n);
  }
  return true;
}

}  // namespace vm
