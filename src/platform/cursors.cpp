/*
 * Maps the numbers in cursors.h to QCursor objects. The program's own numbers become drawn 32 x 32
 * pixmaps or fixed Qt shapes, and every other number goes to standardShape, where 0, -2 and
 * unknown values give the arrow.
 */
#include "platform/cursors.h"

#include <QPainter>
#include <QPixmap>
#include <functional>

namespace vm {
namespace {

enum class Mark { None, Plus, Minus };

// A 32 x 32 cursor in black with a white outline, so it shows on any image.
QCursor drawnCursor(int hotX, int hotY, const std::function<void(QPainter&)>& draw) {
  // The white 3-pixel pass is drawn first and the black 1-pixel pass over it, so the same strokes
  // leave a white rim around black lines.
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Qt::white, 3));
  draw(p);
  p.setPen(QPen(Qt::black, 1));
  draw(p);
  p.end();
  return QCursor(pixmap, hotX, hotY);
}

// The thin full-height crosshair with a small square at its centre, with an optional sign.
QCursor viewCross(Mark mark) {
  // The hotspot (16, 15) is where the vertical line at x 16 and the horizontal line at y 15 meet,
  // inside the small square.
  return drawnCursor(16, 15, [mark](QPainter& p) {
    p.drawLine(16, 0, 16, 12);
    p.drawLine(16, 18, 16, 31);
    p.drawLine(0, 15, 13, 15);
    p.drawLine(19, 15, 31, 15);
    p.drawRect(14, 13, 4, 4);
    // The sign sits in the lower right: a horizontal bar at y 24, with a vertical bar at x 25
    // added for plus.
    if (mark != Mark::None) p.drawLine(22, 24, 28, 24);
    if (mark == Mark::Plus) p.drawLine(25, 21, 25, 27);
  });
}

QCursor magnifier(Mark mark) {
  // The hotspot (11, 11) is the lens centre; the minus bar is always drawn, and plus adds a
  // vertical bar across it.
  return drawnCursor(11, 11, [mark](QPainter& p) {
    p.drawEllipse(4, 4, 14, 14);
    p.drawLine(17, 17, 26, 26);
    p.drawLine(8, 11, 14, 11);
    if (mark == Mark::Plus) p.drawLine(11, 8, 11, 14);
  });
}

Qt::CursorShape standardShape(int number) {
  switch (number) {
    // Several number pairs share one shape, such as -5 and -22, or -11 and -17.
    case -1: return Qt::BlankCursor;
    case -3: return Qt::CrossCursor;
    case -4: return Qt::IBeamCursor;
    case -5:
    case -22: return Qt::SizeAllCursor;
    case -6: return Qt::SizeBDiagCursor;
    case -7: return Qt::SizeVerCursor;
    case -8: return Qt::SizeFDiagCursor;
    case -9: return Qt::SizeHorCursor;
    case -10: return Qt::UpArrowCursor;
    case -11:
    case -17: return Qt::WaitCursor;
    case -12:
    case -16: return Qt::DragMoveCursor;
    case -13:
    case -18: return Qt::ForbiddenCursor;
    case -14: return Qt::SplitHCursor;
    case -15: return Qt::SplitVCursor;
    case -19: return Qt::BusyCursor;
    case -20: return Qt::WhatsThisCursor;
    case -21: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

QCursor cursorByNumber(int number) {
  switch (number) {
    case crZoomOut: return magnifier(Mark::Minus);
    case crZoomIn: return magnifier(Mark::Plus);
    case 1780:
    case 1784:
    // These three numbers give the platform crosshair instead of a drawn cursor.
    case 1793: return QCursor(Qt::CrossCursor);
    case crHand: return QCursor(Qt::OpenHandCursor);
    case crViewCross: return viewCross(Mark::None);
    case crMoveDiagNW: return QCursor(Qt::SizeFDiagCursor);
    case crMoveVert: return QCursor(Qt::SizeVerCursor);
    case crMoveDiagNE: return QCursor(Qt::SizeBDiagCursor);
    case crMoveHoriz: return QCursor(Qt::SizeHorCursor);
    case crMoveAll: return QCursor(Qt::SizeAllCursor);
    case crViewCrossAdd: return viewCross(Mark::Plus);
    case crViewCrossSub: return viewCross(Mark::Minus);
    default: return QCursor(standardShape(number));
  }
}

}  // namespace vm
