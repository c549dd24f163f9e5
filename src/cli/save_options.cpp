/*
 * Turns convert's output name and options into writer parameters. The anymap extension sets bits
 * and samples, one quality, lossless and speed choice is spread over several encoders' fields, and
 * a compression name is looked up in a fixed table.
 */
#include "cli/save_options.h"

#include <utility>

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
    // 16-bit output is kept when the parameters already say 16 or the bitmap is ie48RGB; anything
    // else is written with 8 bits.
    params.BitsPerSample = params.BitsPerSample == 16 || bitmap.PixelFormat() == ie48RGB ? 16 : 8;
    params.SamplesPerPixel = 3;
  }
}

void applySaveChoices(const SaveChoices& choices, TIOParams& params) {
  if (choices.quality) {
    params.JPEG_Quality = params.WEBP_Quality = params.AVIF_Quality = *choices.quality;
    params.JXL_Distance = JXLDistanceOfQuality(*choices.quality);
    // Only quality 100 turns on JPEG XL's lossless mode.
    params.JXL_Lossless = *choices.quality == 100;
  }
  // Applied after quality, so an explicit --lossless off overrides the lossless mode that quality
  // 100 sets for JPEG XL.
  if (choices.lossless) params.WEBP_Lossless = params.JXL_Lossless = *choices.lossless;
  if (choices.speed) {
    params.AVIF_Speed = *choices.speed;
    // The other encoders count effort the other way: 6 and 9 their slowest.
    params.WEBP_Method = 6 - *choices.speed * 6 / 10;
    params.JXL_Effort = 9 - *choices.speed * 8 / 10;
  }
}

std::optional<TIOTIFFCompression> tiffCompressionByName(const std::string& name) {
  static const std::pair<const char*, TIOTIFFCompression> kNames[] = {
      {"none", ioTIFF_UNCOMPRESSED}, {"lzw", ioTIFF_LZW}, {"packbits", ioTIFF_PACKBITS}, {"zip", ioTIFF_DEFLATE},
      {"g3", ioTIFF_G3FAX1D},        {"g3:2d", ioTIFF_G3FAX2D}, {"g4", ioTIFF_G4FAX}, {"jpeg", ioTIFF_JPEG},
  };
  // Names match exactly and case-sensitively; an unknown name gives nullopt.
  for (const auto& [text, compression] : kNames)
    if (name == text) return compression;
  return std::nullopt;
}

}  // namespace vm::cli
