/*
 * Writes a save into a temporary file beside the target and puts it in the target's place only in
 * Commit, by one rename. The constructor prefers an unnamed O_TMPFILE file and otherwise creates a
 * named one from the target's name; Commit gives an unnamed file a random name just before the
 * rename, and the destructor deletes a named file that was never committed.
 */
#include "io/safe_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "image/exception.h"

namespace vm {
namespace {

// The permissions a new file would get: 0666 less the process's umask.
mode_t newFileMode() {
  // umask can only be read by setting it, so it is set to 0 and restored at once; with umask 022
  // the mode is 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

[[noreturn]] void cannotCreate(const std::filesystem::path& target, int err) {
  std::error_code ec;
  auto full = std::filesystem::absolute(target, ec);
  throw EIEException("Cannot create file \"" + (ec ? target : full).string() + "\". " + std::strerror(err));
}

}  // namespace

SafeFileWriter::SafeFileWriter(const std::filesystem::path& target) : target_(target) {
  // Saving through a symbolic link replaces the file it points to, not the link.
  std::error_code linkError;
  if (std::filesystem::is_symlink(target, linkError)) target_ = std::filesystem::weakly_canonical(target, linkError);
  const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // giveName links the unnamed file through /proc/self/fd, so without that path the O_TMPFILE
  // descriptor is useless and is closed in favour of a named file.
  anonymous_ = fd >= 0 && ::access("/proc/self/fd", X_OK) == 0;
  if (fd >= 0 && !anonymous_) ::close(fd);
  if (!anonymous_) {
    std::string pattern = target_.string() + ".XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) cannotCreate(target, errno);
    temp_ = pattern;
  }
  try {
    stream_ = std::make_unique<TIEFileStream>(fd);
  } catch (const EIEException&) {
    if (!temp_.empty()) ::unlink(temp_.c_str());
    cannotCreate(target, errno);
  }
}

SafeFileWriter::~SafeFileWriter() {
  // Closing first makes an unnamed file vanish with its descriptor; only a named one needs
  // unlinking.
  stream_.reset();
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

// Links the anonymous file into the folder under a fresh name beside the target.
bool SafeFileWriter::giveName() {
  const std::string source = "/proc/self/fd/" + std::to_string(stream_->Descriptor());
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::filesystem::path name = target_.string() + "." + std::to_string(random() % 1000000000u) + ".tmp";
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temp_ = name;
      return true;
    }
    // Only a name clash is worth another try; any other error ends the attempt.
    if (errno != EEXIST) return false;
  }
  return false;
}

bool SafeFileWriter::Commit() {
  struct stat st;
  // An existing target keeps its permission bits, setuid and sticky included.
  const mode_t mode = ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : newFileMode();
  bool ok = stream_->Flush() && ::fchmod(stream_->Descriptor(), mode) == 0;
  if (ok && anonymous_) ok = giveName();
  // Close runs even after a failure so the descriptor is always released.
  ok = stream_->Close() && ok;
  // On failure committed_ stays false, so the destructor removes the named temporary and the
  // target is untouched.
  ok = ok && ::rename(temp_.c_str(), target_.c_str()) == 0;
  committed_ = ok;
  return ok;
}

}  // namespace vm
