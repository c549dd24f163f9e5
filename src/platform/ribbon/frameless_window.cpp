/*
 * Gives a borderless top-level window the move, resize and maximise behaviour that a system frame
 * would provide. A press within kResizeBorder of an edge starts a resize, and startMove starts a
 * move. Each first asks the window system for its own interactive move or resize through QWindow;
 * only if that fails does the widget track the drag itself in fDragMove, fDragEdges, fDragStart
 * and fDragGeometry. Mouse events reach pressAt, moveTo and release both through a filter on the
 * native window and through the widget's own mouse handlers. moveTo also switches the cursor to a
 * resize shape over the edge band.
 */
#include "platform/ribbon/frameless_window.h"

#include <QMouseEvent>
#include <QWindow>

namespace vm {

namespace {

// Corner pairs pick the diagonal cursors. With no edge set the result would be the vertical
// cursor, but showEdgeCursor passes only non-empty edges.
Qt::CursorShape cursorForEdges(Qt::Edges edges) {
  const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
  const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
  if ((left && top) || (right && bottom)) return Qt::SizeFDiagCursor;
  if ((right && top) || (left && bottom)) return Qt::SizeBDiagCursor;
  if (left || right) return Qt::SizeHorCursor;
  return Qt::SizeVerCursor;
}

// The geometry start grown or shrunk by delta on the dragged edges, never below minimum.
QRect resizedGeometry(QRect start, Qt::Edges edges, QPoint delta, QSize minimum) {
  QRect r = start;
  // Each dragged edge moves by delta but is clamped so it stays at least the minimum away from the
  // opposite edge; QRect's right and bottom are inclusive, hence the plus or minus one. For
  // example, left 100, right 499, minimum width 320 and delta x +150 give min(250, 180) = 180,
  // leaving a width of 320.
  if (edges & Qt::LeftEdge) r.setLeft(std::min(start.left() + delta.x(), start.right() - minimum.width() + 1));
  if (edges & Qt::RightEdge) r.setRight(std::max(start.right() + delta.x(), start.left() + minimum.width() - 1));
  if (edges & Qt::TopEdge) r.setTop(std::min(start.top() + delta.y(), start.bottom() - minimum.height() + 1));
  if (edges & Qt::BottomEdge) r.setBottom(std::max(start.bottom() + delta.y(), start.top() + minimum.height() - 1));
  return r;
}

}  // namespace

FramelessWindow::FramelessWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  // Mouse tracking delivers moves with no button held, which showEdgeCursor needs in order to
  // change the cursor near the edges.
  setMouseTracking(true);
  setMinimumSize(320, 240);
}

void FramelessWindow::startMove(const QPoint& globalPos) {
  // A maximised or full-screen window does not move, just as edgesAt gives no resize band in those
  // states.
  if (isMaximized() || isFullScreen()) return;
  // When the window system accepts startSystemMove it runs the move itself, and no drag state is
  // kept here.
  if (windowHandle() && windowHandle()->startSystemMove()) return;
  fDragMove = true;
  // Clearing the edges stops moveTo from treating this drag as a resize.
  fDragEdges = {};
  fDragStart = globalPos;
  fDragGeometry = geometry();
}

void FramelessWindow::toggleMaximized() {
  if (isMaximized())
    showNormal();
  else
    showMaximized();
}

Qt::Edges FramelessWindow::edgesAt(const QPoint& pos) const {
  Qt::Edges edges;
  if (isMaximized() || isFullScreen()) return edges;
  // The band lies kResizeBorder pixels inside each edge, in widget coordinates, and edges combine
  // near corners: (2, 3) in an 800x600 window gives left and top.
  if (pos.x() < kResizeBorder) edges |= Qt::LeftEdge;
  if (pos.x() >= width() - kResizeBorder) edges |= Qt::RightEdge;
  if (pos.y() < kResizeBorder) edges |= Qt::TopEdge;
  if (pos.y() >= height() - kResizeBorder) edges |= Qt::BottomEdge;
  return edges;
}

bool FramelessWindow::event(QEvent* event) {
  // Mouse events are watched on the native window, before any child widget gets them: the
  // resize band lies over the children along the edges, and a move started by the caption bar
  // goes on while the caption bar holds the mouse.
  if ((event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) && windowHandle())
    windowHandle()->installEventFilter(this);
  return QWidget::event(event);
}

bool FramelessWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only the native window's events are taken. Returning true for a press, move or release used by
  // a move or resize swallows it, so children under the band do not get it.
  if (watched == windowHandle()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        return pressAt(static_cast<QMouseEvent*>(event));
      case QEvent::MouseMove:
        return moveTo(static_cast<QMouseEvent*>(event));
      case QEvent::MouseButtonRelease:
        return release();
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FramelessWindow::mousePressEvent(QMouseEvent* event) {
  // Events that reach the widget itself go through the same handlers; any event they do not use
  // falls back to QWidget.
  if (!pressAt(event)) QWidget::mousePressEvent(event);
}

void FramelessWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!moveTo(event)) QWidget::mouseMoveEvent(event);
}

void FramelessWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (!release()) QWidget::mouseReleaseEvent(event);
}

bool FramelessWindow::pressAt(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return false;
  const Qt::Edges edges = edgesAt(event->position().toPoint());
  if (!edges) return false;
  // When the window system accepts a resize it handles it; otherwise the start point and geometry
  // are recorded for moveTo.
  if (windowHandle() && windowHandle()->startSystemResize(edges)) return true;
  fDragEdges = edges;
  fDragMove = false;
  fDragStart = event->globalPosition().toPoint();
  fDragGeometry = geometry();
  return true;
}

bool FramelessWindow::moveTo(QMouseEvent* event) {
  // The delta is measured in global coordinates from the drag's start, because the window itself
  // moves under the pointer.
  const QPoint delta = event->globalPosition().toPoint() - fDragStart;
  // Drag state acts only while the left button is held, so a move arriving without the button does
  // nothing to the geometry.
  if (fDragMove && (event->buttons() & Qt::LeftButton)) {
    move(fDragGeometry.topLeft() + delta);
    return true;
  }
  if (fDragEdges && (event->buttons() & Qt::LeftButton)) {
    setGeometry(resizedGeometry(fDragGeometry, fDragEdges, delta, minimumSize()));
    return true;
  }
  // Only moves with no button held update the edge cursor.
  if (event->buttons() == Qt::NoButton) showEdgeCursor(event->position().toPoint());
  return false;
}

bool FramelessWindow::release() {
  // Reports whether a drag was in progress, so the release is swallowed only then; both drag
  // states are cleared either way.
  const bool dragging = fDragMove || fDragEdges;
  fDragMove = false;
  fDragEdges = {};
  return dragging;
}

void FramelessWindow::showEdgeCursor(const QPoint& pos) {
  if (!windowHandle()) return;
  const Qt::Edges edges = edgesAt(pos);
  // fEdgeCursorShown records that the window's cursor was changed, so it is restored only once, on
  // leaving the band.
  if (edges) {
    windowHandle()->setCursor(cursorForEdges(edges));
    fEdgeCursorShown = true;
  } else if (fEdgeCursorShown) {
    // Back to the cursor of the widget under the pointer (cursor() inherits from parents).
    const QWidget* under = childAt(pos);
    windowHandle()->setCursor(under ? under->cursor() : cursor());
    fEdgeCursorShown = false;
  }
}

}  // namespace vm
