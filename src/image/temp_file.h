// Anonymous temporary files for large bitmaps and undo states. The file has no name from the
// start (O_TMPFILE) or loses it right after creation, so nothing is left behind after a crash.
// It lives in $TMPDIR, else /var/tmp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace vm {

class TempFile {
 public:
  // Creates an empty anonymous file; `prefix` names it for the moment it exists on systems
  // without O_TMPFILE. Returns nothing when no file can be created.
  static std::optional<TempFile> create(const std::string& prefix);
  static std::filesystem::path directory();

  TempFile(TempFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  int fd() const { return fd_; }
  bool resize(uint64_t bytes);
  bool writeAt(uint64_t offset, const void* data, size_t bytes);
  bool readAt(uint64_t offset, void* data, size_t bytes) const;

 private:
  explicit TempFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace vm
