// TImageView: the keyboard and the clipboard. Arrow keys move (or with Ctrl resize) the
// selection, or scroll the view without one, before the form's key handler runs; Ctrl+C,
// Ctrl+X and Ctrl+V copy, cut and paste the selection or the whole image.
#include <QCursor>
#include <QKeyEvent>
#include <algorithm>

#include "platform/cursors.h"
#include "view/fill_value.h"
#include "view/image_view.h"
#include "view/view_clipboard.h"

namespace vm {

bool TImageView::handleArrowKey(int key, Qt::KeyboardModifiers mods) {
  int dx = 0, dy = 0;
  switch (key) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: return false;
  }
  const int step = (mods & Qt::ShiftModifier) ? 10 : 1;
  if (fSelected && SelectionOptions.contains(iesoAllowMoveByKeyboard) && !fVSel.Points.empty()) {
    if (mods & Qt::ControlModifier) {
      // Ctrl moves the bottom-right corner instead.
      SelRect r = fVSel.LastRectangle();
      r.x2 = std::clamp(r.x2 + dx * step, r.x1 + 1, image().Width());
      r.y2 = std::clamp(r.y2 + dy * step, r.y1 + 1, image().Height());
      fVSel.SetLastRectangle(r);
    } else {
      shiftSelection(dx * step, dy * step);
    }
    fSelMask.Empty();
    EndSelect();
    fUpdateReason = ieurSelectionChanged;
    Update();
  } else {
    SetViewXY(fGeometry.viewX() + dx * step, fGeometry.viewY() + dy * step);
  }
  return true;
}

void TImageView::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (handleArrowKey(key, mods)) {
    if (OnKeyDown) OnKeyDown(this, key, mods);
    return;
  }
  if (OnKeyDown) OnKeyDown(this, key, mods);
  if (key == 0) return;  // the handler consumed it
  if (fMouseInteract.contains(miSelect) && (key == Qt::Key_Shift || key == Qt::Key_Control) && !fLeftDown)
    updateHoverCursor(toClient(mapFromGlobal(QCursor::pos())), mods);
  handleShortcut(key, mods);
}

void TImageView::keyReleaseEvent(QKeyEvent* event) {
  int key = event->key();
  if (OnKeyUp) OnKeyUp(this, key, event->modifiers());
  if (fTemporaryCursor == crViewCrossAdd || fTemporaryCursor == crViewCrossSub) restoreCursor();
}

bool TImageView::event(QEvent* event) {
  // Copy, cut and paste reach the view even when a window shortcut uses the same keys.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool copyPaste = (key->modifiers() & Qt::ControlModifier) &&
                           (key->key() == Qt::Key_C || key->key() == Qt::Key_X || key->key() == Qt::Key_V);
    if (copyPaste) {
      event->accept();
      return true;
    }
  }
  return TIEView::event(event);
}

void TImageView::handleShortcut(int key, Qt::KeyboardModifiers mods) {
  if (!(mods & Qt::ControlModifier)) return;  // Delete and Ctrl+A act on layers: the view has one
  switch (key) {
    case Qt::Key_C: CopyToClipboard(); break;
    case Qt::Key_X: CutToClipboard(); break;
    case Qt::Key_V: PasteFromClipboard(); break;
    default: break;
  }
}

// --- clipboard ----------------------------------------------------------------------------

namespace {

// Undo captions and operation codes of the clipboard edits.
constexpr int kOpCut = 111, kOpCutSelection = 87, kOpPaste = 71, kOpPasteSelection = 88;

}  // namespace

// Cut and paste can be undone like the processing engine's edits.
void TImageView::saveUndoFor(const char* caption, int operation) {
  TImageProc& proc = Proc();
  if (proc.AutoUndo) proc.SaveUndo(caption, ieuImage, true, operation);
}

void TImageView::CopyToClipboard() {
  if (image().IsEmpty()) return;
  TIEBitmap copy;
  if (fSelected)
    CopySelectionToBitmap(copy, true);
  else
    copy.Assign(image());
  if (!copy.IsEmpty()) copyToSystemClipboard(copy);
}

void TImageView::CutToClipboard() {
  CopyToClipboard();
  if (!fSelected || fSelMask.IsEmpty()) {
    saveUndoFor("Cut", kOpCut);
    Blank();
    document()->SetModified(true);
    return;
  }
  saveUndoFor("Cut Selection", kOpCutSelection);
  // The cut area takes the background colour, run by run along each row.
  const double background = fillValueFor(image(), ColorToRGB(fBackground));
  for (int y = fSelMask.Y1; y <= fSelMask.Y2; ++y)
    for (int x = fSelMask.X1; x <= fSelMask.X2;) {
      if (!fSelMask.GetPixel(x, y)) {
        ++x;
        continue;
      }
      int end = x;
      while (end + 1 <= fSelMask.X2 && fSelMask.GetPixel(end + 1, y)) ++end;
      image().FillRect(x, y, end, y, background);
      x = end + 1;
    }
  fUpdateReason = ieurImageEdited;
  Update();
  ImageChange(1);
}

bool TImageView::PasteFromClipboard() {
  TIEBitmap pasted;
  if (!pasteFromSystemClipboard(pasted)) return false;
  pasteInto(pasted);
  return true;
}

void TImageView::pasteInto(const TIEBitmap& pasted) {
  if (!fSelected || fSelMask.IsEmpty()) {
    saveUndoFor("Paste", kOpPaste);
    image().Assign(pasted);
  } else {
    saveUndoFor("Paste", kOpPasteSelection);
    // Stretched over the selection's box, written where the mask is set.
    if (image().PixelFormat() == ie8p || image().PixelFormat() == ie1g) image().SetPixelFormat(ie24RGB);
    const int bx = fSelMask.X1, by = fSelMask.Y1;
    const int bw = fSelMask.X2 - bx + 1, bh = fSelMask.Y2 - by + 1;
    const TIEBitmap* pastedAlpha = pasted.AlphaChannelOpt();
    TIEBitmap* alpha = image().AlphaChannelOpt();
    for (int y = 0; y < bh; ++y) {
      const int sy = int(int64_t(y) * pasted.Height() / bh);
      for (int x = 0; x < bw; ++x) {
        if (!fSelMask.GetPixel(bx + x, by + y)) continue;
        const int sx = int(int64_t(x) * pasted.Width() / bw);
        image().SetPixels(bx + x, by + y, pasted.GetPixels(sx, sy));
        if (alpha) alpha->SetPixels_ie8(bx + x, by + y, pastedAlpha ? pastedAlpha->GetPixels_ie8(sx, sy) : 255);
      }
    }
  }
  fUpdateReason = ieurImageEdited;
  Update();
  ImageChange(1);
}

}  // namespace vm
