#include "cli/save_options.h"

#include "io/format_registry.h"

namespace vm::cli {

void applySaveOptionsForName(const std::filesystem::path& output, const TIEBitmap& bitmap, TIOParams& params) {
  const std::string ext = upperExtension(output);
  // The anymap kind follows the parameters: .pbm bilevel, .pgm grey, .ppm colour (16-bit
  // colour stays 16-bit).
  if (ext == "PBM") {
    params.BitsPerSample = 1;
    params.SamplesPerPixel = 1;
  } else if (ext == "PGM") {
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 1;
  } else if (ext == "PPM") {
    params.BitsPerSample = params.BitsPerSample == 16 || bitmap.PixelFormat() == ie48RGB ? 16 : 8;
    params.SamplesPerPixel = 3;
  }
}

}  // namespace vm::cli
