/*
 * Entry point of vuemark-cli. With no arguments, the usage goes to stderr with kUsage. With --help
 * or -h, it goes to stdout with kOk. Otherwise the first argument names the command, and the
 * remaining arguments are handed to its runner. The lazy WMF, EMF and SVG readers are installed
 * before any command runs, so every command that reads files can reach those formats.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/lazy_drawings.h"

namespace {

constexpr const char* kUsageText =
    "usage: vuemark-cli info FILE...\n"
    "       vuemark-cli convert IN OUT [--page N] [--rotate DEG] [--flip h|v] [--crop X,Y,W,H]\n"
    "                               [--resize WxH|W|xH|P%] [--filter NAME] [--compression NAME]\n"
    "                               [--profile sRGB|FILE.icc] [--quality N] [--lossless on|off]\n"
    "                               [--speed N] [--raw preview|full] [--render WxH]\n"
    "       vuemark-cli play FILE.gif\n"
    "\n"
    "info     describes each image: format, size, pixel format, resolution, pages\n"
    "convert  reads IN and writes OUT in the format OUT's extension names; rotates (clockwise\n"
    "         for positive degrees), flips, crops and resizes in the order given; --compression\n"
    "         sets a TIFF output's compression (none, lzw, packbits, zip, g3, g3:2d, g4, jpeg);\n"
    "         --quality (0..100), --lossless and --speed (0 slowest..10 fastest) set those of\n"
    "         JPEG, WebP, AVIF and JPEG XL outputs; --raw full develops a camera raw file\n"
    "         instead of taking its embedded preview; --render sets an SVG drawing's size\n"
    "play     plays an animated GIF from its first frame to its last\n";

}  // namespace

int main(int argc, char** argv) {
  // argv[0], the program's own name, is skipped.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsageText, args.empty() ? stderr : stdout);
    return args.empty() ? vm::cli::kUsage : vm::cli::kOk;
  }
  const std::string command = args[0];
  // The command word is removed, so each runner sees only its own arguments, e.g. "info a.png
  // b.png" reaches runInfo as {a.png, b.png}.
  args.erase(args.begin());
  // This is done only after the help check, so printing the usage touches no registry.
  vm::cli::installLazyDrawingReaders();
  if (command == "info") return vm::cli::runInfo(args);
  if (command == "convert") return vm::cli::runConvert(args);
  if (command == "play") return vm::cli::runPlay(args);
  // An unknown command gets the message and the full usage on stderr, and exits with kUsage like a
  // missing command.
  std::fprintf(stderr, "vuemark-cli: unknown command \"%s\"\n%s", command.c_str(), kUsageText);
  return vm::cli::kUsage;
}
