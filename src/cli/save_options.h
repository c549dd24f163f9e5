// Save parameters that `vuemark-cli convert` derives from the output name, where a format's
// writer takes its kind from the parameters rather than the extension.
#pragma once

#include <filesystem>

#include "image/bitmap.h"
#include "io/io_params.h"

namespace vm::cli {

void applySaveOptionsForName(const std::filesystem::path& output, const TIEBitmap& bitmap, TIOParams& params);

}  // namespace vm::cli
