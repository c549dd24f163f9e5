// TImageVect: the tools and the mouse. Left-button events go to the interaction controller
// while a tool of the layer is active; the view's own interactions take the rest. A held
// button also switches painting to fast drawing until the mouse has rested for 50 ms.
#include <QMouseEvent>

#include "platform/cursors.h"
#include "vect/image_vect.h"

namespace vm {

namespace {

constexpr int kMouseStableMs = 50;

}  // namespace

void TImageVect::SetMouseInteractVt(TIEMouseInteractVt v) {
  CancelInteracts();
  if (v == fMouseInteractVt) return;
  const ToolChange change = resolveToolChange(fMouseInteractVt, v);
  fMouseInteractVt = change.tools;
  restoreCursor();
  if (change.clearsGeneral) TImageView::SetMouseInteractGeneral({});
}

void TImageVect::SetMouseInteractGeneral(TIEMouseInteract v) {
  if (!v.empty()) {
    TIEMouseInteractVt kept;
    for (TIEMouseInteractVtItems item : {miArea, miLineLen, miUnStampMode})
      if (fMouseInteractVt.contains(item)) kept.include(item);
    fMouseInteractVt = kept;
  }
  CancelInteracts();
  TImageView::SetMouseInteractGeneral(v);
}

void TImageVect::CancelInteracts() {
  fInteraction.cancel();
  endTextEditing();
}

void TImageVect::mouseStable() {
  fFastDrawing = false;
  Update();
}

void TImageVect::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) endTextEditing();
  TImageView::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  fLeftHeld = true;
  fMouseStableTimer.stop();
  if (!fMouseInteractVt.empty()) fInteraction.buttonDown(toClient(event->position()), event->modifiers(), false);
}

void TImageVect::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) endTextEditing();
  TImageView::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton) return;
  fLeftHeld = true;
  if (!fMouseInteractVt.empty()) fInteraction.buttonDown(toClient(event->position()), event->modifiers(), true);
}

void TImageVect::mouseMoveEvent(QMouseEvent* event) {
  TImageView::mouseMoveEvent(event);
  if (fMouseInteractVt.empty()) return;
  const QPoint p = toClient(event->position());
  if (fLeftHeld && (event->buttons() & Qt::LeftButton))
    fInteraction.move(p, event->modifiers());
  else
    showHoverCursor(p);
}

// Put tools show a cross; in select mode a grip shows the way it resizes.
void TImageVect::showHoverCursor(QPoint p) {
  if (!fMouseInteractVt.contains(miObjectSelect)) {
    setTemporaryCursor(crCross);
    return;
  }
  switch (fInteraction.gripAt(p)) {
    case iegrTopLeft:
    case iegrBottomRight: setTemporaryCursor(crMoveDiagNW); break;
    case iegrTopRight:
    case iegrBottomLeft: setTemporaryCursor(crMoveDiagNE); break;
    case iegrLeft:
    case iegrRight: setTemporaryCursor(crMoveHoriz); break;
    case iegrUpper:
    case iegrBottom: setTemporaryCursor(crMoveVert); break;
    case iegrTranslation: setTemporaryCursor(crMoveAll); break;
    default: restoreCursor(); break;
  }
}

void TImageVect::mouseReleaseEvent(QMouseEvent* event) {
  TImageView::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !fLeftHeld) return;
  fLeftHeld = false;
  if (!fMouseInteractVt.empty()) fInteraction.buttonUp(toClient(event->position()), event->modifiers());
  if (fFastDrawing) fMouseStableTimer.start(kMouseStableMs);
}

}  // namespace vm
