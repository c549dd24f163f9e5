// Saving without ever damaging the file being replaced: the data goes to a temporary file in
// the same folder, which replaces the target by a rename only once it is complete and flushed.
// Until Commit the target is untouched; a writer destroyed without Commit removes its file.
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
  // Flushes, gives the file the target's permissions and renames it over the target.
  // Returns false (and removes the temporary file) when anything fails.
  bool Commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::unique_ptr<TIEFileStream> stream_;
  bool committed_ = false;
};

}  // namespace vm
