// TImageVect: editing a memo in place. The editor is a hidden child of the view; while it
// shows, the view leaves the memo to it and passes its focus on to it.
#include <QKeyEvent>

#include "vect/image_vect.h"
#include "vect/text_control.h"

namespace vm {

// The editor's Escape ends editing; its key and cursor callbacks forward to the view's events.
void TImageVect::createTextControl() {
  fTextControl = new TIETextControl(this);
  fTextControl->onEscape = [this] { endTextEditing(); };
  fTextControl->onKeyDown = [this](int& key, Qt::KeyboardModifiers mods) {
    if (OnTextKeyDown) OnTextKeyDown(this, key, mods);
  };
  fTextControl->onCursorMoved = [this] {
    if (OnTextEditCursorMoved) OnTextEditCursorMoved(this);
  };
}

void TImageVect::placeTextEditor() {
  // Keeps the editor over the memo's screen rect and at the current zoom; paintEvent calls it
  // while editing.
  fTextControl->place(objectScreenRect(fTextEditing).translated(clientOrigin()), ZoomX() / 100.0, ZoomY() / 100.0);
}

// Ends any current editing first. Returns false for dead handles and for objects that are not
// editable memos.
bool TImageVect::startTextEditing(int hobj) {
  endTextEditing();
  const int h = liveHandle(hobj);
  if (h < 0) return false;
  TIEVObject& o = object(h);
  if (o.Kind != iekMEMO || !o.TextEditable) return false;
  // Set before begin so that screen painting leaves this memo to the editor.
  fTextEditing = h;
  fTextControl->begin(o, objectScreenRect(h).translated(clientOrigin()), ZoomX() / 100.0, ZoomY() / 100.0,
                      MaxTextLength);
  Update();
  if (OnActivateTextEdit) OnActivateTextEdit(this);
  if (OnTextEdit) OnTextEdit(this, h, fTextControl);
  return true;
}

bool TImageVect::endTextEditing() {
  if (fTextEditing < 0) return false;
  fTextEditing = -1;  // first: the handlers below may start or end editing again
  fTextControl->end();
  if (OnDeactivateTextEdit) OnDeactivateTextEdit(this);
  // Focus goes back from the editor to the view.
  setFocus();
  vectorialChanged();
  Update();
  return true;
}

// Outside edit mode this returns a default-built info.
std::unique_ptr<TIEMemoEditCharInfo> TImageVect::MemoEditingGetCharInfo() const {
  auto info = std::make_unique<TIEMemoEditCharInfo>();
  if (!IsEditMode()) return info;
  const TIECharInfo& f = fTextControl->editor()->currentFormat();
  info->Font = TIEFont{f.name, f.height, f.style, f.color};
  info->Align = f.align;
  return info;
}

void TImageVect::MemoEditingSetCharInfo(const TIEMemoEditCharInfo& info) {
  if (!IsEditMode()) return;
  MemoEditor& editor = *fTextControl->editor();
  TIECharInfo font = editor.currentFormat();
  font.name = info.Font.Name;
  font.height = info.Font.Height;
  font.style = info.Font.Style;
  font.color = info.Font.Color;
  editor.setXFont(font);
  // Alignment is inserted only when it differs from the current one.
  if (info.Align != editor.currentFormat().align) editor.insertAlign(info.Align);
  fTextControl->refresh();
  fTextControl->setFocus();
}

void TImageVect::keyPressEvent(QKeyEvent* event) {
  // Shift, Ctrl and Alt count as modifiers; others do not.
  const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
  // Escape is consumed only when it actually ended editing.
  if (event->key() == Qt::Key_Escape && endTextEditing()) return;
  // F2 opens the first selected object in the editor; when that fails, the key goes to the base
  // view.
  if (event->key() == Qt::Key_F2 && plain && SelObjectsCount() > 0 && !IsEditMode() && startTextEditing(SelObjects(0)))
    return;
  TImageView::keyPressEvent(event);
}

void TImageVect::focusInEvent(QFocusEvent* event) {
  TImageView::focusInEvent(event);
  // While editing, focus that the view receives passes to the editor.
  if (IsEditMode()) fTextControl->setFocus();
}

}  // namespace vm
