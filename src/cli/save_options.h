// Save parameters that `vuemark-cli convert` derives from the output name, where a format's
// writer takes its kind from the parameters rather than the extension.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "image/bitmap.h"
#include "io/io_params.h"

namespace vm::cli {

void applySaveOptionsForName(const std::filesystem::path& output, const TIEBitmap& bitmap, TIOParams& params);

// The TIFF compression that --compression names (none, lzw, packbits, zip, g3, g3:2d, g4, jpeg).
std::optional<TIOTIFFCompression> tiffCompressionByName(const std::string& name);

}  // namespace vm::cli
