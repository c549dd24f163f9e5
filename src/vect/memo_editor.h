// The editing logic of a memo, without a widget: the text buffer operations, the cursor and
// selection, the format the next typed character takes (the current format), the key table
// and short cuts, alignment and font changes, and the clipboard. The editor works on the
// memo's own Text, TextFormat and TextFormatRef; finish() tidies them when editing ends.
//
// Positions are UTF-16 units, 0 before the first character. A surrogate pair is one character:
// the cursor never stands between its halves and it is deleted whole.
#pragma once

#include <QKeyCombination>
#include <QPoint>
#include <Qt>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>

#include "vect/memo_layout.h"
#include "vect/vobject.h"

class QMimeData;

namespace vm {

class MemoDialogs;

enum TIEMemoShortCut {
  iesLEFTALIGN,
  iesCENTERALIGN,
  iesRIGHTALIGN,
  iesJUSTIFIED,
  iesCOPY,
  iesCUT,
  iesPASTE,
  iesFONTSELECT,
  iesBOLD,
  iesITALIC,
  iesUNDERLINE,
  iesBACKCOLORSELECT,
};
inline constexpr int kMemoShortCutCount = iesBACKCOLORSELECT + 1;

// The key combinations of the editor's short cuts, for every memo editor of the program.
extern std::array<QKeyCombination, kMemoShortCutCount> MemoShortCuts;

// The format at the editing cursor as the program's font and alignment controls see it.
struct TIEMemoEditCharInfo {
  TIEFont Font;
  TIEAlignment Align = iejLeft;
};

class MemoEditor {
 public:
  // Starts editing memo: formatting made usable, cursor and selection at 0, the current format
  // the memo's default. The memo must outlive the editor.
  explicit MemoEditor(TIEVObject& memo);

  // Drops the records no character uses any more. The buffers stay the memo's.
  void finish();

  // Settings ---------------------------------------------------------------------------------
  int maxLength = 0;        // UTF-16 units; 0: no limit. Typing past it beeps.
  std::function<void()> onBeep;  // default: the platform's beep
  MemoDialogs* dialogs = nullptr;  // default: the platform's font and colour dialogs

  // State ------------------------------------------------------------------------------------
  const QString& text() const { return fMemo.Text; }
  int cursor() const { return fCursor; }
  int selStart() const { return std::min(fAnchor, fCursor); }
  int selStop() const { return std::max(fAnchor, fCursor); }
  bool hasSelection() const { return fAnchor != fCursor; }
  bool insertMode() const { return fInsMode; }
  const TIECharInfo& currentFormat() const { return fCurrent; }
  const TIEVObject& memo() const { return fMemo; }
  MemoLayout& layout() { return fLayout; }
  // The memo's height in bitmap pixels, grown to hold the text when it auto-sizes.
  int height();

  // Editing ----------------------------------------------------------------------------------
  // Types text: characters below 32 and 127 are ignored, the selection replaced, in overwrite
  // mode the character at the cursor replaced; stops with a beep at maxLength.
  void type(const QString& s);
  // A key of the editor's table or a short cut; false when the key means nothing here.
  bool keyDown(int key, Qt::KeyboardModifiers mods);
  // Cursor moves (extend: Shift held, the selection grows from where the cursor was).
  void moveTo(int pos, bool extend);
  void select(int start, int stop);
  // Applies name, height, style and colour of font to the selection and the current format.
  void setXFont(const TIECharInfo& font);
  void setBackColor(TColor color);
  // The alignment of the paragraph at the cursor, and of the current format.
  void insertAlign(TIEAlignment align);
  // Shift+F1 (-1) and Shift+F2 (+1): one unit smaller or larger; a height never becomes 0.
  void stepFontSize(int direction);
  void toggleStyle(TFontStyle style);
  void deleteSelection();

  // Clipboard --------------------------------------------------------------------------------
  // The selection as plain text and as our own formatted block; null without a selection.
  std::unique_ptr<QMimeData> selectionMimeData() const;
  // Pastes our formatted block when there is a sound one, else plain text; a damaged
  // formatted block pastes nothing.
  void paste(const QMimeData& data);
  void copyToClipboard() const;
  void cutToClipboard();
  void pasteFromClipboard();

  // Mouse, in bitmap pixels at zoom 1 relative to the memo's top left ------------------------
  void pressAt(QPoint p, bool extend);
  void dragTo(QPoint p);
  void selectWordAt(QPoint p);

  // The caret after the cursor, at zoom 1.
  MemoCaret caret() { return fLayout.caretAfter(fCursor); }

 private:
  void insertAt(int pos, const QString& s, const TIECharInfo& format);
  // Characters at the cursor in the current format, as typed: in overwrite mode each replaces
  // the character at the cursor; what goes past maxLength is dropped with a beep (false).
  bool insertTyped(const QString& s);
  // The same, always inserting.
  bool insertRun(const QString& s);
  void removeRange(int start, int stop);
  // Re-lays out from the first changed character; an auto-sizing memo grows on next asking.
  void changed(int from);
  void trackFormat();
  void beep();
  // Format changes on every selected character.
  void reformatSelection(const std::function<void(TIECharInfo&)>& change);
  // Character boundaries around pos (a surrogate pair counts as one character).
  int prevChar(int pos) const;
  int nextChar(int pos) const;
  int snapped(int pos) const;
  int wordLeft(int pos) const;
  int wordRight(int pos) const;
  int lineStart(int pos);
  int lineEnd(int pos);
  int verticalMove(int direction);
  bool cursorKey(int key, Qt::KeyboardModifiers mods);
  bool editKey(int key, Qt::KeyboardModifiers mods);
  bool shortCut(QKeyCombination combination);
  MemoDialogs& dialogsOrDefault();

  TIEVObject& fMemo;
  MemoLayout fLayout;
  int fCursor = 0;
  int fAnchor = 0;  // the selection's other end
  bool fInsMode = true;
  bool fHeightStale = false;  // an auto-sizing memo may have to grow
  TIECharInfo fCurrent;
};

}  // namespace vm
