#include "image/global_settings.h"

#include <cstdint>

#include "image/checked_size.h"

namespace vm {

TIEGlobalSettings& IEGlobalSettings() {
  static TIEGlobalSettings settings;
  return settings;
}

bool withinPixelBudget(int64_t width, int64_t height) {
  // The bitmap keeps its sizes in 32-bit integers, whatever the budget allows.
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return false;
  auto pixels = checkedMul(uint64_t(width), uint64_t(height));
  return pixels && *pixels <= uint64_t(IEGlobalSettings().MaxImagePixels);
}

}  // namespace vm
