// TImageView: the mouse. With miScroll a drag moves the image with the mouse; with miSelect a
// drag draws a rectangle, a drag on a grip resizes the selection, a drag inside it moves it,
// and a click drops it. Dragging past the image's edge scrolls from a timer, so the window
// keeps responding while the mouse rests there.
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "platform/cursors.h"
#include "view/image_view.h"

namespace vm {
namespace {

// Gripping a corner needs both distances within 5, so each corner grip is an 11 by 11 pixel
// square; gripAt tests corners before sides, so a corner wins where the two overlap.
constexpr int kCornerGrip = 5;  // corner grips are hit within this many pixels
constexpr int kSideGrip = 3;    // sides within this many

// Only Shift and Ctrl count as selection modifiers, so Alt alone still lets a press move the
// selection and a release rebuild the mask from scratch.
Qt::KeyboardModifiers selectionModifiers(Qt::KeyboardModifiers mods) {
  return mods & (Qt::ShiftModifier | Qt::ControlModifier);
}

}  // namespace

// Flooring rather than truncating keeps a position like -0.5 at -1, so points just left of or
// above the widget do not fold onto column or row 0.
QPoint TImageView::toClient(const QPointF& p) const {
  return QPoint(int(std::floor(p.x())), int(std::floor(p.y()))) - clientOrigin();
}

// The part of the client the image covers.
QRect TImageView::imageScreenRect() const {
  // The width is the smaller of the image's visible width and the client space right of the
  // offset, never below 0; e.g. client 800, OffsetX 100, visible 1000 gives 700.
  const int w = std::min(fGeometry.visibleWidth(), fGeometry.clientWidth() - OffsetX());
  const int h = std::min(fGeometry.visibleHeight(), fGeometry.clientHeight() - OffsetY());
  return QRect(OffsetX(), OffsetY(), std::max(w, 0), std::max(h, 0));
}

// Clamped to the image's screen rectangle, one past its right and bottom edges included.
QPoint TImageView::clampToImage(QPoint p) const {
  // QRect::right() is left + width - 1, so left + width is used to allow the point one past the
  // edge; with left 100 and width 700, x lands in 100..800.
  const QRect r = imageScreenRect();
  return QPoint(std::clamp(p.x(), r.left(), r.left() + r.width()), std::clamp(p.y(), r.top(), r.top() + r.height()));
}

// Changing the mode drops any gesture in progress, its auto-scroll and its temporary cursor, so a
// drag begun under the old mode cannot continue under the new one.
void TImageView::SetMouseInteractGeneral(TIEMouseInteract v) {
  if (v == fMouseInteract) return;
  fRectSelecting = fSelectMoving = fScrollDragging = false;
  fSelectResizing = ieNone;
  fAutoScrollTimer.stop();
  restoreCursor();
  fMouseInteract = v;
  Update();
}

// After a scroll, shifting the press point, anchor and previous point by the screen movement keeps
// them on the same image pixels.
void TImageView::ShiftMouseReference(int dx, int dy) {
  const QPoint d(dx, dy);
  fMouseDown += d;
  fAnchor += d;
  fPred += d;
}

// fCursor is left alone, so restoreCursor can return to it; 0 in fTemporaryCursor means no
// temporary cursor is shown.
void TImageView::setTemporaryCursor(int number) {
  if (fTemporaryCursor == number) return;
  fTemporaryCursor = number;
  QWidget::setCursor(cursorByNumber(number));
}

void TImageView::restoreCursor() {
  if (fTemporaryCursor == 0) return;
  fTemporaryCursor = 0;
  QWidget::setCursor(cursorByNumber(fCursor));
}

// --- grips --------------------------------------------------------------------------------

TIEGrip TImageView::gripAt(QPoint p) const {
  // Without grips every point is ieNone; sides count only when the point lies within the box's
  // span on the other axis.
  if (!hasGrips()) return ieNone;
  const SelRect b = selectionScreenBox();
  const QPoint corners[] = {{b.x1, b.y1}, {b.x2, b.y1}, {b.x2, b.y2}, {b.x1, b.y2}};
  const TIEGrip cornerGrips[] = {ieTopLeft, ieTopRight, ieBottomRight, ieBottomLeft};
  for (int i = 0; i < 4; ++i)
    if (std::abs(p.x() - corners[i].x()) <= kCornerGrip && std::abs(p.y() - corners[i].y()) <= kCornerGrip)
      return cornerGrips[i];
  const bool withinY = p.y() >= b.y1 && p.y() <= b.y2, withinX = p.x() >= b.x1 && p.x() <= b.x2;
  // Left is tested before right, so in a box narrower than 7 pixels a point near both sides
  // resizes the left one; e.g. x1 10, x2 14, x 12 gives ieLeftSide.
  if (withinY && std::abs(p.x() - b.x1) <= kSideGrip) return ieLeftSide;
  if (withinY && std::abs(p.x() - b.x2) <= kSideGrip) return ieRightSide;
  if (withinX && std::abs(p.y() - b.y1) <= kSideGrip) return ieTopSide;
  if (withinX && std::abs(p.y() - b.y2) <= kSideGrip) return ieBottomSide;
  return ieNone;
}

void TImageView::updateHoverCursor(QPoint p, Qt::KeyboardModifiers mods) {
  // Priority runs grip, then move inside a movable selection, then the add or subtract cross;
  // Shift wins when both Shift and Ctrl are held.
  if (!fMouseInteract.contains(miSelect)) return;
  switch (gripAt(p)) {
    case ieTopLeft:
    case ieBottomRight: setTemporaryCursor(crMoveDiagNW); return;
    case ieTopRight:
    case ieBottomLeft: setTemporaryCursor(crMoveDiagNE); return;
    case ieLeftSide:
    case ieRightSide: setTemporaryCursor(crMoveHoriz); return;
    case ieTopSide:
    case ieBottomSide: setTemporaryCursor(crMoveVert); return;
    default: break;
  }
  if (SelectionOptions.contains(iesoMoveable) && IsPointInsideSelection(p.x(), p.y())) {
    setTemporaryCursor(crMoveAll);
    return;
  }
  if (fCursor == crViewCross && (mods & Qt::ShiftModifier)) {
    setTemporaryCursor(crViewCrossAdd);
    return;
  }
  if (fCursor == crViewCross && (mods & Qt::ControlModifier)) {
    setTemporaryCursor(crViewCrossSub);
    return;
  }
  restoreCursor();
}

// --- selection gestures -------------------------------------------------------------------

void TImageView::rebuildRectangle(QPoint current, Qt::KeyboardModifiers mods) {
  const QPoint c = clampToImage(current);
  // A rectangle with no width or height on screen leaves the selection as it was.
  if (c.x() == fAnchor.x() || c.y() == fAnchor.y()) return;
  const int bx1 = XScr2Bmp(fAnchor.x()), by1 = YScr2Bmp(fAnchor.y());
  int bx2 = XScr2Bmp(c.x()), by2 = YScr2Bmp(c.y());
  // With ratio 0 the size comes from SelectionAbsWidth and SelectionAbsHeight, and the mouse only
  // matters for the check above.
  if (SelectionAspectRatio == 0) {  // fixed size from the press point
    bx2 = bx1 + SelectionAbsWidth;
    by2 = by1 + SelectionAbsHeight;
  }
  const bool square = SelectionAspectRatio < 0 && (mods & Qt::AltModifier);
  const SelRect r = buildSelectionRect(bx1, by1, bx2, by2, square, SelectionAspectRatio, image().Width(), image().Height());
  fSelected = true;
  // fStartingPolyCount is the point count taken at the press, so each move replaces the previous
  // rectangle of this drag; Ctrl passes 0 and Shift 1 to AddRectangle.
  if (mods & (Qt::ShiftModifier | Qt::ControlModifier)) {
    // The rectangle being drawn replaces what was added since the press.
    fVSel.TruncateTo(fStartingPolyCount);
    fVSel.AddRectangle(r, (mods & Qt::ControlModifier) ? 0 : 1);
  } else {
    fVSel.Clear();
    fSelMask.Empty();
    // Without modifiers the old selection and its mask are dropped and fMaskVersion is bumped.
    ++fMaskVersion;
    fVSel.AddRectangle(r, 1);
  }
  fVSel.Enabled = true;
  fVSel.Layout = TIEVectorizedSelection::LayoutRectangle;
  // Only a repaint is scheduled here; the full Update with a reason comes when the gesture ends.
  QWidget::update();
}

void TImageView::resizeWithGrip(QPoint current, bool keepRatio) {
  const int w = image().Width(), h = image().Height();
  // The pixel under the mouse is clamped into the image, so dragging outside pins the edge to the
  // border.
  const int bx = std::clamp(XScr2Bmp(current.x()), 0, w - 1), by = std::clamp(YScr2Bmp(current.y()), 0, h - 1);
  SelRect r = fVSel.LastRectangle();
  // The dragged edge follows the pixel under the mouse; right and bottom edges lie one past it.
  const bool left = fSelectResizing == ieTopLeft || fSelectResizing == ieBottomLeft || fSelectResizing == ieLeftSide;
  const bool right = fSelectResizing == ieTopRight || fSelectResizing == ieBottomRight || fSelectResizing == ieRightSide;
  const bool top = fSelectResizing == ieTopLeft || fSelectResizing == ieTopRight || fSelectResizing == ieTopSide;
  const bool bottom = fSelectResizing == ieBottomLeft || fSelectResizing == ieBottomRight || fSelectResizing == ieBottomSide;
  // Each edge stays at least one pixel from its opposite; e.g. x1 10, x2 50, the right grip over
  // pixel 30 gives x2 31, and over pixel 5 gives x2 11.
  if (left) r.x1 = std::min(bx, r.x2 - 1);
  if (right) r.x2 = std::max(bx + 1, r.x1 + 1);
  if (top) r.y1 = std::min(by, r.y2 - 1);
  if (bottom) r.y2 = std::max(by + 1, r.y1 + 1);
  // Alt keeps the width-to-height ratio: the height follows the width, or the width the
  // height for the top and bottom sides.
  if (keepRatio && fResizeStart.width() > 0 && fResizeStart.height() > 0) {
    if (left || right) {
      const int height = std::max(1, int(std::lround(double(r.width()) * fResizeStart.height() / fResizeStart.width())));
      // Top corners keep the bottom edge and move the top; every other horizontal grip keeps the
      // top and moves the bottom.
      if (top)
        r.y1 = std::max(r.y2 - height, 0);
      else
        r.y2 = std::min(r.y1 + height, h);
    } else {
      const int width = std::max(1, int(std::lround(double(r.height()) * fResizeStart.width() / fResizeStart.height())));
      r.x2 = std::min(r.x1 + width, w);
    }
  }
  fVSel.SetLastRectangle(r);
  QWidget::update();
}

void TImageView::shiftSelection(int dx, int dy) {
  const int w = image().Width(), h = image().Height();
  // The shift is reduced so that the selection stays wholly inside the image.
  dx = std::clamp(dx, -fVSel.RX1, w - fVSel.RX2);
  dy = std::clamp(dy, -fVSel.RY1, h - fVSel.RY2);
  if (dx == 0 && dy == 0) return;
  for (TPoint& p : fVSel.Points) {
    // Polygon break markers carry no coordinates and are skipped.
    if (p.x == TIEVectorizedSelection::kPolygonBreak) continue;
    p.x = std::clamp(p.x + dx, 0, w);
    p.y = std::clamp(p.y + dy, 0, h);
  }
  // UpdateBox recomputes RX1 to RY2 from the moved points, which the next call's clamp relies on.
  fVSel.UpdateBox();
  QWidget::update();
}

void TImageView::moveSelectionBy(QPoint current) {
  // Both points are converted to bitmap coordinates before subtracting, so at high zoom small
  // screen moves still add up across events instead of rounding to 0 each time.
  shiftSelection(XScr2Bmp(current.x()) - XScr2Bmp(fPred.x()), YScr2Bmp(current.y()) - YScr2Bmp(fPred.y()));
  fPred = current;
}

bool TImageView::autoScrollWanted(QPoint p) const {
  if (!fLeftDown) return false;
  // Grip resizing never auto-scrolls; moving does only with iesoCanScroll.
  if (!fRectSelecting && !(fSelectMoving && SelectionOptions.contains(iesoCanScroll))) return false;
  return !imageScreenRect().contains(p);
}

void TImageView::autoScrollStep() {
  if (!autoScrollWanted(fLastMouse)) {
    fAutoScrollTimer.stop();
    return;
  }
  const QRect r = imageScreenRect();
  const QPoint p = fLastMouse;
  // The scroll step is the distance past the edge, so it grows as the mouse goes further out; e.g.
  // left 100 and mouse x 80 give dx -20.
  const int dx = p.x() < r.left() ? p.x() - r.left() : p.x() > r.right() ? p.x() - r.right() : 0;
  const int dy = p.y() < r.top() ? p.y() - r.top() : p.y() > r.bottom() ? p.y() - r.bottom() : 0;
  const int64_t beforeX = fGeometry.viewX(), beforeY = fGeometry.viewY();
  const int64_t shownX = fGeometry.xAxis().snappedView(), shownY = fGeometry.yAxis().snappedView();
  SetViewXY(beforeX + dx, beforeY + dy);
  // At the scroll limit the timer stops itself until a mouse move starts it again.
  if (fGeometry.viewX() == beforeX && fGeometry.viewY() == beforeY) {  // the scroll position stopped changing
    fAutoScrollTimer.stop();
    return;
  }
  // The image moved on the screen by the change of the snapped position.
  ShiftMouseReference(int(shownX - fGeometry.xAxis().snappedView()), int(shownY - fGeometry.yAxis().snappedView()));
  // The gesture replays with the last mouse position and modifiers, since no mouse event arrives
  // while the mouse rests.
  if (fRectSelecting)
    rebuildRectangle(p, fLastMods);
  else
    moveSelectionBy(p);
  if (OnSelectionChanging) OnSelectionChanging(this);
}

void TImageView::finishSelectionGesture(QPoint p, Qt::KeyboardModifiers mods) {
  const bool gesture = fRectSelecting || fSelectResizing != ieNone || fSelectMoving;
  // A resize or move counts as moved even when the mouse never moved; only a rectangle drag
  // compares the release point with the anchor.
  const bool moved = clampToImage(p) != fAnchor || fSelectResizing != ieNone || fSelectMoving;
  if (gesture && moved) {
    // The mask is rebuilt from the rectangles after a move; after drawing or resizing a
    // rectangle, Shift and Ctrl add to or cut from what it held.
    if (fSelectMoving || !selectionModifiers(mods)) fSelMask.Empty();
    EndSelect();
    fRectSelecting = fSelectMoving = false;
    fSelectResizing = ieNone;
    fUpdateReason = ieurSelectionChanged;
    Update();
    if (OnSelectionChange) OnSelectionChange(this);
    return;
  }
  // A click, including one that started no gesture, falls through to deselection.
  fRectSelecting = fSelectMoving = false;
  fSelectResizing = ieNone;
  if (fSelected && !SelectionOptions.contains(iesoDisableOneClickDeselect)) {
    Deselect();
    if (OnSelectionChange) OnSelectionChange(this);
  }
}

// --- events -------------------------------------------------------------------------------

void TImageView::mousePressEvent(QMouseEvent* event) {
  const QPoint p = toClient(event->position());
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (OnMouseDown) OnMouseDown(this, event->button(), mods, p.x(), p.y());
  // A right press during a left drag is ignored so the drag's reference points stay intact.
  if (event->button() == Qt::RightButton && (event->buttons() & Qt::LeftButton)) return;
  fMouseDown = p;
  fAnchor = clampToImage(p);
  // The view position at the press is the base a scroll drag offsets from.
  fHSVX1 = fGeometry.viewX();
  fHSVY1 = fGeometry.viewY();
  fPred = fAnchor;
  fStartingPolyCount = fVSel.PointsCount();
  // Other buttons record reference points but start no gesture.
  if (event->button() != Qt::LeftButton) return;
  fLeftDown = true;
  fLastMouse = p;
  fLastMods = mods;

  if (fMouseInteract.contains(miSelect)) {
    const TIEGrip grip = gripAt(p);
    // Gesture priority is grip, then move (no Shift or Ctrl, a mask, inside, movable), then a new
    // rectangle unless new selections are disabled while one exists.
    if (grip != ieNone) {
      fSelectResizing = grip;
      fResizeStart = fVSel.LastRectangle();
    } else if (!selectionModifiers(mods) && !fSelMask.IsEmpty() && IsPointInsideSelection(p.x(), p.y()) &&
               SelectionOptions.contains(iesoMoveable)) {
      fSelectMoving = true;
    } else if (!(SelectionOptions.contains(iesoDisableNewSelection) && fSelected)) {
      fRectSelecting = true;
    }
  } else if (fMouseInteract.contains(miScroll)) {
    int64_t mx, my;
    fGeometry.maxView(mx, my);
    // The hand cursor and scroll drag start only when maxView reports room to scroll on some axis.
    fScrollDragging = mx > 0 || my > 0;
    if (fScrollDragging) setTemporaryCursor(crHand);
  }
}

void TImageView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = toClient(event->position());
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (OnMouseMove) OnMouseMove(this, mods, p.x(), p.y());
  // A left release outside the widget can leave fLeftDown set, so the live button state is checked
  // too.
  if (!fLeftDown || !(event->buttons() & Qt::LeftButton)) {
    updateHoverCursor(p, mods);
    return;
  }
  fLastMouse = p;
  fLastMods = mods;
  if (fScrollDragging) {
    // Each move sets the view from the press position, not incrementally; e.g. rate 1 and a 30
    // pixel drag right give viewX equal to the start minus 30.
    SetViewXY(fHSVX1 - truncTo64((p.x() - fMouseDown.x()) * MouseScrollRate),
              fHSVY1 - truncTo64((p.y() - fMouseDown.y()) * MouseScrollRate));
    return;
  }
  // The timer starts only here; autoScrollStep stops it when scrolling is no longer wanted.
  if (autoScrollWanted(p) && !fAutoScrollTimer.isActive()) fAutoScrollTimer.start();
  if (fRectSelecting) rebuildRectangle(p, mods);
  if (fSelectResizing != ieNone) resizeWithGrip(p, mods & Qt::AltModifier);
  if (fSelectMoving) moveSelectionBy(p);
  if (selectionInProgress() && OnSelectionChanging) OnSelectionChanging(this);
}

void TImageView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = toClient(event->position());
  if (OnMouseUp) OnMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
  // Only the left button ends a gesture, and only one that began with a left press.
  if (event->button() != Qt::LeftButton || !fLeftDown) return;
  fLeftDown = false;
  fAutoScrollTimer.stop();
  if (fScrollDragging) {
    fScrollDragging = false;
    // The release position is applied once more so the view matches where the mouse let go.
    SetViewXY(fHSVX1 - truncTo64((p.x() - fMouseDown.x()) * MouseScrollRate),
              fHSVY1 - truncTo64((p.y() - fMouseDown.y()) * MouseScrollRate));
    restoreCursor();
    return;
  }
  if (fMouseInteract.contains(miSelect)) finishSelectionGesture(p, event->modifiers());
}

void TImageView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (OnDblClick) OnDblClick(this);
  // Qt sends press, release, double-click, release; treating the double-click as a press gives the
  // last release a press to pair with.
  mousePressEvent(event);
}

void TImageView::leaveEvent(QEvent* event) {
  // While dragging, the gesture's cursor stays even outside the widget.
  if (!fLeftDown) restoreCursor();
  TIEView::leaveEvent(event);
}

}  // namespace vm
