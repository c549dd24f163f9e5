#include "image/color_management.h"

#include "image/bitmap.h"

namespace vm {

std::shared_ptr<const DisplayTransform> DisplayTransformFor(const TIEBitmap&, std::span<const uint8_t>, std::string* note) {
  if (note) note->clear();
  return nullptr;
}

std::string ColorProfileDescription(const TIEBitmap& bitmap) {
  return bitmap.ColorProfile().IsEmpty() ? std::string() : std::string("embedded ICC profile");
}

}  // namespace vm
