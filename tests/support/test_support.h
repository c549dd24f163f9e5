// Helpers shared by the tests: scratch folders, running outside tools, and bitmaps built
// from small pixel tables.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "image/global_settings.h"

namespace vm::test {

// A fresh folder under the system temporary folder, removed with the object.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct CommandResult {
  int exitCode;
  std::string output;  // standard output
};
// Runs a program with arguments (no shell), capturing its standard output.
CommandResult run(const std::vector<std::string>& argv);

// The vuemark-cli built with the tests.
std::string cliPath();
// The project's source folder (for resources and tests/data).
std::filesystem::path sourceDir();
// The conformance corpora: public test suites kept in tests/data/corpus.
std::filesystem::path corpusDir();

std::vector<uint8_t> readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);
void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// The pixels of an image file as ImageMagick (/usr/bin/convert) decodes them: r, g, b samples
// row by row from the top, `depth` 8 or 16 bits each (16-bit samples big-endian). Empty when
// it cannot read the file.
std::vector<uint8_t> imageMagickRGB(const std::filesystem::path& file, int depth = 8);
// A bitmap's pixels in the same form: 8 bits through GetPixels; 16 bits from the words of an
// ie48RGB or ie16g bitmap.
std::vector<uint8_t> rgbBytes(const TIEBitmap& bitmap, int depth = 8);

// A bitmap of the given format with deterministic pseudo-random pixels.
TIEBitmap noiseBitmap(int width, int height, TIEPixelFormat format, uint32_t seed = 1);
// Whether two bitmaps have the same size, format and pixels (padding ignored).
bool samePixels(const TIEBitmap& a, const TIEBitmap& b);
// Whether the colours of two bitmaps match pixel by pixel, whatever their formats.
bool sameColours(const TIEBitmap& a, const TIEBitmap& b);

// Restores the engine-wide settings a test changes when it goes out of scope.
class SettingsGuard {
 public:
  SettingsGuard() : saved_(IEGlobalSettings()) {}
  ~SettingsGuard() { IEGlobalSettings() = saved_; }

 private:
  TIEGlobalSettings saved_;
};

}  // namespace vm::test
