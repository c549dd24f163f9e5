// Save parameters that `vuemark-cli convert` derives from the output name, where a format's
// writer takes its kind from the parameters rather than the extension.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "image/bitmap.h"
#include "io/io_params.h"

namespace vm::cli {

// What --quality, --lossless and --speed ask of the writers that take them.
struct SaveChoices {
  std::optional<int> quality;  // 0..100: JPEG, WebP, AVIF, and JPEG XL (as a distance)
  std::optional<bool> lossless;  // WebP and JPEG XL
  std::optional<int> speed;  // 0 (slowest) .. 10 (fastest): AVIF's speed, WebP's and JPEG XL's effort
};
void applySaveChoices(const SaveChoices& choices, TIOParams& params);

void applySaveOptionsForName(const std::filesystem::path& output, const TIEBitmap& bitmap, TIOParams& params);

// The TIFF compression that --compression names (none, lzw, packbits, zip, g3, g3:2d, g4, jpeg).
std::optional<TIOTIFFCompression> tiffCompressionByName(const std::string& name);

}  // namespace vm::cli
