// Finding a file's format: from its content (magic numbers and header checks, in a fixed
// order), from its extension, or both (FormatOfFile's modes), and the save table that maps a
// file name to the format it is written in.
#pragma once

#include <filesystem>

#include "io/format_registry.h"
#include "io/stream.h"

namespace vm {

// The format of the data at the stream's position (0 when none is recognised); the position
// is restored.
int detectFormat(TIEStream& stream);

enum class FormatOfFileMode {
  Content = 0,   // the content's format
  Verify = 1,    // the extension's format when the content agrees (icons and cursors are one)
  Fallback = 2,  // the content's format, else the extension's
};
int FormatOfFile(const std::filesystem::path& fileName, FormatOfFileMode mode);

// The format a file name saves in, by its extension (0 when none).
int saveFormatOfName(const std::filesystem::path& fileName);
// The registry row whose writer saves a file name: the save table's format, else a format
// added from outside that claims the extension; nullptr when no writer takes the name.
const TIEFileFormatInfo* writerForName(const std::filesystem::path& fileName);

}  // namespace vm
