// TIETextControl: the in-place memo editor, a child of the view laid over the memo's screen
// rectangle. It draws the memo at the view's zoom with the selection and a caret; where the
// memo has no solid background the view under it shows through. Keys, the mouse and input
// methods go to a MemoEditor, which holds all the editing logic; text an input method is still
// composing shows underlined at the caret.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "vect/memo_editor.h"

namespace vm {

class TIETextControl : public QWidget {
  Q_OBJECT

 public:
  explicit TIETextControl(QWidget* parent);
  ~TIETextControl() override;

  // Starts editing memo over rect (pixels of the parent), zx and zy parent pixels per bitmap
  // pixel, and shows and focuses the editor.
  void begin(TIEVObject& memo, const QRect& rect, double zx, double zy, int maxLength);
  // Hands the buffers back tidied (unused records dropped, the auto-sized height written to
  // the memo) and hides the editor.
  void end();
  bool editing() const { return fEditor != nullptr; }
  // The editing logic; null while not editing.
  MemoEditor* editor() const { return fEditor.get(); }
  // Follows the memo after the view scrolled or zoomed; a memo grown by auto-size keeps its
  // height.
  void place(const QRect& rect, double zx, double zy);
  // Redraws after the memo was changed from outside (the view's format controls).
  void refresh();

  MemoDialogs* dialogs = nullptr;  // null: the platform's font and colour dialogs
  // Every key pressed in the editor, first; setting key to 0 consumes it.
  std::function<void(int& key, Qt::KeyboardModifiers mods)> onKeyDown;
  std::function<void()> onEscape;
  std::function<void()> onCursorMoved;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  QPoint toMemo(QPointF p) const;
  QRect caretRect() const;
  void paintPreedit(QPainter& painter);
  // After an edit or a cursor move: the height follows an auto-sizing memo, then a repaint.
  void changed();
  void cursorMoved();

  std::unique_ptr<MemoEditor> fEditor;
  double fZx = 1, fZy = 1;
  QString fPreedit;  // what an input method is composing, not yet text
};

}  // namespace vm
