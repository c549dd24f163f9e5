/*
 * Editing a memo's text and formats in place, without a widget. Every change to the text goes
 * through insertAt and removeRange, which keep Text and TextFormatRef the same length (one
 * reference per UTF-16 unit) and adjust the records' reference counts, then call changed() so the
 * layout re-lays from the first touched unit and an auto-sizing memo's height is worked out again
 * lazily in height(). fCursor and fAnchor bound the selection, and positions from outside pass
 * through snapped() so they never split a surrogate pair. fCurrent is the format new text takes:
 * format commands update it along with the selection, and trackFormat resets it after mouse moves.
 * finish() is meant to run once editing ends, to drop unused records and set an auto-sizing memo's
 * bottom.
 */
#include "vect/memo_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <cstdlib>

#include "vect/memo_clipboard.h"
#include "vect/memo_dialogs.h"
#include "vect/text_format.h"

namespace vm {

namespace {

constexpr QChar kLineFeed(10);

// Rejects the C0 control codes (line feed and tab among them) and DEL, so type() never inserts a
// line feed; surrogate halves pass, so a typed pair stays whole.
bool typeable(QChar c) { return c.unicode() >= 32 && c.unicode() != 127; }

// Splits s into characters, a surrogate pair being one.
std::vector<QString> charactersOf(const QString& s) {
  std::vector<QString> out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    // A high surrogate without a low one after it, or a lone low one, becomes a character of its
    // own; "a", a pair and "b" (4 units) give 3 strings.
    const bool pair = s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
    out.push_back(s.mid(i, pair ? 2 : 1));
    if (pair) ++i;
  }
  return out;
}

// One unit smaller (direction -1) or larger (+1), towards 0 but never 0.
int steppedHeight(int height, int direction) {
  // A height of 0 is treated as -kDefaultEmPixels, and the sign is kept: -12 with +1 gives -13,
  // while 1 with -1 would give 0 and is returned unchanged.
  if (height == 0) height = -kDefaultEmPixels;
  const int magnitude = std::abs(height) + direction;
  if (magnitude < 1) return height;
  return height < 0 ? -magnitude : magnitude;
}

}  // namespace

MemoEditor::MemoEditor(TIEVObject& memo)
    : fMemo(memo), fLayout(MemoSettings::of(memo), memo.Text, memo.TextFormat, memo.TextFormatRef) {
  // The layout already holds references to these buffers and has measured nothing yet, so it sees
  // whatever ensureFormatting leaves in them.
  ensureFormatting(fMemo);
  // Both extents are inclusive and taken as absolute values, so reversed corners work: x1 10, x2
  // 109 give a width of 100.
  fLayout.setSize(std::abs(memo.x2 - memo.x1) + 1, std::abs(memo.y2 - memo.y1) + 1);
  fCurrent = defaultCharInfo(memo);
}

void MemoEditor::finish() {
  removeUnusedFormats(fMemo.TextFormat, fMemo.TextFormatRef);
  // height() may first grow the layout to fit the text; only y2 moves, y1 stays.
  if (fMemo.TextAutoSize) fMemo.y2 = fMemo.y1 + height() - 1;
}

void MemoEditor::beep() {
  if (onBeep)
    onBeep();
  else
    QApplication::beep();
}

MemoDialogs& MemoEditor::dialogsOrDefault() { return dialogs ? *dialogs : platformMemoDialogs(); }

// --- buffer ---------------------------------------------------------------------------------

void MemoEditor::insertAt(int pos, const QString& s, const TIECharInfo& format) {
  // Returning before shareFormat means an empty insert neither adds nor counts a record.
  if (s.isEmpty()) return;
  const int index = shareFormat(fMemo.TextFormat, format);
  // One reference per UTF-16 unit: inserting 3 units adds 3 to the record's count.
  fMemo.TextFormat[size_t(index)].refcount += int(s.size());
  fMemo.Text.insert(pos, s);
  fMemo.TextFormatRef.insert(fMemo.TextFormatRef.begin() + pos, size_t(s.size()), index);
  changed(pos);
}

void MemoEditor::removeRange(int start, int stop) {
  if (stop <= start) return;
  std::vector<TIECharInfo>& formats = fMemo.TextFormat;
  for (int i = start; i < stop; ++i) {
    const int r = fMemo.TextFormatRef[size_t(i)];
    // A reference outside the table or a count already at 0 is skipped, so a count never goes
    // below 0.
    if (r >= 0 && size_t(r) < formats.size() && formats[size_t(r)].refcount > 0) --formats[size_t(r)].refcount;
  }
  // Text and references are cut by the same range so they stay the same length.
  fMemo.Text.remove(start, stop - start);
  fMemo.TextFormatRef.erase(fMemo.TextFormatRef.begin() + start, fMemo.TextFormatRef.begin() + stop);
  changed(start);
}

void MemoEditor::changed(int from) {
  fLayout.invalidateFrom(from);
  fHeightStale = true;
}

int MemoEditor::height() {
  if (fHeightStale && fMemo.TextAutoSize) {
    const std::optional<int> fitting = fLayout.fittingHeight();
    // The height only grows: with the layout at 100 and a fitting height of 140 it becomes 140,
    // while 80 leaves 100; nullopt (no room between the margins) also leaves it.
    if (fitting && *fitting > fLayout.height()) fLayout.setSize(fLayout.width(), *fitting);
  }
  // Cleared even for a memo that does not auto-size, whose height never changes here.
  fHeightStale = false;
  return fLayout.height();
}

void MemoEditor::deleteSelection() {
  if (!hasSelection()) return;
  const int start = selStart();
  removeRange(start, selStop());
  fCursor = fAnchor = start;
}

// --- typing ---------------------------------------------------------------------------------

void MemoEditor::type(const QString& s) {
  QString typed;
  for (QChar c : s)
    if (typeable(c)) typed.append(c);
  // Returning before deleteSelection means input made only of control codes leaves the selection
  // in place.
  if (typed.isEmpty()) return;
  deleteSelection();
  insertTyped(typed);
}

bool MemoEditor::insertTyped(const QString& s) {
  if (fInsMode) return insertRun(s);
  for (const QString& c : charactersOf(s)) {
    // At the end of the text nothing is overwritten; otherwise nextChar makes the removed
    // character a whole surrogate pair when there is one.
    if (fCursor < int(text().size())) removeRange(fCursor, nextChar(fCursor));
    // The first truncated character stops the loop, so nothing after the limit is tried.
    if (!insertRun(c)) return false;
  }
  return true;
}

bool MemoEditor::insertRun(const QString& s) {
  QString run = s;
  // Counted in UTF-16 units: with maxLength 10, 8 units of text and "abc", the run is cut to "ab",
  // inserted, then a beep and false.
  const bool cut = maxLength > 0 && text().size() + run.size() > maxLength;
  if (cut) {
    run.truncate(std::max<qsizetype>(0, maxLength - text().size()));
    if (!run.isEmpty() && run.back().isHighSurrogate()) run.chop(1);  // never half a pair
  }
  // A run cut to nothing inserts nothing and leaves the cursor where it was.
  insertAt(fCursor, run, fCurrent);
  fCursor = fAnchor = fCursor + int(run.size());
  if (cut) beep();
  return !cut;
}

// --- cursor ---------------------------------------------------------------------------------

int MemoEditor::prevChar(int pos) const {
  // At 0 it stays 0; a pair before pos is stepped over whole.
  if (pos >= 2 && text()[pos - 1].isLowSurrogate() && text()[pos - 2].isHighSurrogate()) return pos - 2;
  return std::max(0, pos - 1);
}

int MemoEditor::nextChar(int pos) const {
  const int n = int(text().size());
  if (pos + 1 < n && text()[pos].isHighSurrogate() && text()[pos + 1].isLowSurrogate()) return pos + 2;
  return std::min(n, pos + 1);
}

int MemoEditor::snapped(int pos) const {
  // A position between the halves of a pair moves forward past the pair: in "a" followed by a
  // pair, 2 becomes 3.
  pos = std::clamp(pos, 0, int(text().size()));
  if (pos > 0 && pos < int(text().size()) && text()[pos].isLowSurrogate() && text()[pos - 1].isHighSurrogate()) ++pos;
  return pos;
}

void MemoEditor::moveTo(int pos, bool extend) {
  fCursor = snapped(pos);
  if (!extend) fAnchor = fCursor;
}

void MemoEditor::select(int start, int stop) {
  // start may lie after stop; selStart and selStop put them in order.
  fAnchor = snapped(start);
  fCursor = snapped(stop);
}

void MemoEditor::trackFormat() {
  if (text().isEmpty()) return;
  // The format of the character before the cursor, or of the first one at 0; fCurrent is what
  // formatAt falls back on, and an empty text keeps fCurrent as it is.
  const int pos = fCursor > 0 ? prevChar(fCursor) : 0;
  fCurrent = formatAt(fMemo.TextFormat, fMemo.TextFormatRef, pos, fCurrent);
}

int MemoEditor::wordLeft(int pos) const {
  while (pos > 0 && text()[pos - 1].unicode() <= 32) --pos;
  while (pos > 0 && text()[pos - 1].unicode() > 32) --pos;
  // Skips units up to 32 (spaces and control codes) backwards, then the word: in "ab  cd", 6 goes
  // to 4, and 4 goes to 0.
  return pos;
}

int MemoEditor::wordRight(int pos) const {
  const int n = int(text().size());
  while (pos < n && text()[pos].unicode() > 32) ++pos;
  while (pos < n && text()[pos].unicode() <= 32) ++pos;
  // Ends at the start of the next word, after the spaces that follow the current one.
  return pos;
}

int MemoEditor::lineStart(int pos) { return fLayout.lines()[size_t(fLayout.lineOf(pos))].start; }

// Before a closing line feed, or before the space a wrapped line ends with; a line broken inside
// a word ends after its last character.
int MemoEditor::lineEnd(int pos) {
  const MemoLine& line = fLayout.lines()[size_t(fLayout.lineOf(pos))];
  const int n = int(text().size());
  // A trailing space is stepped back over only when more text follows the line, so a space ending
  // the last line stays inside it.
  if (line.next > line.start && (text()[line.next - 1] == kLineFeed || (line.next < n && text()[line.next - 1] == QChar(32))))
    return line.next - 1;
  return line.next;
}

int MemoEditor::verticalMove(int direction) {
  const MemoCaret c = caret();
  const std::vector<MemoLine>& lines = fLayout.lines();
  size_t li = 0;
  while (li + 1 < lines.size() && lines[li + 1].top <= c.y) ++li;
  const long target = long(li) + direction;
  // On the first line going up or the last going down the cursor stays put.
  if (target < 0 || target >= long(lines.size())) return fCursor;
  // The caret's x is kept and matched on the target line's top edge.
  return snapped(fLayout.positionAt(QPoint(c.x, lines[size_t(target)].top)));
}

// --- formats --------------------------------------------------------------------------------

void MemoEditor::reformatSelection(const std::function<void(TIECharInfo&)>& change) {
  if (!hasSelection()) return;
  for (int i = selStart(); i < selStop(); ++i) {
    // Each unit is read (fCurrent when it has no record), changed and written back, so the two
    // halves of a pair get the same result.
    TIECharInfo f = formatAt(fMemo.TextFormat, fMemo.TextFormatRef, i, fCurrent);
    change(f);
    setCharFormat(fMemo.TextFormat, fMemo.TextFormatRef, i, f);
  }
  changed(selStart());
}

void MemoEditor::setXFont(const TIECharInfo& font) {
  const auto apply = [&](TIECharInfo& f) {
    // Background colour and alignment are left as they were.
    f.name = font.name;
    f.height = font.height;
    f.style = font.style;
    f.color = font.color;
  };
  reformatSelection(apply);
  apply(fCurrent);
}

void MemoEditor::setBackColor(TColor color) {
  const auto apply = [&](TIECharInfo& f) { f.brushColor = color; };
  reformatSelection(apply);
  apply(fCurrent);
}

void MemoEditor::insertAlign(TIEAlignment align) {
  const int n = int(text().size());
  int start = fCursor, stop = fCursor;
  while (start > 0 && text()[start - 1] != kLineFeed) --start;
  while (stop < n && text()[stop] != kLineFeed) ++stop;
  if (stop < n) ++stop;  // the line feed ends the paragraph and carries its alignment
  // The whole paragraph is changed, whatever the selection covers.
  for (int i = start; i < stop; ++i) {
    TIECharInfo f = formatAt(fMemo.TextFormat, fMemo.TextFormatRef, i, fCurrent);
    f.align = align;
    setCharFormat(fMemo.TextFormat, fMemo.TextFormatRef, i, f);
  }
  fCurrent.align = align;
  changed(start);
}

void MemoEditor::stepFontSize(int direction) {
  const auto apply = [&](TIECharInfo& f) { f.height = steppedHeight(f.height, direction); };
  reformatSelection(apply);
  apply(fCurrent);
}

void MemoEditor::toggleStyle(TFontStyle style) {
  const auto flip = [&](TIECharInfo& f, bool on) {
    if (on)
      f.style.include(style);
    else
      f.style.exclude(style);
  };
  if (!hasSelection()) {
    // Without a selection only the format of the next typed text changes.
    flip(fCurrent, !fCurrent.style.contains(style));
    return;
  }
  // The first selected character decides for all of them: if it lacks the style every character
  // gets it, otherwise every character loses it.
  const bool on = !formatAt(fMemo.TextFormat, fMemo.TextFormatRef, selStart(), fCurrent).style.contains(style);
  reformatSelection([&](TIECharInfo& f) { flip(f, on); });
}

// --- clipboard ------------------------------------------------------------------------------

std::unique_ptr<QMimeData> MemoEditor::selectionMimeData() const {
  if (!hasSelection()) return nullptr;
  MemoChars chars;
  // One record per UTF-16 unit, so a surrogate pair writes two.
  chars.text = text().mid(selStart(), selStop() - selStart());
  for (int i = selStart(); i < selStop(); ++i)
    chars.formats.push_back(formatAt(fMemo.TextFormat, fMemo.TextFormatRef, i, fCurrent));
  auto data = std::make_unique<QMimeData>();
  data->setText(toClipboardText(chars.text));
  data->setData(QString::fromLatin1(kMemoCharsMime), encodeMemoChars(chars));
  return data;
}

void MemoEditor::paste(const QMimeData& data) {
  const QString formatted = QString::fromLatin1(kMemoCharsMime);
  if (data.hasFormat(formatted)) {
    const std::optional<MemoChars> chars = decodeMemoChars(data.data(formatted));
    // A failed decode returns before deleteSelection, so the selection survives too.
    if (!chars) return;
    deleteSelection();
    // Runs of characters formatted alike go in together, each in its record.
    const QString& t = chars->text;
    for (qsizetype start = 0, end = 0; start < t.size(); start = end) {
      end = start + 1;
      // A run grows while the format matches its first unit, and also over the low half of a pair,
      // so a pair is never split between runs: formats A A B give the runs [0, 2) and [2, 3).
      while (end < t.size() && (sameFormat(chars->formats[size_t(end)], chars->formats[size_t(start)]) ||
                                (t[end].isLowSurrogate() && t[end - 1].isHighSurrogate())))
        ++end;
      // insertTyped takes the current format, so each run sets it first; after the paste fCurrent
      // keeps the last run's format.
      fCurrent = chars->formats[size_t(start)];
      // A run cut at maxLength ends the paste and later runs are dropped.
      if (!insertTyped(t.mid(start, end - start))) return;
    }
    return;
  }
  if (!data.hasText()) return;
  deleteSelection();
  // insertTyped does no filtering, so unlike type() pasted line feeds and tabs go in.
  insertTyped(fromClipboardText(data.text()));
}

void MemoEditor::copyToClipboard() const {
  // QClipboard::setMimeData takes ownership, hence release().
  if (std::unique_ptr<QMimeData> data = selectionMimeData()) QApplication::clipboard()->setMimeData(data.release());
}

void MemoEditor::cutToClipboard() {
  copyToClipboard();
  // Without a selection both steps do nothing.
  deleteSelection();
}

void MemoEditor::pasteFromClipboard() {
  // The clipboard may hold no data at all.
  if (const QMimeData* data = QApplication::clipboard()->mimeData()) paste(*data);
}

// --- mouse ----------------------------------------------------------------------------------

void MemoEditor::pressAt(QPoint p, bool extend) {
  moveTo(fLayout.positionAt(p), extend);
  trackFormat();
}

void MemoEditor::dragTo(QPoint p) {
  moveTo(fLayout.positionAt(p), true);
  trackFormat();
}

void MemoEditor::selectWordAt(QPoint p) {
  const int n = int(text().size());
  // Only units above 32 belong to a word: clicking on the space right after a word selects that
  // word, and clicking between two spaces selects nothing.
  int start = snapped(fLayout.positionAt(p)), stop = start;
  while (start > 0 && text()[start - 1].unicode() > 32) --start;
  while (stop < n && text()[stop].unicode() > 32) ++stop;
  select(start, stop);
  trackFormat();
}

}  // namespace vm
