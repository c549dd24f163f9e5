#include <charconv>
#include <cstdio>
#include <exception>
#include <optional>

#include "cli/commands.h"
#include "cli/save_options.h"
#include "image/bitmap.h"
#include "io/format_detect.h"
#include "io/image_io.h"

namespace vm::cli {
namespace {

std::optional<int> parseInt(const std::string& text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int usage(const char* why) {
  std::fprintf(stderr, "vuemark-cli convert: %s\nusage: vuemark-cli convert IN OUT [--page N]\n", why);
  return kUsage;
}

}  // namespace

int runConvert(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  int page = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--page") {
      auto value = i + 1 < args.size() ? parseInt(args[i + 1]) : std::nullopt;
      if (!value || *value < 0) return usage("--page needs a page number from 0");
      page = *value;
      ++i;
    } else if (args[i].starts_with("--")) {
      return usage(("unknown option " + args[i]).c_str());
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() != 2) return usage("needs an input and an output file");
  // A convert that cannot write its output stops before it reads a large input.
  if (!writerForName(files[1])) {
    std::fprintf(stderr, "vuemark-cli: %s: no writer for this file name's extension\n", files[1].c_str());
    return kWriteFailed;
  }

  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  try {
    io.Params().SetImageIndex(page);
    if (!io.LoadFromFileAuto(files[0])) {
      std::fprintf(stderr, "vuemark-cli: %s: %s\n", files[0].c_str(), io.LastError().c_str());
      return kReadFailed;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vuemark-cli: %s\n", e.what());
    return kReadFailed;
  }
  try {
    applySaveOptionsForName(files[1], bitmap, io.Params());
    if (!io.SaveToFile(files[1])) {
      std::fprintf(stderr, "vuemark-cli: %s: %s\n", files[1].c_str(), io.LastError().c_str());
      return kWriteFailed;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vuemark-cli: %s\n", e.what());
    return kWriteFailed;
  }
  return kOk;
}

}  // namespace vm::cli
