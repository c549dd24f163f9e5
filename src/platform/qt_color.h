// Colour references (system colours resolved) as Qt colours, at the Qt boundary.
#pragma once

#include <QColor>

#include "image/system_colors.h"

namespace vm {

inline QColor qColorOf(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return QColor(int(rgb & 0xFF), int(rgb >> 8 & 0xFF), int(rgb >> 16 & 0xFF));
}

}  // namespace vm
