// `vuemark-cli play FILE`: plays an animated GIF from its first frame to its last, as the
// viewer does (each frame composed over the canvas of the one before), and prints the frame
// count, the picture size and the running time the delays add up to.
#include <cstdio>

#include "cli/commands.h"
#include "image/bitmap.h"
#include "io/codecs/gif/gif_animation.h"

namespace vm::cli {

int runPlay(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fputs("usage: vuemark-cli play FILE.gif\n", stderr);
    return kUsage;
  }
  GifAnimation animation;
  if (!animation.open(args[0])) {
    std::fprintf(stderr, "vuemark-cli: %s: %s\n", args[0].c_str(), animation.lastError().c_str());
    return kReadFailed;
  }
  TIEBitmap frame;
  int64_t hundredths = 0;
  for (int k = 0; k < animation.frameCount(); ++k) {
    if (!animation.frame(k, frame)) {
      std::fprintf(stderr, "vuemark-cli: %s: %s\n", args[0].c_str(), animation.lastError().c_str());
      return kReadFailed;
    }
    hundredths += animation.delay(k);
  }
  std::printf("%s: %d frames of %d x %d, %.2f s\n", args[0].c_str(), animation.frameCount(), frame.Width(),
              frame.Height(), double(hundredths) / 100);
  return kOk;
}

}  // namespace vm::cli
