// Memo characters on the clipboard: the byte layout of our formatted block, round trips
// through the editor, plain text, and blocks that are refused.
#include <QMimeData>

#include "memo_editor_fixture.h"
#include "vect/memo_clipboard.h"

namespace vm::test {
namespace {

// The format the block is stored under; the paste tests below put hand-made blocks under it.
const QString kMime = QString::fromLatin1(kMemoCharsMime);

// Every field is set away from its default, so a field the encoder drops or misplaces shows up in
// the byte checks and in round trips.
TIECharInfo sample() {
  TIECharInfo f;
  f.refcount = 3;
  f.name = QStringLiteral("Mono");
  f.height = -20;
  f.style = {fsBold, fsUnderline};
  f.color = 0x0000FF;
  f.brushColor = 0x00FF00;
  f.brushStyle = bsClear;
  f.align = iejCenter;
  return f;
}

// QByteArray::at returns a signed char; the cast lets bytes such as 0xFF compare equal to unsigned
// expected values.
uint8_t byteAt(const QByteArray& b, int i) { return uint8_t(b.at(i)); }

TEST(MemoClipboardBlock, HoldsTheUnitsATerminatorAnd280BytesPerCharacter) {
  TIECharInfo second = sample();
  second.align = iejJustify;
  const QByteArray b = encodeMemoChars({QStringLiteral("A\n"), {sample(), second}});
  // The text "A\n" is two UTF-16 units of two bytes, plus a two-byte zero terminator: 6 bytes. Two
  // records of 280 bytes follow, so 6 + 560 = 566, written here as 282 * 2 + 2.
  ASSERT_EQ(b.size(), 282 * 2 + 2);
  // The units are little-endian: 'A' and the line feed each have a zero high byte, and the zero
  // terminator follows them.
  const uint8_t units[] = {'A', 0, 10, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(byteAt(b, i), units[i]) << i;
  const int r = 6;  // the first record
  // Offsets count from the first record. The last entry reaches into the second record at offset
  // 277, where the damage case below writes an alignment, because that is where the two samples
  // differ.
  const std::pair<int, uint8_t> expected[] = {
      {r + 0, 3},      {r + 1, 0},      {r + 4, 4},      {r + 5, 'M'},    {r + 8, 'o'},   {r + 9, 0},
      {r + 260, 0xEC}, {r + 261, 0xFF}, {r + 263, 0xFF}, {r + 264, 0x05}, {r + 265, 0},   {r + 268, 0xFF},
      {r + 269, 0},    {r + 272, 0},    {r + 273, 0xFF}, {r + 274, 0},    {r + 276, 1},   {r + 277, 2},
      {r + 278, 0},    {r + 280 + 277, 3},
  };
  for (auto [offset, value] : expected) EXPECT_EQ(byteAt(b, offset), value) << "offset " << offset;
}

TEST(MemoClipboardBlock, DecodesWhatItEncodes) {
  // The emoji is a surrogate pair, so the text has three UTF-16 units, and with one record per
  // unit it needs three formats.
  const MemoChars chars{QString::fromUtf16(u"x\U0001F600"), {sample(), sample(), sample()}};
  const std::optional<MemoChars> back = decodeMemoChars(encodeMemoChars(chars));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->text, chars.text);
  EXPECT_EQ(back->formats, chars.formats);
}

TEST(MemoClipboardBlock, DamagedBlocksAreRefused) {
  const QByteArray good = encodeMemoChars({QStringLiteral("ab"), {sample(), sample()}});
  struct Case {
    const char* what;
    QByteArray block;
  };
  // Offset 276 of the second record holds its brush style and offset 277 of the first record its
  // alignment. Each damaged copy sets one of them to one past its enum's last value.
  QByteArray badBrush = good, badAlign = good, noTerminator = good;
  badBrush[6 + 280 + 276] = char(bsDiagCross + 1);
  badAlign[6 + 277] = char(iejJustify + 1);
  // Bytes 4 and 5 held the terminator after "ab". Writing a third unit there leaves no terminator
  // where the two records need it.
  noTerminator[4] = 'c';
  noTerminator[5] = 0;
  const Case cases[] = {
      {"empty", QByteArray()},
      {"one byte", QByteArray(1, '\0')},
      {"units without terminator", QByteArray("a\0b\0", 4)},
      {"a record short", good.left(good.size() - 1)},
      {"records missing", good.left(6 + 280)},
      {"unknown brush style", badBrush},
      {"unknown alignment", badAlign},
      {"terminator moved past the records' count", noTerminator},
  };
  for (const Case& c : cases) EXPECT_FALSE(decodeMemoChars(c.block)) << c.what;
  // Two zero bytes are only a terminator. A block with no text and no records is accepted.
  EXPECT_TRUE(decodeMemoChars(QByteArray(2, '\0'))) << "no characters";
  // Bytes after the last complete record are ignored rather than refused.
  EXPECT_TRUE(decodeMemoChars(good + QByteArray(7, 'x'))) << "trailing bytes";
}

TEST_F(MemoEditorTest, CopyAndPasteKeepEveryCharactersFormat) {
  edit();
  editor->type(QStringLiteral("ab"));
  editor->select(1, 2);
  TIECharInfo big = editor->currentFormat();
  big.height = -30;
  big.style.include(fsItalic);
  editor->setXFont(big);
  editor->moveTo(2, false);
  key(Qt::Key_Return);
  editor->type(QStringLiteral("c"));
  // This selects all four units of "ab\nc". The plain-text flavour writes the line feed as CR LF.
  editor->select(0, 4);
  const std::unique_ptr<QMimeData> data = editor->selectionMimeData();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->text(), QStringLiteral("ab\r\nc"));
  std::vector<TIECharInfo> copied;
  for (int i = 0; i < 4; ++i) copied.push_back(formatOf(i));

  // The target starts with no format records and a different pen colour, so its own characters can
  // be told apart from the pasted ones.
  TIEVObject target = memo;
  target.Text = QStringLiteral("XY");
  target.TextFormat.clear();
  target.TextFormatRef.clear();
  target.PenColor = 0xFF0000;
  MemoEditor other(target);
  other.moveTo(1, false);
  other.paste(*data);
  // Pasting at 1 into "XY" puts the four units at positions 1 to 4 and moves Y to 5.
  EXPECT_EQ(target.Text, QStringLiteral("Xab\ncY"));
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(sameFormat(formatAt(target.TextFormat, target.TextFormatRef, i + 1, {}), copied[size_t(i)])) << i;
  // Y is formatted in the target's own default, which takes the target's pen colour.
  EXPECT_EQ(target.TextFormat[size_t(target.TextFormatRef[5])].color, 0xFF0000u);
  EXPECT_TRUE(sameFormat(other.currentFormat(), copied[3])) << "the last pasted character's format";
  // The cursor ends after the pasted text: 1 + 4.
  EXPECT_EQ(other.cursor(), 5);
}

TEST_F(MemoEditorTest, CutCopyAndPasteKeysGoThroughTheClipboard) {
  edit(QStringLiteral("ab"));
  editor->select(0, 1);
  // The selected a is made bold and then cut, so the block on the clipboard carries the bold.
  key(Qt::Key_B, Qt::ControlModifier);
  key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(memo.Text, QStringLiteral("b"));
  editor->moveTo(1, false);
  // Pasting twice at the end of "b" adds two bold copies after it.
  key(Qt::Key_V, Qt::ControlModifier);
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(memo.Text, QStringLiteral("baa"));
  EXPECT_TRUE(formatOf(1).style.contains(fsBold));
  EXPECT_TRUE(formatOf(2).style.contains(fsBold));
  EXPECT_FALSE(formatOf(0).style.contains(fsBold));
  editor->select(0, 1);
  key(Qt::Key_C, Qt::ControlModifier);
  editor->moveTo(0, false);
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(memo.Text, QStringLiteral("bbaa"));
}

TEST_F(MemoEditorTest, PlainTextIsPastedWithoutCarriageReturnsInTheCurrentFormat) {
  edit(QStringLiteral("ab"));
  editor->moveTo(1, false);
  QMimeData data;
  data.setText(QStringLiteral("1\r\n2\r3"));
  editor->paste(data);
  // CR LF becomes a line feed and the lone CR is dropped, so "1\r\n2\r3" becomes "1\n23", inserted
  // after a.
  EXPECT_EQ(memo.Text, QStringLiteral("a1\n23b"));
  // Pasted plain text takes the current format, here the memo's default, so one record serves
  // every character.
  EXPECT_EQ(memo.TextFormat.size(), 1u);
}

TEST_F(MemoEditorTest, PastingADamagedBlockChangesNothing) {
  edit(QStringLiteral("abc"));
  editor->select(0, 2);
  QMimeData data;
  QByteArray block = encodeMemoChars({QStringLiteral("x"), {sample()}});
  // Dropping the last byte leaves the record one byte short, and the decoder refuses it.
  block.chop(1);
  data.setData(kMime, block);
  data.setText(QStringLiteral("x"));
  editor->paste(data);
  // The damaged block is not replaced by the text flavour: both the text and the selection stay as
  // they were.
  EXPECT_EQ(memo.Text, QStringLiteral("abc"));
  EXPECT_EQ(editor->selStop(), 2);
}

TEST_F(MemoEditorTest, PastingStopsAtTheMaximumLength) {
  edit(QStringLiteral("ab"));
  editor->maxLength = 4;
  editor->moveTo(2, false);
  QMimeData data;
  data.setData(kMime, encodeMemoChars({QStringLiteral("xyz"), {sample(), sample(), sample()}}));
  editor->paste(data);
  // With 2 units and a limit of 4 there is room for "xy". The z is refused, with one beep for the
  // whole paste.
  EXPECT_EQ(memo.Text, QStringLiteral("abxy"));
  EXPECT_EQ(beeps, 1);
}

}  // namespace
}  // namespace vm::test
