#include "image/global_settings.h"

#include "image/checked_size.h"

namespace vm {

TIEGlobalSettings& IEGlobalSettings() {
  static TIEGlobalSettings settings;
  return settings;
}

bool withinPixelBudget(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return false;
  auto pixels = checkedMul(uint64_t(width), uint64_t(height));
  return pixels && *pixels <= uint64_t(IEGlobalSettings().MaxImagePixels);
}

}  // namespace vm
