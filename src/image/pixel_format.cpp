/*
 * Maps each pixel format to its short name by indexing a table with the enum value; any value
 * outside the enum's range gets "unknown".
 */
#include "image/pixel_format.h"

namespace vm {

std::string_view pixelFormatName(TIEPixelFormat f) {
  constexpr std::string_view names[kPixelFormatCount] = {"ienull", "ie1g",   "ie8p",    "ie8g",     "ie16g", "ie24RGB",
                                                         "ie32f",  "ieCMYK", "ie48RGB", "ieCIELab", "ie32RGB"};
  return unsigned(f) < unsigned(kPixelFormatCount) ? names[f] : "unknown";
}

}  // namespace vm
