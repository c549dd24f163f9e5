// Saving without ever damaging the file being replaced: the data goes to a temporary file in
// the same folder, which replaces the target by a rename only once it is complete and flushed.
// Until Commit the target is untouched. The temporary file has no name while it is written
// (O_TMPFILE; it gets one only for the moment of the rename), so neither a failed save nor a
// crashed process leaves it behind; where the file system cannot do that, a named file is
// used and removed when the writer is destroyed without Commit.
#pragma once

#include <filesystem>
#include <memory>

#include "io/stream.h"

namespace vm {

class SafeFileWriter {
 public:
  // Raises EIEException "Cannot create file ..." when the temporary file cannot be created.
  explicit SafeFileWriter(const std::filesystem::path& target);
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  TIEStream& Stream() { return *stream_; }
  // Flushes, gives the file the target's permissions (a new file those a new file gets) and
  // renames it over the target. Returns false when anything fails; the target is then as it was.
  bool Commit();

 private:
  bool giveName();

  std::filesystem::path target_;
  std::filesystem::path temp_;  // the temporary file's name while it has one
  std::unique_ptr<TIEFileStream> stream_;
  bool anonymous_ = false;
  bool committed_ = false;
};

}  // namespace vm
