// Cropping to a selection mask (the view's selection): the bounding box of the selected
// pixels becomes the image, with the unselected pixels inside it painted with a background.
#pragma once

#include <optional>

#include "image/bitmap.h"
#include "image/mask.h"

namespace vm {

// The inclusive box of the mask's set pixels (right and bottom exclusive in the TIERect).
std::optional<TIERect> selectionBox(const TIEMask& mask);

// Replaces the bitmap by the box of the selection: selected pixels are copied, others take
// `background` (an 8-bit mask blends by its value), and the alpha plane is copied under the
// mask too and dropped when it ends up fully opaque. False when the mask selects nothing or
// the result cannot be allocated.
bool cropToSelection(TIEBitmap& bitmap, const TIEMask& mask, TColor background);

}  // namespace vm
