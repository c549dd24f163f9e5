// Memo line layout at zoom 1: wrapping, alignment, line heights and spacing, the text area,
// carets and hit tests, and re-layout after an edit. A monospaced face (DejaVu Sans Mono, from
// fonts-dejavu-core) makes every advance the same, so positions are exact.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <limits>
#include <optional>

#include "vect/memo_layout.h"
#include "vect/text_format.h"
#include "view/qt_app.h"

namespace vm {
namespace {

TIECharInfo mono(int height = -20, TIEAlignment align = iejLeft) {
  TIECharInfo f;
  f.name = QStringLiteral("DejaVu Sans Mono");
  f.height = height;
  f.align = align;
  return f;
}

class MemoLayoutTest : public ::testing::Test {
 protected:
  MemoLayoutTest() {
    test::qtApp();
    settings.defaultFormat = mono();
    const QFontMetrics fm(qFontOf(mono()));
    advance = fm.horizontalAdvance(QChar('a'));
    cell = fm.ascent() + fm.descent();
    descent = fm.descent();
  }
  // Lays out t in a memo just wide enough for fit characters on a line: a character wraps
  // when its right edge + 2 reaches the area's width (the memo's width - 2).
  MemoLayout& lay(const QString& t, int fit, int height = 300) {
    text = t;
    layout.emplace(settings, text, formats, refs);
    layout->setSize(fit * advance + 5, height);
    return *layout;
  }
  std::vector<QString> lineTexts() {
    std::vector<QString> out;
    for (const MemoLine& l : layout->lines()) out.push_back(text.mid(l.start, l.next - l.start));
    return out;
  }
  int x(int pos) { return layout->chars()[size_t(pos)].x; }
  // Formats each character by its alignment code: l, r, c or j.
  void alignEach(const QString& codes) {
    formats.clear();
    refs.clear();
    for (QChar code : codes) {
      const TIEAlignment a = code == 'r' ? iejRight : code == 'c' ? iejCenter : code == 'j' ? iejJustify : iejLeft;
      refs.push_back(shareFormat(formats, mono(-20, a)));
    }
    settings.fontLocked = false;
  }

  QString text;
  std::vector<TIECharInfo> formats;
  std::vector<int> refs;
  MemoSettings settings;
  std::optional<MemoLayout> layout;
  int advance = 0, cell = 0, descent = 0;
};

TEST_F(MemoLayoutTest, TheFaceIsMonospaced) {
  const QFontMetrics fm(qFontOf(mono()));
  ASSERT_GT(advance, 0);
  for (QChar c : QStringLiteral(" Wi.\x01")) EXPECT_EQ(fm.horizontalAdvance(c.unicode() < 32 ? QChar(' ') : c), advance);
  EXPECT_EQ(QFontInfo(qFontOf(mono())).family(), QStringLiteral("DejaVu Sans Mono")) << "install fonts-dejavu-core";
}

TEST_F(MemoLayoutTest, LinesWrapAtTheLastSpaceOrInsideALongWordAndEndAtLineFeeds) {
  struct Case {
    QString text;
    int fit;
    std::vector<QString> lines;
  } cases[] = {
      {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},  // a word longer than the width breaks inside
      {"abc defgh", 5, {"abc ", "defgh"}},            // the space stays at the end of its line
      {"ab cd efgh", 5, {"ab cd ", "efgh"}},          // a space at the edge ends the line
      {"abcdefgh ij", 5, {"abcde", "fgh ", "ij"}},
      {"ab\ncd", 5, {"ab\n", "cd"}},
      {"ab\n\ncd", 5, {"ab\n", "\n", "cd"}},
      {"ab\n", 5, {"ab\n", ""}},  // the caret's line after a closing line feed
      {"", 5, {""}},
      {"abcd", 1, {"a", "b", "c", "d"}},  // every line holds at least one character
      {"abcd", 0, {"a", "b", "c", "d"}},
  };
  for (const Case& c : cases) {
    lay(c.text, c.fit);
    EXPECT_EQ(lineTexts(), c.lines) << c.text.toStdString();
    for (const MemoLine& l : layout->lines()) {
      if (l.next == l.start) continue;
      EXPECT_EQ(x(l.start), 1) << c.text.toStdString() << ": lines start at the text area's left";
    }
  }
  // A character needs 2 pixels to spare before the area's right edge: one pixel less and the
  // fifth character wraps.
  lay("abcdefghij", 5);
  layout->setSize(5 * advance + 4, 300);
  EXPECT_EQ(lineTexts(), (std::vector<QString>{"abcd", "efgh", "ij"}));
}

TEST_F(MemoLayoutTest, LinesAreAlignedByTheCharacterBeforeTheirEnd) {
  const int area = 10 * advance + 3;
  struct Case {
    QString text, aligns;
    std::vector<int> firstX;  // of each line
  } cases[] = {
      {"abc", "lll", {1}},
      {"abc", "rrr", {1 + area - 3 * advance - 1}},
      {"abc", "ccc", {1 + (area - 3 * advance) / 2}},
      {"abc ", "rrrr", {1 + area - 3 * advance - 1}},  // one trailing space is not counted
      {"abc\n", "rrrr", {1 + area - 3 * advance - 1, 1}},
      {"ab\ncd", "llrll", {1 + area - 2 * advance - 1, 1}},  // the line feed's format aligns its line
      {"ab\ncd", "rrlrr", {1, 1 + area - 2 * advance - 1}},
  };
  for (const Case& c : cases) {
    alignEach(c.aligns);
    lay(c.text, 10);
    std::vector<int> firstX;
    for (const MemoLine& l : layout->lines()) firstX.push_back(l.next > l.start ? x(l.start) : 1 + l.offset);
    EXPECT_EQ(firstX, c.firstX) << c.text.toStdString() << " " << c.aligns.toStdString();
  }
  // With the font locked the default alignment rules.
  alignEach("rrr");
  settings.fontLocked = true;
  settings.defaultFormat.align = iejCenter;
  lay("abc", 10);
  EXPECT_EQ(x(0), 1 + (area - 3 * advance) / 2);
}

TEST_F(MemoLayoutTest, JustifiedLinesStretchExceptTheLastOfEachParagraph) {
  const QString t = QStringLiteral("aa bb cc dd\nee ff gg hh ii");
  alignEach(QString(t.size(), 'j'));
  lay(t, 6);
  ASSERT_EQ(lineTexts(), (std::vector<QString>{"aa bb ", "cc dd\n", "ee ff ", "gg hh ", "ii"}));
  const int area = 6 * advance + 3;
  const std::vector<MemoLine>& lines = layout->lines();
  for (int li : {0, 2, 3}) {
    // Positions spread towards the right edge; the glyphs keep their widths.
    const int first = lines[size_t(li)].start, last = first + 4;
    EXPECT_EQ(x(first), 1) << li;
    EXPECT_GT(x(last), 1 + 4 * advance) << li;
    EXPECT_LE(x(last) + advance, 1 + area) << li;
    for (int i = first + 1; i <= last; ++i) EXPECT_GT(x(i), x(i - 1) + advance - 1) << li;
  }
  for (int li : {1, 4}) {
    EXPECT_EQ(lines[size_t(li)].factor, 1.0) << li;
    for (int i = lines[size_t(li)].start; i < lines[size_t(li)].next; ++i)
      EXPECT_EQ(x(i), 1 + (i - lines[size_t(li)].start) * advance) << "line " << li << " stays left";
  }
}

TEST_F(MemoLayoutTest, LineTopsFollowTheLineHeightTheFixedHeightAndTheLineSpace) {
  struct Case {
    int fixedHeight, lineSpace;
  } cases[] = {{0, 0}, {0, 7}, {30, 0}, {30, 5}, {9, 0}};
  for (const Case& c : cases) {
    settings.fixedHeight = c.fixedHeight;
    settings.lineSpace = c.lineSpace;
    lay("a\nb\nc", 5);
    const int h = c.fixedHeight ? c.fixedHeight : cell;
    const std::vector<MemoLine>& lines = layout->lines();
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(lines[size_t(i)].top, 1 + i * (h + c.lineSpace)) << c.fixedHeight << "/" << c.lineSpace;
      EXPECT_EQ(lines[size_t(i)].baseline(), lines[size_t(i)].top + h - descent);
      EXPECT_EQ(layout->chars()[size_t(2 * i)].top, lines[size_t(i)].top);
    }
    EXPECT_EQ(layout->textHeight(), 3 * h + 2 * c.lineSpace) << "no space after the last line";
  }
}

TEST_F(MemoLayoutTest, ALineIsAsHighAsItsTallestCharacterInItsOwnFont) {
  // "aBc" with B in a font twice as large; the second line in the default font.
  formats = {mono(), mono(-40)};
  refs = {0, 1, 0, 0, 0};
  const QFontMetrics big(qFontOf(mono(-40)));
  for (bool locked : {false, true}) {
    settings.fontLocked = locked;
    lay("aBc\nd", 20);
    const std::vector<MemoLine>& lines = layout->lines();
    EXPECT_EQ(lines[0].height, locked ? cell : big.ascent() + big.descent());
    EXPECT_EQ(lines[0].descent, locked ? descent : big.descent());
    EXPECT_EQ(lines[1].height, cell);
    EXPECT_EQ(x(2), 1 + advance + (locked ? advance : big.horizontalAdvance(QChar('B'))))
        << (locked ? "locked: every character in the object's font" : "each character in its own font");
  }
}

TEST_F(MemoLayoutTest, TheTextAreaIsTheMemoLessItsMarginsAndOnePixelEachSide) {
  struct Case {
    double left, top, right, bottom;
    QRect area;
  } cases[] = {
      {0, 0, 0, 0, QRect(1, 1, 198, 98)},
      {10, 20, 5, 0, QRect(21, 21, 168, 78)},
      {12.5, 3.3, 12.5, 3.3, QRect(26, 4, 148, 91)},
  };
  for (const Case& c : cases) {
    settings.marginLeft = c.left;
    settings.marginTop = c.top;
    settings.marginRight = c.right;
    settings.marginBottom = c.bottom;
    MemoLayout l(settings, text, formats, refs);
    l.setSize(200, 100);
    EXPECT_EQ(l.textArea(), c.area) << c.left << " " << c.top << " " << c.right << " " << c.bottom;
  }
}

// An object loaded from a file may hold any margins and line metrics.
TEST_F(MemoLayoutTest, DamagedMarginsAndLineMetricsAreKeptWithinReach) {
  TIEVObject o;
  o.Kind = iekMEMO;
  o.MemoMarginLeft = std::numeric_limits<double>::quiet_NaN();
  o.MemoMarginTop = 1e308;
  o.MemoMarginRight = -std::numeric_limits<double>::infinity();
  o.MemoMarginBottom = -5;
  o.LineSpace = std::numeric_limits<int>::max();
  o.MemoFixedHeight = std::numeric_limits<int>::min();
  const MemoSettings s = MemoSettings::of(o);
  EXPECT_EQ(s.marginLeft, 0);
  EXPECT_EQ(s.marginTop, 100);
  EXPECT_EQ(s.marginRight, 0);
  EXPECT_EQ(s.marginBottom, 0);
  EXPECT_EQ(s.lineSpace, kMaxMemoLineMetric);
  EXPECT_EQ(s.fixedHeight, 0);

  settings = s;
  settings.defaultFormat = mono();
  settings.marginTop = 0;
  lay(QString(500, QChar('\n')), 5);
  EXPECT_EQ(layout->lines().size(), 501u);
  EXPECT_GT(layout->lines().back().top, 0) << "line tops do not overflow";
}

TEST_F(MemoLayoutTest, TheFittingHeightHoldsTheTextWithTheMargins) {
  for (double margin : {0.0, 10.0, 33.0}) {
    settings.marginTop = settings.marginBottom = margin;
    lay("a\nb\nc", 5, 10);
    const std::optional<int> h = layout->fittingHeight();
    ASSERT_TRUE(h) << margin;
    const int needed = layout->textHeight();
    layout->setSize(layout->width(), *h);
    EXPECT_GE(layout->textArea().height(), needed) << margin;
    layout->setSize(layout->width(), *h - 1);
    EXPECT_LT(layout->textArea().height(), needed) << margin << ": the smallest such height";
  }
  settings.marginTop = settings.marginBottom = 50;
  lay("a", 5);
  EXPECT_FALSE(layout->fittingHeight()) << "margins that leave no room";
}

TEST_F(MemoLayoutTest, CaretsAndHitTestsFollowTheLaidOutCharacters) {
  lay("abc def\ngh", 5);  // lines "abc ", "def\n", "gh"
  ASSERT_EQ(lineTexts(), (std::vector<QString>{"abc ", "def\n", "gh"}));
  const int l1 = 1 + cell;
  struct CaretCase {
    int pos;
    MemoCaret caret;
  } carets[] = {
      {0, {1, 1, cell}},
      {2, {1 + 2 * advance, 1, cell}},
      {4, {1 + 4 * advance, 1, cell}},  // after the wrapping space: still on line 0
      {7, {1 + 3 * advance, l1, cell}},
      {8, {1, 1 + 2 * cell, cell}},  // after a line feed: the start of the next line
      {10, {1 + 2 * advance, 1 + 2 * cell, cell}},
  };
  for (const CaretCase& c : carets) {
    const MemoCaret got = layout->caretAfter(c.pos);
    EXPECT_EQ(got.x, c.caret.x) << c.pos;
    EXPECT_EQ(got.y, c.caret.y) << c.pos;
    EXPECT_EQ(got.height, c.caret.height) << c.pos;
  }
  struct HitCase {
    QPoint p;
    int pos;
  } hits[] = {
      {{1, 5}, 0},
      {{1 + advance + 1, 5}, 1},                // left half of b
      {{1 + 2 * advance - 1, 5}, 2},            // right half of b
      {{200, l1 + 2}, 7},                       // right of a line ending in a line feed: before it
      {{0, l1 + 2}, 4},                         // left of the text
      {{200, 1 + 2 * cell + 2}, 10},            // right of the last line: the end
      {{1 + advance / 4, 1000}, 8},             // below the text: the last line
      {{1 + advance / 4, -20}, 0},              // above the text: the first line
  };
  for (const HitCase& c : hits) EXPECT_EQ(layout->positionAt(c.p), c.pos) << c.p.x() << "," << c.p.y();
}

TEST_F(MemoLayoutTest, AfterAnEditTheLayoutEqualsAFreshOne) {
  struct Case {
    QString before, after;
    int firstChanged;
  } cases[] = {
      {"abc defgh ij", "abc dgh ij", 5},     // the shorter word moves up a line
      {"ab cd", "ab cdefghijk", 5},          // typing at the end
      {"abc\ndef", "abcdef", 3},             // a line feed removed
      {"abcdef", "a\nbcdef", 1},
      {"abc def ghi jkl", "abc def", 7},
  };
  for (const Case& c : cases) {
    lay(c.before, 5);
    (void)layout->lines();
    text = c.after;
    layout->invalidateFrom(c.firstChanged);
    const std::vector<MemoCharBox> edited = layout->chars();
    const std::vector<MemoLine> editedLines = layout->lines();
    MemoLayout fresh(settings, text, formats, refs);
    fresh.setSize(layout->width(), layout->height());
    ASSERT_EQ(edited.size(), fresh.chars().size()) << c.after.toStdString();
    for (size_t i = 0; i < edited.size(); ++i) {
      EXPECT_EQ(edited[i].x, fresh.chars()[i].x) << c.after.toStdString() << " at " << i;
      EXPECT_EQ(edited[i].top, fresh.chars()[i].top) << c.after.toStdString() << " at " << i;
    }
    ASSERT_EQ(editedLines.size(), fresh.lines().size()) << c.after.toStdString();
    for (size_t i = 0; i < editedLines.size(); ++i) EXPECT_EQ(editedLines[i].next, fresh.lines()[i].next);
  }
}

TEST_F(MemoLayoutTest, ASurrogatePairIsMeasuredAsOneCharacterOnItsFirstHalf) {
  lay(QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b"), 20);
  const std::vector<MemoCharBox>& boxes = layout->chars();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_GT(boxes[1].width, 0);
  EXPECT_EQ(boxes[2].width, 0);
  EXPECT_EQ(x(3), x(1) + boxes[1].width);
  EXPECT_EQ(layout->glyphText(1).size(), 2);
  EXPECT_TRUE(layout->glyphText(2).isEmpty());
}

TEST_F(MemoLayoutTest, DamagedFormattingFallsBackToTheDefaultFont) {
  formats = {mono(-40)};
  settings.fontLocked = false;
  for (const std::vector<int>& damaged : {std::vector<int>{0, 7, -3}, std::vector<int>{0}, std::vector<int>{}}) {
    refs = damaged;
    lay("abcd", 20);
    const std::vector<MemoCharBox>& boxes = layout->chars();
    ASSERT_EQ(boxes.size(), 4u);
    for (size_t i = damaged.empty() ? 0 : 1; i < 4; ++i) EXPECT_EQ(boxes[i].width, advance) << i;
  }
}

}  // namespace
}  // namespace vm
