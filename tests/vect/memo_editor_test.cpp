// Editing a memo without a widget: typing and the current format, the cursor keys, deleting,
// overwrite mode, the length limit, font size steps, styles, alignment, surrogate pairs and
// what editing leaves in the memo's formatting.
#include <QFontMetrics>

#include "memo_editor_fixture.h"
#include "vect/memo_dialogs.h"

namespace vm::test {
namespace {

constexpr auto kNone = Qt::NoModifier;
constexpr auto kCtrl = Qt::ControlModifier;
constexpr auto kShift = Qt::ShiftModifier;

TEST_F(MemoEditorTest, ANewMemoStartsEmptyAndTypedCharactersTakeItsFont) {
  edit();
  // No format record exists until a character is typed.
  EXPECT_TRUE(memo.TextFormat.empty());
  editor->type(QStringLiteral("Hi"));
  EXPECT_EQ(memo.Text, QStringLiteral("Hi"));
  ASSERT_EQ(memo.TextFormat.size(), 1u);
  EXPECT_EQ(memo.TextFormatRef, (std::vector<int>{0, 0}));
  const TIECharInfo& f = memo.TextFormat[0];
  EXPECT_EQ(f.name, QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(f.height, -14);
  EXPECT_EQ(f.color, kRed);
  // Both characters reference record 0, so its count is 2.
  EXPECT_EQ(f.refcount, 2);
  EXPECT_EQ(editor->cursor(), 2);
}

TEST_F(MemoEditorTest, ControlCharactersAndDeleteAreNotTyped) {
  edit();
  // Tab, DEL and U+0001 are dropped, and only a, b and c are inserted.
  editor->type(QString::fromUtf16(u"a\tb\x7f\x01" "c"));
  EXPECT_EQ(memo.Text, QStringLiteral("abc"));
}

TEST_F(MemoEditorTest, AFontSetOnASelectedWordFormatsThatWordAndWhatIsTypedAfterIt) {
  edit(QStringLiteral("one two three"));
  // This selects "two", units 4 to 6.
  editor->select(4, 7);
  TIECharInfo bold = editor->currentFormat();
  bold.style.include(fsBold);
  editor->setXFont(bold);
  for (int i = 0; i < int(memo.Text.size()); ++i)
    EXPECT_EQ(formatOf(i).style.contains(fsBold), i >= 4 && i < 7) << i;
  // Typed right away, and typed after the cursor came back behind the word.
  editor->moveTo(7, false);
  // At 7 the cursor sits after the bold o, so X takes bold.
  editor->type(QStringLiteral("X"));
  // Right, Left, Left takes the cursor from 8 to 9 and back to 7, behind "two". There Y takes the
  // bold of the o before it.
  key(Qt::Key_Right);
  key(Qt::Key_Left);
  key(Qt::Key_Left);
  editor->type(QStringLiteral("Y"));
  EXPECT_EQ(memo.Text, QStringLiteral("one twoYX three"));
  EXPECT_TRUE(formatOf(7).style.contains(fsBold));
  EXPECT_TRUE(formatOf(8).style.contains(fsBold));
  // The space after the word, now at 9, stays plain.
  EXPECT_FALSE(formatOf(9).style.contains(fsBold));
}

TEST_F(MemoEditorTest, AlignmentChangesOnlyTheParagraphAtTheCursor) {
  edit(QStringLiteral("ab\ncd\nef"));
  // Position 4 is inside "cd". Its paragraph is units 3 to 5, including the closing line feed.
  editor->moveTo(4, false);
  key(Qt::Key_E, kCtrl);  // centre
  for (int i = 0; i < int(memo.Text.size()); ++i)
    EXPECT_EQ(formatOf(i).align, i >= 3 && i <= 5 ? iejCenter : iejLeft) << i;
  // The current format at the cursor picks up the new alignment too.
  EXPECT_EQ(editor->currentFormat().align, iejCenter);
  editor->moveTo(8, false);
  key(Qt::Key_R, kCtrl);  // the last paragraph, without a closing line feed
  EXPECT_EQ(formatOf(6).align, iejRight);
  EXPECT_EQ(formatOf(7).align, iejRight);
  EXPECT_EQ(formatOf(5).align, iejCenter);
}

TEST_F(MemoEditorTest, CursorKeysMoveByCharacterWordLineAndText) {
  // Two lines that fit the memo's width: "one two" and "three four".
  struct Case {
    int from;
    int key;
    Qt::KeyboardModifiers mods;
    // selStart and selStop are the ordered ends of the selection, whichever way it was made. With
    // no selection, both equal the cursor.
    int cursor, selStart, selStop;
  };
  // In "one two\nthree four" the line feed is at 7, "three" starts at 8 and the text ends at 18.
  // Column c of the second line is position 8 + c, so Up from 10 lands on 2.
  const Case cases[] = {
      {2, Qt::Key_Right, kNone, 3, 3, 3},
      {2, Qt::Key_Left, kNone, 1, 1, 1},
      {0, Qt::Key_Left, kNone, 0, 0, 0},
      {0, Qt::Key_Right, kCtrl, 4, 4, 4},    // to the start of the next word
      {4, Qt::Key_Right, kCtrl, 8, 8, 8},    // a line feed separates words
      {16, Qt::Key_Right, kCtrl, 18, 18, 18},
      {8, Qt::Key_Left, kCtrl, 4, 4, 4},
      {6, Qt::Key_Left, kCtrl, 4, 4, 4},     // to the start of the word
      {10, Qt::Key_Home, kNone, 8, 8, 8},
      {10, Qt::Key_End, kNone, 18, 18, 18},
      {2, Qt::Key_End, kNone, 7, 7, 7},      // before the line feed
      {10, Qt::Key_Home, kCtrl, 0, 0, 0},
      {2, Qt::Key_End, kCtrl, 18, 18, 18},
      {10, Qt::Key_Up, kNone, 2, 2, 2},      // same column
      {2, Qt::Key_Down, kNone, 10, 10, 10},
      {6, Qt::Key_Down, kNone, 14, 14, 14},
      {16, Qt::Key_Up, kNone, 7, 7, 7},      // past the shorter line's end: its end
      {2, Qt::Key_Up, kNone, 2, 2, 2},       // no line above
      {12, Qt::Key_Down, kNone, 12, 12, 12}, // no line below
      {2, Qt::Key_Right, kShift, 3, 2, 3},   // Shift extends from the old cursor
      {6, Qt::Key_Left, kShift | kCtrl, 4, 4, 6},
      {10, Qt::Key_Home, kShift, 8, 8, 10},
      {2, Qt::Key_Down, kShift, 10, 2, 10},
  };
  for (const Case& c : cases) {
    // Each case starts on a new editor, so no selection or remembered column carries over from the
    // case before.
    edit(QStringLiteral("one two\nthree four"));
    editor->moveTo(c.from, false);
    key(c.key, c.mods);
    EXPECT_EQ(editor->cursor(), c.cursor) << c.from << " key " << c.key;
    EXPECT_EQ(editor->selStart(), c.selStart) << c.from << " key " << c.key;
    EXPECT_EQ(editor->selStop(), c.selStop) << c.from << " key " << c.key;
  }
}

TEST_F(MemoEditorTest, ShiftExtendsAnExistingSelectionFromItsAnchor) {
  edit(QStringLiteral("abcdef"));
  // The anchor is 2. Two Shift+Right give 2..4, one Shift+Left shrinks that to 2..3, and two more
  // cross the anchor to 1..2.
  editor->moveTo(2, false);
  key(Qt::Key_Right, kShift);
  key(Qt::Key_Right, kShift);
  key(Qt::Key_Left, kShift);
  EXPECT_EQ(editor->selStart(), 2);
  EXPECT_EQ(editor->selStop(), 3);
  key(Qt::Key_Left, kShift);
  key(Qt::Key_Left, kShift);
  EXPECT_EQ(editor->selStart(), 1);
  EXPECT_EQ(editor->selStop(), 2);
  // A move without Shift drops the selection.
  key(Qt::Key_Right);
  EXPECT_FALSE(editor->hasSelection());
}

TEST_F(MemoEditorTest, BackspaceAndDeleteRemoveTheSelectionOrOneCharacter) {
  struct Case {
    int selFrom, cursor;  // selection [min, max), empty when equal
    int key;
    QString text;
    int cursorAfter;
  };
  const Case cases[] = {
      {2, 2, Qt::Key_Backspace, "acd", 1}, {0, 0, Qt::Key_Backspace, "abcd", 0},
      {1, 1, Qt::Key_Delete, "acd", 1},    {4, 4, Qt::Key_Delete, "abcd", 4},
      {1, 3, Qt::Key_Backspace, "ad", 1},  {3, 1, Qt::Key_Delete, "ad", 1},
      {0, 4, Qt::Key_Delete, "", 0},       {4, 4, Qt::Key_Backspace, "abc", 3},
  };
  for (const Case& c : cases) {
    edit(QStringLiteral("abcd"));
    // select takes the anchor, then the cursor. So {3, 1} selects 1..3 with the cursor at 1.
    editor->select(c.selFrom, c.cursor);
    key(c.key);
    EXPECT_EQ(memo.Text, c.text) << c.selFrom << "," << c.cursor << " key " << c.key;
    EXPECT_EQ(editor->cursor(), c.cursorAfter) << c.selFrom << "," << c.cursor;
    // Each unit keeps exactly one reference into the format records.
    EXPECT_EQ(memo.TextFormatRef.size(), size_t(memo.Text.size()));
  }
}

TEST_F(MemoEditorTest, OverwriteModeReplacesCharactersButEnterStillInserts) {
  edit(QStringLiteral("abcd"));
  editor->moveTo(1, false);
  // Insert turns on overwrite mode, so X and Y replace b and c.
  key(Qt::Key_Insert);
  EXPECT_FALSE(editor->insertMode());
  editor->type(QStringLiteral("XY"));
  EXPECT_EQ(memo.Text, QStringLiteral("aXYd"));
  key(Qt::Key_Return);
  EXPECT_EQ(memo.Text, QStringLiteral("aXY\nd"));
  editor->moveTo(5, false);
  editor->type(QStringLiteral("Z"));  // at the end it appends
  EXPECT_EQ(memo.Text, QStringLiteral("aXY\ndZ"));
  // A second Insert turns insertion back on, so _ is inserted before a.
  key(Qt::Key_Insert);
  editor->moveTo(0, false);
  editor->type(QStringLiteral("_"));
  EXPECT_EQ(memo.Text, QStringLiteral("_aXY\ndZ"));
}

TEST_F(MemoEditorTest, TypingPastTheMaximumLengthBeepsAndIsIgnored) {
  edit(QStringLiteral("ab"));
  editor->maxLength = 3;
  editor->moveTo(2, false);
  // Only c fits the limit of 3. d and e are refused, with a single beep for the whole call.
  editor->type(QStringLiteral("cde"));
  EXPECT_EQ(memo.Text, QStringLiteral("abc"));
  EXPECT_EQ(beeps, 1);
  key(Qt::Key_Return);
  EXPECT_EQ(beeps, 2);
  editor->type(QString::fromUtf16(u"\U0001F600"));  // a pair needs two units
  EXPECT_EQ(beeps, 3);
  EXPECT_EQ(memo.Text, QStringLiteral("abc"));
  key(Qt::Key_Insert);  // overwriting keeps the length
  editor->moveTo(0, false);
  editor->type(QStringLiteral("X"));
  EXPECT_EQ(memo.Text, QStringLiteral("Xbc"));
  EXPECT_EQ(beeps, 3);
  key(Qt::Key_Insert);
  editor->maxLength = 4;  // room for one unit: not for half a pair
  editor->moveTo(3, false);
  editor->type(QString::fromUtf16(u"\U0001F600"));
  EXPECT_EQ(memo.Text, QStringLiteral("Xbc"));
  // The pair would make 5 units, one past the limit, so neither half is inserted.
  EXPECT_EQ(beeps, 4);
}

TEST_F(MemoEditorTest, ShiftF1AndF2StepTheHeightTowardsZeroButNeverToIt) {
  struct Case {
    int height, key, result;
  };
  // Heights keep their sign. F1 moves towards zero and stops at magnitude 1, and F2 moves away
  // from zero. A height of 0 is stepped from -kDefaultEmPixels.
  const Case cases[] = {
      {-14, Qt::Key_F1, -13}, {-14, Qt::Key_F2, -15}, {-1, Qt::Key_F1, -1}, {-2, Qt::Key_F1, -1},
      {14, Qt::Key_F1, 13},   {14, Qt::Key_F2, 15},   {1, Qt::Key_F1, 1},   {0, Qt::Key_F1, -(kDefaultEmPixels - 1)},
      {0, Qt::Key_F2, -(kDefaultEmPixels + 1)},
  };
  for (const Case& c : cases) {
    // The height is set before edit, so the memo's default format, and with it both characters,
    // starts at this height.
    memo.LogFont->Height = c.height;
    edit(QStringLiteral("ab"));
    editor->select(0, 1);
    key(c.key, kShift);
    EXPECT_EQ(formatOf(0).height, c.result) << c.height;
    EXPECT_EQ(formatOf(1).height, c.height) << "outside the selection";
    // The current format follows the selected character's new height.
    EXPECT_EQ(editor->currentFormat().height, c.result) << c.height;
  }
}

TEST_F(MemoEditorTest, StyleShortCutsFollowTheFirstSelectedCharacter) {
  edit(QStringLiteral("abc"));
  editor->select(1, 2);
  key(Qt::Key_B, kCtrl);  // b bold
  editor->select(0, 3);
  key(Qt::Key_B, kCtrl);  // a lacks bold: all bold
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(formatOf(i).style.contains(fsBold)) << i;
  key(Qt::Key_B, kCtrl);  // now all cleared
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(formatOf(i).style.contains(fsBold)) << i;
  editor->moveTo(3, false);
  key(Qt::Key_I, kCtrl);  // without a selection: the current format only
  key(Qt::Key_U, kCtrl);
  EXPECT_FALSE(formatOf(2).style.contains(fsItalic));
  // The toggles made without a selection go into the next character typed.
  editor->type(QStringLiteral("d"));
  EXPECT_TRUE(formatOf(3).style.contains(fsItalic));
  EXPECT_TRUE(formatOf(3).style.contains(fsUnderline));
}

TEST_F(MemoEditorTest, ShortCutsFollowTheProgramsSetting) {
  // MemoShortCuts is shared by the whole program, so the test saves it and restores it at the end.
  // EXPECT failures do not skip the restore.
  const std::array<QKeyCombination, kMemoShortCutCount> saved = MemoShortCuts;
  MemoShortCuts[iesBOLD] = Qt::CTRL | Qt::SHIFT | Qt::Key_B;
  edit(QStringLiteral("a"));
  editor->select(0, 1);
  // keyDown reports whether it handled the key. Plain Ctrl+B is no longer bound to bold.
  EXPECT_FALSE(editor->keyDown(Qt::Key_B, kCtrl));
  EXPECT_FALSE(formatOf(0).style.contains(fsBold));
  EXPECT_TRUE(editor->keyDown(Qt::Key_B, kCtrl | kShift));
  EXPECT_TRUE(formatOf(0).style.contains(fsBold));
  MemoShortCuts = saved;
}

TEST_F(MemoEditorTest, ASurrogatePairIsNeverSplit) {
  const QString text = QString::fromUtf16(u"a\U0001F600b");  // a, high, low, b
  struct Case {
    int from;
    int key;
    Qt::KeyboardModifiers mods;
    QString textAfter;
    int cursor, selStart, selStop;
  };
  // From 1, Right jumps over both halves to 3. Backspace at 3 and Delete at 1 remove the pair as
  // one character.
  const Case cases[] = {
      {1, Qt::Key_Right, kNone, text, 3, 3, 3},
      {3, Qt::Key_Left, kNone, text, 1, 1, 1},
      {1, Qt::Key_Right, kShift, text, 3, 1, 3},
      {3, Qt::Key_Backspace, kNone, "ab", 1, 1, 1},
      {1, Qt::Key_Delete, kNone, "ab", 1, 1, 1},
      {2, Qt::Key_Left, kNone, text, 1, 1, 1},  // 2 is taken as after the pair
  };
  for (const Case& c : cases) {
    edit(text);
    editor->moveTo(c.from, false);
    key(c.key, c.mods);
    EXPECT_EQ(memo.Text, c.textAfter) << c.from << " key " << c.key;
    EXPECT_EQ(editor->cursor(), c.cursor) << c.from << " key " << c.key;
    EXPECT_EQ(editor->selStart(), c.selStart) << c.from << " key " << c.key;
    EXPECT_EQ(editor->selStop(), c.selStop) << c.from << " key " << c.key;
  }
  edit(text);
  editor->moveTo(2, false);
  // moveTo onto the low half lands after the pair.
  EXPECT_EQ(editor->cursor(), 3);
  // In overwrite mode a character replaces the whole pair.
  editor->moveTo(1, false);
  key(Qt::Key_Insert);
  editor->type(QStringLiteral("x"));
  EXPECT_EQ(memo.Text, QStringLiteral("axb"));
}

TEST_F(MemoEditorTest, AClickInsideAPairPutsTheCursorAfterIt) {
  edit(QString::fromUtf16(u"a\U0001F600b"));
  // The pair's box is held on its first half, index 1, and its width covers both units.
  const std::vector<MemoCharBox>& boxes = editor->layout().chars();
  const MemoCharBox& pair = boxes[1];
  // Every column across the pair's box must map to 1 or 3, never to the position between the
  // halves.
  for (int dx = 0; dx < pair.width; ++dx) {
    editor->pressAt(QPoint(pair.x + dx, pair.top + 1), false);
    EXPECT_NE(editor->cursor(), 2) << dx;
  }
}

TEST_F(MemoEditorTest, ARecordNoCharacterUsesIsGoneWhenEditingEnds) {
  edit();
  editor->type(QStringLiteral("ab"));
  // Colouring b adds a second record, so two records exist.
  editor->select(1, 2);
  TIECharInfo blue = editor->currentFormat();
  blue.color = 0xFF0000;
  editor->setXFont(blue);
  ASSERT_EQ(memo.TextFormat.size(), 2u);
  // Deleting b leaves the blue record with no characters. finish drops it, and a keeps index 0
  // with a count of 1.
  key(Qt::Key_Delete);
  editor->finish();
  ASSERT_EQ(memo.TextFormat.size(), 1u);
  EXPECT_EQ(memo.TextFormat[0].color, kRed);
  EXPECT_EQ(memo.TextFormat[0].refcount, 1);
  EXPECT_EQ(memo.TextFormatRef, std::vector<int>{0});
}

TEST_F(MemoEditorTest, TheCursorAfterACharacterTakesItsFormat) {
  edit();
  editor->type(QStringLiteral("a"));
  TIECharInfo blue = editor->currentFormat();
  blue.color = 0xFF0000;
  // With no selection, the blue format applies only to what is typed next: b.
  editor->setXFont(blue);
  editor->type(QStringLiteral("b"));
  key(Qt::Key_Home);
  EXPECT_EQ(editor->currentFormat().color, kRed) << "at 0: the first character's";
  key(Qt::Key_End);
  EXPECT_EQ(editor->currentFormat().color, 0xFF0000u);
  // A click near the text's top-left puts the cursor at 0, so the first character's format applies
  // again.
  editor->pressAt(QPoint(1, 1), false);
  EXPECT_EQ(editor->currentFormat().color, kRed);
}

class FakeDialogs : public MemoDialogs {
 public:
  // Counts the dialog calls. Each dialog returns true with fixed choices, so the test can see what
  // was applied.
  int asked = 0;
  bool chooseFont(TIECharInfo& f) override {
    ++asked;
    f.name = QStringLiteral("DejaVu Serif");
    f.height = -30;
    return true;
  }
  bool chooseColor(TColor& c) override {
    ++asked;
    c = 0x00FF00;
    return true;
  }
};

TEST_F(MemoEditorTest, FontAndColourDialogsApplyToTheSelectionUnlessTheFontIsLocked) {
  for (bool locked : {false, true}) {
    memo.FontLocked = locked;
    FakeDialogs dialogs;
    edit(QStringLiteral("abc"));
    editor->dialogs = &dialogs;
    editor->select(0, 2);
    // Ctrl+F opens the font dialog and Ctrl+G the colour dialog. The chosen colour goes to the
    // brush colour of the selection.
    key(Qt::Key_F, kCtrl);
    key(Qt::Key_G, kCtrl);
    // A locked font opens neither dialog and leaves the formats as they were.
    EXPECT_EQ(dialogs.asked, locked ? 0 : 2);
    EXPECT_EQ(formatOf(1).name, locked ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(formatOf(1).brushColor, locked ? memo.BrushColor : 0x00FF00u);
    // Character 2 lies outside the selection 0..2 and keeps the default face.
    EXPECT_EQ(formatOf(2).name, QStringLiteral("DejaVu Sans Mono"));
  }
}

TEST_F(MemoEditorTest, AnAutoSizingMemoGrowsWithItsTextAndKeepsTheHeightWhenEditingEnds) {
  memo.TextAutoSize = true;
  // The memo starts only 20 pixels high, too small for six lines, so any growth shows.
  memo.y2 = 20;
  edit();
  const int startHeight = editor->height();
  for (int i = 0; i < 5; ++i) key(Qt::Key_Return);
  // Five line feeds and an x give six lines, each at least one cell high.
  editor->type(QStringLiteral("x"));
  const int cell = QFontMetrics(qFontOf(editor->currentFormat())).height();
  EXPECT_GE(editor->height(), 6 * cell);
  EXPECT_GT(editor->height(), startHeight);
  editor->finish();
  // finish writes the grown height back into the memo. y1 and y2 are both inclusive, hence the +
  // 1.
  EXPECT_EQ(memo.y2 - memo.y1 + 1, editor->height());
}

}  // namespace
}  // namespace vm::test
