// The memo editor's keys: the cursor keys (Ctrl for words and the whole text, Shift to extend
// the selection), the editing keys, Shift+F1/F2 and the short cuts of MemoShortCuts.
#include <QKeySequence>

#include "vect/memo_dialogs.h"
#include "vect/memo_editor.h"

namespace vm {

// The position of a combination in this array picks its action in shortCut, so the entries follow
// the order of the ies indexes; reordering them changes which key does what. The array is
// writable, so keys can be reassigned while running.
std::array<QKeyCombination, kMemoShortCutCount> MemoShortCuts = {
    Qt::CTRL | Qt::Key_L, Qt::CTRL | Qt::Key_E, Qt::CTRL | Qt::Key_R, Qt::CTRL | Qt::Key_J,
    Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_X, Qt::CTRL | Qt::Key_V, Qt::CTRL | Qt::Key_F,
    Qt::CTRL | Qt::Key_B, Qt::CTRL | Qt::Key_I, Qt::CTRL | Qt::Key_U, Qt::CTRL | Qt::Key_G,
};

// Shift+F1 steps the font size down and Shift+F2 up; otherwise cursor keys, editing keys and short
// cuts are tried in turn, and false tells the caller to type the key as text.
bool MemoEditor::keyDown(int key, Qt::KeyboardModifiers mods) {
  // Only Shift, Ctrl, Alt and Meta are kept, so a keypad flag does not stop a combination from
  // matching.
  const Qt::KeyboardModifiers keyMods = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (keyMods == Qt::ShiftModifier && (key == Qt::Key_F1 || key == Qt::Key_F2)) {
    stepFontSize(key == Qt::Key_F1 ? -1 : 1);
    return true;
  }
  return cursorKey(key, keyMods) || editKey(key, keyMods) || shortCut(QKeyCombination(keyMods, Qt::Key(key)));
}

bool MemoEditor::cursorKey(int key, Qt::KeyboardModifiers mods) {
  const bool ctrl = mods & Qt::ControlModifier;
  int pos = 0;
  switch (key) {
    case Qt::Key_Left: pos = ctrl ? wordLeft(fCursor) : prevChar(fCursor); break;
    case Qt::Key_Right: pos = ctrl ? wordRight(fCursor) : nextChar(fCursor); break;
    case Qt::Key_Up: pos = verticalMove(-1); break;
    case Qt::Key_Down: pos = verticalMove(1); break;
    // Ctrl+Home and Ctrl+End go to the start and end of the whole text; without Ctrl, to those of
    // the current line.
    case Qt::Key_Home: pos = ctrl ? 0 : lineStart(fCursor); break;
    case Qt::Key_End: pos = ctrl ? int(text().size()) : lineEnd(fCursor); break;
    default: return false;
  }
  // With Shift held the other end of the selection stays where it was.
  moveTo(pos, mods & Qt::ShiftModifier);
  trackFormat();
  return true;
}

bool MemoEditor::editKey(int key, Qt::KeyboardModifiers mods) {
  if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  switch (key) {
    case Qt::Key_Backspace:
      // With no selection the anchor is set one character back, so deleteSelection removes just
      // that character.
      if (!hasSelection()) fAnchor = prevChar(fCursor);
      deleteSelection();
      return true;
    case Qt::Key_Delete:
      if (!hasSelection()) fAnchor = nextChar(fCursor);
      deleteSelection();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      deleteSelection();
      insertRun(QString(QChar(10)));  // a new paragraph never replaces a character
      return true;
    case Qt::Key_Insert:
      fInsMode = !fInsMode;
      return true;
    default: return false;
  }
}

bool MemoEditor::shortCut(QKeyCombination combination) {
  // The search stops at the first equal entry; a combination in none leaves which at
  // kMemoShortCutCount, which falls to default and returns false.
  int which = 0;
  while (which < kMemoShortCutCount && MemoShortCuts[size_t(which)] != combination) ++which;
  switch (which) {
    case iesLEFTALIGN: insertAlign(iejLeft); break;
    case iesCENTERALIGN: insertAlign(iejCenter); break;
    case iesRIGHTALIGN: insertAlign(iejRight); break;
    case iesJUSTIFIED: insertAlign(iejJustify); break;
    case iesCOPY: copyToClipboard(); break;
    case iesCUT: cutToClipboard(); break;
    case iesPASTE: pasteFromClipboard(); break;
    case iesBOLD: toggleStyle(fsBold); break;
    case iesITALIC: toggleStyle(fsItalic); break;
    case iesUNDERLINE: toggleStyle(fsUnderline); break;
    case iesFONTSELECT: {
      TIECharInfo f = fCurrent;
      // With the font locked nothing changes, yet the key still counts as handled and is not
      // typed; the dialog edits a copy that is applied only when confirmed.
      if (!fMemo.FontLocked && dialogsOrDefault().chooseFont(f)) setXFont(f);
      break;
    }
    case iesBACKCOLORSELECT: {
      TColor c = fCurrent.brushColor;
      if (!fMemo.FontLocked && dialogsOrDefault().chooseColor(c)) setBackColor(c);
      break;
    }
    default: return false;
  }
  return true;
}

}  // namespace vm
