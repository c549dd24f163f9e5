/*
 * Implements the info command: each named file is loaded, and its format, size, pixel format,
 * sample layout, resolution, page count, colour description and format-specific key and value
 * pairs are printed as indented lines under its path. A file that throws or fails to load is
 * reported on stderr, and the remaining files are still described.
 */
#include <cstdio>
#include <exception>

#include "cli/commands.h"
#include "cli/format_details.h"
#include "image/bitmap.h"
#include "image/color_management.h"
#include "io/image_io.h"

namespace vm::cli {
namespace {

// The key is left-aligned in 14 columns, so every value starts at the same column whatever the
// key's length.
void line(const char* key, const std::string& value) { std::printf("  %-14s %s\n", key, value.c_str()); }

bool describe(const std::string& path) {
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  bool ok = false;
  try {
    ok = io.LoadFromFileAuto(path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vuemark-cli: %s\n", e.what());
    return false;
  }
  if (!ok) {
    std::fprintf(stderr, "vuemark-cli: %s: %s\n", path.c_str(), io.LastError().c_str());
    return false;
  }
  const TIOParams& p = io.Params();
  std::printf("%s\n", path.c_str());
  line("format:", GetFileTypeStr(p));
  line("size:", std::to_string(bitmap.Width()) + " x " + std::to_string(bitmap.Height()));
  line("pixel format:", std::string(pixelFormatName(bitmap.PixelFormat())) + (bitmap.HasAlphaChannel() ? " + alpha" : ""));
  line("bits:", std::to_string(p.BitsPerSample) + " per sample, " + std::to_string(p.SamplesPerPixel) + " samples");
  line("dpi:", std::to_string(p.DpiX()) + " x " + std::to_string(p.DpiY()));
  line("pages:", std::to_string(p.ImageCount()));
  // The colours line is printed only when the bitmap yields a non-empty description.
  if (const std::string colours = ColorProfileDescription(bitmap); !colours.empty()) line("colours:", colours);
  for (const auto& [key, value] : formatDetails(p)) line((key + ":").c_str(), value);
  return true;
}

}  // namespace

int runInfo(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::fputs("usage: vuemark-cli info FILE...\n", stderr);
    return kUsage;
  }
  int result = kOk;
  // Every path is described even after a failure, and one failure is enough to make the exit code
  // kReadFailed.
  for (const auto& path : args)
    if (!describe(path)) result = kReadFailed;
  return result;
}

}  // namespace vm::cli
