/*
 * Runs the in-place memo editor widget: begin creates a MemoEditor over the memo and shows the
 * widget at the memo's screen rectangle, end finishes the editor and drops it, and every handler
 * does nothing while no editor exists. Key, mouse and input-method events are turned into memo
 * coordinates or key codes and handed to the editor, after which cursorMoved grows the widget to
 * the memo's zoomed height and repaints. The zoom in fZx and fZy, set by place, is shared by
 * painting, the caret and the mapping from widget to memo pixels. An accessibility factory,
 * installed once per process, reports the memo text as the value of an editable text.
 */
#include "vect/text_control.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "platform/qt_color.h"
#include "vect/memo_painter.h"
#include "vect/text_format.h"

namespace vm {

namespace {

// Screen readers see an editable text holding the memo's text.
class TextControlAccessible : public QAccessibleWidget {
 public:
  explicit TextControlAccessible(TIETextControl* w) : QAccessibleWidget(w, QAccessible::EditableText) {}
  // While editing, the Value text is the editor's current text; every other query, and Value with
  // no editor, falls back to the widget's default.
  QString text(QAccessible::Text t) const override {
    const auto* control = static_cast<const TIETextControl*>(widget());
    if (t == QAccessible::Value && control->editor()) return control->editor()->text();
    return QAccessibleWidget::text(t);
  }
};

// Qt asks the factory for each object needing an accessible interface; it answers only for this
// class, matched by its qualified name, and returns null for everything else so other factories or
// Qt's default handle them.
QAccessibleInterface* textControlAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String("vm::TIETextControl") && object && object->isWidgetType())
    return new TextControlAccessible(static_cast<TIETextControl*>(object));
  return nullptr;
}

}  // namespace

TIETextControl::TIETextControl(QWidget* parent) : QWidget(parent) {
  // A function-local static is initialised once, so the factory is installed on the first
  // construction only, however many controls exist.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(textControlAccessible);
    return true;
  }();
  (void)factoryInstalled;
  // Without this attribute Qt sends no input-method events or queries, so text composed through an
  // input method could not be typed.
  setAttribute(Qt::WA_InputMethodEnabled);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::IBeamCursor);
  setAccessibleName(tr("Text"));
  // Stays hidden until begin; the same widget is reused for each memo edited.
  hide();
}

TIETextControl::~TIETextControl() = default;

void TIETextControl::begin(TIEVObject& memo, const QRect& rect, double zx, double zy, int maxLength) {
  fEditor = std::make_unique<MemoEditor>(memo);
  fEditor->maxLength = maxLength;
  // Copied at start, so a later change to dialogs takes effect from the next begin.
  fEditor->dialogs = dialogs;
  // Placed after the editor exists, so place can stretch the height to the laid-out memo.
  place(rect, zx, zy);
  show();
  raise();
  setFocus();
}

// The preedit is cleared before finish so nothing still composing gets painted; a second end finds
// no editor and returns.
void TIETextControl::end() {
  if (!fEditor) return;
  fPreedit.clear();
  fEditor->finish();
  fEditor.reset();
  hide();
}

void TIETextControl::place(const QRect& rect, double zx, double zy) {
  QRect r = rect;
  // The height only grows to fit: the larger of the given height and the memo height times zy,
  // rounded up. E.g. a rect 40 high with a memo 30 high at zy 1.5 gives ceil(45) = 45.
  if (fEditor) r.setHeight(std::max(rect.height(), int(std::ceil(fEditor->height() * zy))));
  // Unchanged geometry and zoom return early, so calling place on every scroll causes no extra
  // repaint.
  if (r == geometry() && zx == fZx && zy == fZy) return;
  fZx = zx;
  fZy = zy;
  setGeometry(r);
  update();
}

void TIETextControl::refresh() { changed(); }

QPoint TIETextControl::toMemo(QPointF p) const {
  // Flooring divides towards minus infinity: at zx 2 widget x 0 and 1 both map to memo x 0, and x
  // -1 maps to -1, not 0.
  return QPoint(int(std::floor(p.x() / fZx)), int(std::floor(p.y() / fZy)));
}

QRect TIETextControl::caretRect() const {
  if (!fEditor) return QRect();
  const MemoCaret c = fEditor->caret();
  // One pixel wide and at least one high, scaled from the editor's caret by truncation; an empty
  // rectangle when not editing.
  return QRect(int(std::trunc(c.x * fZx)), int(std::trunc(c.y * fZy)), 1, std::max(1, int(std::trunc(c.height * fZy))));
}

void TIETextControl::changed() {
  if (!fEditor) return;
  // Unlike place, this only enlarges: a memo that got shorter keeps its taller widget until the
  // next place.
  const int wanted = int(std::ceil(fEditor->height() * fZy));
  if (wanted > height()) resize(width(), wanted);
  update();
}

void TIETextControl::cursorMoved() {
  changed();
  if (onCursorMoved) onCursorMoved();
}

void TIETextControl::paintEvent(QPaintEvent*) {
  if (!fEditor) return;
  QPainter painter(this);
  MemoPaintOptions options;
  options.selStart = fEditor->selStart();
  options.selStop = fEditor->selStop();
  MemoLayout& layout = fEditor->layout();
  // The target height comes from the layout, not the widget, so lines are drawn at their own
  // scaled size.
  const QRect target(0, 0, width(), int(std::ceil(layout.height() * fZy)));
  paintMemo(painter, layout, target, fZx, fZy, options);
  if (!fPreedit.isEmpty()) paintPreedit(painter);
  // The caret inverts what is under it, so it shows on any background.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.fillRect(caretRect(), Qt::white);
}

bool TIETextControl::event(QEvent* event) {
  // While editing, every key is the editor's: window short cuts (Delete, arrows, Enter) wait.
  if (event->type() == QEvent::ShortcutOverride && fEditor) {
    // Accepting the override makes Qt deliver the key to keyPressEvent instead of firing a short
    // cut; with no editor short cuts work as usual.
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void TIETextControl::keyPressEvent(QKeyEvent* event) {
  if (!fEditor) return;
  const int pressed = event->key();  // 0 for some characters typed through a layout
  int key = pressed;
  const Qt::KeyboardModifiers mods = event->modifiers();
  // The handler receives key by reference and may rewrite it.
  if (onKeyDown) onKeyDown(key, mods);
  // A key Qt reported as 0 is never taken as consumed, since it cannot be told from one set to 0;
  // the editor test covers a handler that called end.
  if ((pressed != 0 && key == 0) || !fEditor) return;  // consumed, or editing ended by the handler
  if (key == Qt::Key_Escape) {
    if (onEscape) onEscape();
    return;
  }
  // Keys the editor does not handle are typed as their text, but not with Ctrl, Alt or Meta held,
  // so unknown short cuts insert nothing; Shift alone still types.
  if (!fEditor->keyDown(key, mods) && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
    fEditor->type(event->text());
  cursorMoved();
}

void TIETextControl::inputMethodEvent(QInputMethodEvent* event) {
  event->accept();
  if (!fEditor) return;
  // Each event replaces the preedit, so an empty preedit string removes composing text once it is
  // committed or cancelled.
  fPreedit = event->preeditString();
  if (!event->commitString().isEmpty()) {
    fEditor->type(event->commitString());
    cursorMoved();
  }
  update();
}

// The text an input method is composing, underlined at the caret until it is committed.
void TIETextControl::paintPreedit(QPainter& painter) {
  const TIECharInfo& f = fEditor->currentFormat();
  // The preedit uses the format at the caret scaled by the vertical zoom, so it looks like the
  // text it will become.
  QFont font = qFontOf(f.name, scaledLogicalHeight(f.height, fZy), f.style);
  font.setUnderline(true);
  const QFontMetrics fm(font);
  const QRect caret = caretRect();
  // The box's bottom lines up with the caret's bottom, its height is the font's line height and
  // its width the preedit's advance; it is filled white so the memo beneath does not show through.
  const QRect box(caret.left(), caret.bottom() - fm.height() + 1, fm.horizontalAdvance(fPreedit), fm.height());
  painter.fillRect(box, Qt::white);
  painter.setFont(font);
  // A format colour of clNone draws as colour 0.
  painter.setPen(qColorOf(f.color == clNone ? 0 : f.color));
  painter.drawText(box.left(), box.top() + fm.ascent(), fPreedit);
}

QVariant TIETextControl::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (!fEditor) return QWidget::inputMethodQuery(query);
  switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: return caretRect();
    case Qt::ImCursorPosition: return fEditor->cursor();
    // The anchor is whichever selection end the cursor is not on; with no selection both ends
    // equal the cursor.
    case Qt::ImAnchorPosition: return fEditor->cursor() == fEditor->selStart() ? fEditor->selStop() : fEditor->selStart();
    case Qt::ImSurroundingText: return fEditor->text();
    case Qt::ImCurrentSelection:
      // Positions are indexes into the editor's UTF-16 text, the same units as the cursor and
      // anchor answers.
      return fEditor->text().mid(fEditor->selStart(), fEditor->selStop() - fEditor->selStart());
    default: return QWidget::inputMethodQuery(query);
  }
}

void TIETextControl::mousePressEvent(QMouseEvent* event) {
  if (!fEditor || event->button() != Qt::LeftButton) return;
  // Focus is taken first so the following keys reach the editor; the press goes to the editor in
  // memo pixels with the Shift state.
  setFocus();
  fEditor->pressAt(toMemo(event->position()), event->modifiers() & Qt::ShiftModifier);
  cursorMoved();
}

void TIETextControl::mouseMoveEvent(QMouseEvent* event) {
  // Only movement with the left button held reaches the editor; hovering does nothing.
  if (!fEditor || !(event->buttons() & Qt::LeftButton)) return;
  fEditor->dragTo(toMemo(event->position()));
  cursorMoved();
}

void TIETextControl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!fEditor || event->button() != Qt::LeftButton) return;
  fEditor->selectWordAt(toMemo(event->position()));
  cursorMoved();
}

// Tab stays in the editor instead of moving the focus away.
bool TIETextControl::focusNextPrevChild(bool) { return false; }

}  // namespace vm
