// How images are shown on this screen: converted from what their colours mean (an embedded
// profile, PNG colour chunks) to the display's profile, or with their raw values. One setting
// for the whole program, used from the UI thread: the views, the properties preview and the
// print preview paint with it. The bitmaps themselves are never converted.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "image/color_management.h"

namespace vm {

class TIEBitmap;

struct DisplayColor {
  bool enabled = true;
  std::vector<uint8_t> profile;  // the display's ICC profile; empty: sRGB
};

const DisplayColor& displayColor();
// Replaces the setting; views convert with it from their next paint on.
void setDisplayColor(DisplayColor setting);
// Changes with every setDisplayColor, so that a holder of a transform knows it is stale.
uint64_t displayColorGeneration();

// The bitmap's transform under the current setting; null when the setting is off or the bitmap
// needs no conversion.
std::shared_ptr<const DisplayTransform> displayTransformFor(const TIEBitmap& bitmap);

}  // namespace vm
