// Writing the shown image with its annotations merged into the pixels, in the format the
// file's extension names. The merge goes into a copy: the view's pixels, its objects and its
// undo history stay as they were, whether the write works or not.
#pragma once

#include <QString>
#include <filesystem>
#include <string>

class QWidget;

namespace vm {

class TImageVect;

struct SaveAsResult {
  enum Outcome { Saved, NoWriter, WriteFailed };
  Outcome outcome = Saved;
  std::string error;  // the engine's reason when the write failed
};

SaveAsResult saveWithAnnotations(TImageVect& view, const std::filesystem::path& file);

// Asks for the name to save under: one file type per writable format, starting on JPEG; a
// name typed without an extension gets the chosen type's first one; an existing file is
// replaced only when the user agrees. Empty when cancelled.
QString runSaveDialog(QWidget* parent);

}  // namespace vm
