#include "io/safe_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "image/exception.h"

namespace vm {
namespace {

// The permissions a new file would get: 0666 less the process's umask.
mode_t newFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

SafeFileWriter::SafeFileWriter(const std::filesystem::path& target) : target_(target) {
  // Saving through a symbolic link replaces the file it points to, not the link.
  std::error_code linkError;
  if (std::filesystem::is_symlink(target, linkError)) target_ = std::filesystem::weakly_canonical(target, linkError);
  std::string pattern = target_.string() + ".XXXXXX";
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    std::error_code ec;
    auto full = std::filesystem::absolute(target, ec);
    throw EIEException("Cannot create file \"" + (ec ? target : full).string() + "\". " + std::strerror(err));
  }
  ::close(fd);
  temp_ = pattern;
  try {
    stream_ = std::make_unique<TIEFileStream>(temp_, TIEFileStream::Mode::Create);
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
    throw;
  }
}

SafeFileWriter::~SafeFileWriter() {
  if (committed_) return;
  stream_.reset();
  std::error_code ec;
  std::filesystem::remove(temp_, ec);
}

bool SafeFileWriter::Commit() {
  struct stat st;
  const mode_t mode = ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : newFileMode();
  bool ok = stream_->Flush() && stream_->Close() && ::chmod(temp_.c_str(), mode) == 0 &&
            ::rename(temp_.c_str(), target_.c_str()) == 0;
  if (ok) committed_ = true;
  return ok;
}

}  // namespace vm
