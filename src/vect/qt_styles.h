// Pen and brush styles of the annotation layer as Qt draws them.
#pragma once

#include <Qt>

#include "vect/graphic_styles.h"

namespace vm {

// Named dash and dot styles map one to one and psClear draws no outline; every other value, the
// solid style included, draws as a solid line.
inline Qt::PenStyle qPenStyle(TPenStyle s) {
  switch (s) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

// Only the listed patterns fill, and any other brush style maps to NoBrush, which leaves the
// interior unpainted.
inline Qt::BrushStyle qBrushStyle(TBrushStyle s) {
  switch (s) {
    case bsSolid: return Qt::SolidPattern;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::NoBrush;
  }
}

}  // namespace vm
