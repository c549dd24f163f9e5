// Colour references (system colours resolved) as Qt colours, at the Qt boundary.
#pragma once

#include <QColor>

#include "image/system_colors.h"

namespace vm {

inline QColor qColorOf(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return QColor(int(rgb & 0xFF), int(rgb >> 8 & 0xFF), int(rgb >> 16 & 0xFF));
}

// The colour reference (red in the low byte) of a Qt colour.
inline TColor tColorOf(const QColor& c) {
  return TColor(c.red()) | TColor(c.green()) << 8 | TColor(c.blue()) << 16;
}

}  // namespace vm
