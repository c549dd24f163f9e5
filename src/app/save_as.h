// Writing the shown image with its annotations merged into the pixels, in the format the
// file's extension names. The merge goes into a copy: the view's pixels, its objects and its
// undo history stay as they were, whether the write works or not.
#pragma once

#include <filesystem>
#include <string>

namespace vm {

class TImageVect;

struct SaveAsResult {
  enum Outcome { Saved, NoWriter, WriteFailed };
  Outcome outcome = Saved;
  std::string error;  // the engine's reason when the write failed
};

SaveAsResult saveWithAnnotations(TImageVect& view, const std::filesystem::path& file);

}  // namespace vm
