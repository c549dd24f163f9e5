// vuemark-cli convert IN OUT [options]: load (a page of) IN, run the image steps in the order
// given, save OUT in the format its extension names.
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <tuple>

#include "cli/commands.h"
#include "cli/convert_steps.h"
#include "cli/jpeg_recompression.h"
#include "cli/save_options.h"
#include "image/bitmap.h"
#include "image/color_management.h"
#include "io/format_detect.h"
#include "io/image_io.h"

namespace vm::cli {
namespace {

constexpr const char* kConvertUsage =
    "usage: vuemark-cli convert IN OUT [--page N] [--rotate DEG] [--flip h|v] [--crop X,Y,W,H]\n"
    "                           [--resize WxH|W|xH|P%] [--filter NAME] [--compression NAME]\n"
    "                           [--profile sRGB|FILE.icc] [--quality N] [--lossless on|off] [--speed N]\n"
    "                           [--raw preview|full] [--render WxH]\n";

// Accepts only a whole decimal int that fills the text. "12" gives 12, "-3" gives -3, and "12a",
// "+5", "" and values outside int's range give nothing.
std::optional<int> parseInt(const std::string& text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Prints the reason and the usage text to stderr and returns kUsage, so the argument checks can
// end with return usage(...).
int usage(const std::string& why) {
  std::fprintf(stderr, "vuemark-cli convert: %s\n%s", why.c_str(), kConvertUsage);
  return kUsage;
}

// Filled from the arguments before any file is opened. files holds the positional arguments in the
// order given: input first, output second.
struct ConvertRequest {
  std::vector<std::string> files;
  int page = 0;
  std::optional<TIOTIFFCompression> compression;  // of a TIFF output; else the input's
  std::optional<std::string> profile;              // the colours of the output; else the input's
  SaveChoices save;                                // of WebP, AVIF, JPEG XL and JPEG outputs
  bool developRaw = false;                         // a camera raw input developed, not its preview
  std::optional<std::pair<int, int>> render;       // the raster size of a drawing (SVG)
};

// Splits at the first 'x'. "640x480" gives (640, 480), while "640", "0x480" and "640x" give
// nothing.
std::optional<std::pair<int, int>> parseSize(const std::string& text) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto w = parseInt(text.substr(0, x)), h = parseInt(text.substr(x + 1));
  if (!w || !h || *w <= 0 || *h <= 0) return std::nullopt;
  return std::pair{*w, *h};
}

// The ICC bytes of a --profile value: empty for sRGB (the engine's own profile), else the
// file's, within the size any real profile has.
std::optional<std::vector<uint8_t>> profileBytes(const std::string& value) {
  if (value == "sRGB" || value == "srgb") return std::vector<uint8_t>();
  std::error_code error;
  const auto size = std::filesystem::file_size(value, error);
  // Unreadable paths, empty files and files over 16 MiB (16 << 20 = 16,777,216 bytes) are refused
  // before the buffer is allocated.
  if (error || size == 0 || size > (16u << 20)) return std::nullopt;
  std::ifstream in(value, std::ios::binary);
  std::vector<uint8_t> bytes(size_t(size), 0);
  // A short read rejects the whole profile.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) return std::nullopt;
  return bytes;
}

// Converts the pixels to the requested profile, which the writers then carry.
bool convertColours(TImageIO& io, TIEBitmap& bitmap, const ConvertRequest& request) {
  // Called only when --profile was given. An unreadable profile and a failed conversion both print
  // the profile value with the reason and return false.
  const auto bytes = profileBytes(*request.profile);
  std::string note;
  if (!bytes) {
    note = "cannot read the profile";
  } else if (ConvertToProfile(bitmap, *bytes, &note)) {
    // A conversion that succeeds with a note still counts as done. The warning names the input
    // file, not the profile.
    if (!note.empty()) std::fprintf(stderr, "vuemark-cli: %s: %s; taken as sRGB\n", request.files[0].c_str(), note.c_str());
    io.Params().InputICCProfile = bitmap.ColorProfile();
    return true;
  }
  std::fprintf(stderr, "vuemark-cli: %s: %s\n", request.profile->c_str(), note.c_str());
  return false;
}

// The page, the raw mode and the SVG raster size go into the params before LoadFromFileAuto reads
// the file. Any exception is printed and reported as a failed read.
bool load(TImageIO& io, const ConvertRequest& request) {
  const std::string& file = request.files[0];
  try {
    TIOParams& params = io.Params();
    params.SetImageIndex(request.page);
    // The embedded JPEG preview is used unless --raw full was given.
    params.RAW_GetEmbeddedJpeg = !request.developRaw;
    if (request.render) std::tie(params.SVG_Width, params.SVG_Height) = *request.render;
    if (io.LoadFromFileAuto(file)) return true;
    std::fprintf(stderr, "vuemark-cli: %s: %s\n", file.c_str(), io.LastError().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vuemark-cli: %s\n", e.what());
  }
  return false;
}

// The extension's save defaults are applied first. The --compression value and the --quality,
// --lossless and --speed choices are applied after them.
bool save(TImageIO& io, TIEBitmap& bitmap, const ConvertRequest& request) {
  const std::string& file = request.files[1];
  try {
    applySaveOptionsForName(file, bitmap, io.Params());
    if (request.compression) io.Params().TIFF_Compression = *request.compression;
    applySaveChoices(request.save, io.Params());
    if (io.SaveToFile(file)) return true;
    std::fprintf(stderr, "vuemark-cli: %s: %s\n", file.c_str(), io.LastError().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vuemark-cli: %s\n", e.what());
  }
  return false;
}

}  // namespace

// Arguments that do not start with "--" are files. Every option takes the next argument as its
// value, even one that itself starts with "--". The first invalid option or value ends the run
// with kUsage.
int runConvert(const std::vector<std::string>& args) {
  ConvertRequest request;
  ConvertSteps steps;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.starts_with("--")) {
      request.files.push_back(arg);
      continue;
    }
    // An option in the last position has no value.
    if (i + 1 >= args.size()) return usage(arg + " needs a value");
    const std::string& value = args[++i];
    if (arg == "--page") {
      const auto page = parseInt(value);
      // Pages count from 0, so "--page 1" reads the second page.
      if (!page || *page < 0) return usage("--page needs a page number from 0");
      request.page = *page;
    } else if (arg == "--compression") {
      request.compression = tiffCompressionByName(value);
      if (!request.compression) return usage("--compression needs none, lzw, packbits, zip, g3, g3:2d, g4 or jpeg");
    } else if (arg == "--profile") {
      request.profile = value;
    } else if (arg == "--quality") {
      request.save.quality = parseInt(value);
      // from_chars already limits the value to an int; this keeps it within 0 to 100.
      if (!request.save.quality || *request.save.quality < 0 || *request.save.quality > 100)
        return usage("--quality needs a number from 0 to 100");
    } else if (arg == "--lossless") {
      if (value != "on" && value != "off") return usage("--lossless needs on or off");
      request.save.lossless = value == "on";
    } else if (arg == "--speed") {
      request.save.speed = parseInt(value);
      if (!request.save.speed || *request.save.speed < 0 || *request.save.speed > 10)
        return usage("--speed needs a number from 0 (slowest) to 10 (fastest)");
    } else if (arg == "--raw") {
      if (value != "preview" && value != "full") return usage("--raw needs preview or full");
      request.developRaw = value == "full";
    } else if (arg == "--render") {
      request.render = parseSize(value);
      if (!request.render) return usage("--render needs a size WxH");
    } else if (ConvertSteps::takes(arg)) {
      // The step options and --filter go to ConvertSteps, which checks their values now and keeps
      // the steps in the order given.
      if (auto why = steps.add(arg, value)) return usage(*why);
    } else {
      return usage("unknown option " + arg);
    }
  }
  // Exactly two files are needed, so "a.jpg b.png c.png" is refused.
  if (request.files.size() != 2) return usage("needs an input and an output file");
  // A convert that cannot write its output stops before it reads a large input.
  if (!writerForName(request.files[1])) {
    std::fprintf(stderr, "vuemark-cli: %s: no writer for this file name's extension\n", request.files[1].c_str());
    return kWriteFailed;
  }

  // With no steps, no profile and the first page, recompressJPEG is tried first. Done or
  // WriteFailed end the run; NotApplicable falls through to the load, process and save path below.
  if (steps.empty() && !request.profile && request.page == 0) {
    switch (recompressJPEG(request.files[0], request.files[1])) {
      case Recompression::Done: return kOk;
      case Recompression::WriteFailed: return kWriteFailed;
      case Recompression::NotApplicable: break;
    }
  }

  TIEBitmap bitmap;
  // io reads into and writes from this bitmap, so the steps and the save work on the loaded
  // pixels.
  TImageIO io(&bitmap);
  if (!load(io, request)) return kReadFailed;
  // The steps run before the colour conversion, so the new profile is applied to the rotated,
  // cropped or resized pixels.
  if (auto why = steps.applyAll(bitmap)) {
    std::fprintf(stderr, "vuemark-cli: %s: %s\n", request.files[0].c_str(), why->c_str());
    return kProcessFailed;
  }
  if (request.profile && !convertColours(io, bitmap, request)) return kProcessFailed;
  return save(io, bitmap, request) ? kOk : kWriteFailed;
}

}  // namespace vm::cli
