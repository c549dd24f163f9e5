// Memo character formats: sharing records, dropping unused ones, repairing damaged formatting,
// and logical font heights as Qt fonts.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <climits>

#include "vect/text_format.h"
#include "view/qt_app.h"

namespace vm {
namespace {

// Builds a record that differs from the others made here only in colour and alignment, so the
// tests can tell records apart by colour. The negative height is an em size, as the height test
// below shows.
TIECharInfo format(TColor color, TIEAlignment align = iejLeft) {
  TIECharInfo f;
  f.name = QStringLiteral("DejaVu Sans");
  f.height = -14;
  f.color = color;
  f.align = align;
  return f;
}

// setCharFormat moves one character to another record and keeps the reference counts in step. The
// old record loses one use, and the new format is appended unless an equal record already exists.
// For example, changing character 1 turns counts {3} into {2, 1}.
TEST(TextFormat, CharactersShareEqualRecordsWhateverTheirCounts) {
  std::vector<TIECharInfo> formats{format(1)};
  // The count of 3 matches the three characters that point at record 0.
  formats[0].refcount = 3;
  std::vector<int> refs{0, 0, 0};
  setCharFormat(formats, refs, 1, format(2));
  ASSERT_EQ(formats.size(), 2u) << "a new format is appended";
  EXPECT_EQ(refs, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(formats[0].refcount, 2);
  EXPECT_EQ(formats[1].refcount, 1);

  // Character 2 now finds format(2) already at index 1, so nothing is appended and that record's
  // count goes from 1 to 2.
  setCharFormat(formats, refs, 2, format(2));
  EXPECT_EQ(formats.size(), 2u) << "an equal record is shared";
  EXPECT_EQ(refs, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(formats[1].refcount, 2);

  // Every field but the count tells records apart.
  TIECharInfo other = format(2);
  other.align = iejCenter;
  // shareFormat returns the index of an equal record, or appends one and returns its index. A
  // different alignment is appended at 2, italics at 3, and a record that differs only in its
  // count matches index 1.
  EXPECT_EQ(shareFormat(formats, other), 2);
  other = format(2);
  other.style.include(fsItalic);
  EXPECT_EQ(shareFormat(formats, other), 3);
  other = format(2);
  other.refcount = 99;
  EXPECT_EQ(shareFormat(formats, other), 1);

  // Index 3 is one past the three characters, so the call changes no reference and does not grow
  // refs.
  setCharFormat(formats, refs, 3, format(5));  // past the text: nothing
  EXPECT_EQ(refs.size(), 3u);
}

// removeUnusedFormats drops records that no character uses and lowers every higher index by one
// per dropped record. It then sets each count from the references. For {0, 2, 2, 3}, record 1
// goes, 2 becomes 1 and 3 becomes 2, which gives counts {1, 2, 1}.
TEST(TextFormat, UnusedRecordsAreDroppedAndTheIndexesAboveLowered) {
  struct Case {
    std::vector<int> refs;
    std::vector<TColor> kept;  // colours of the records left, in order
    std::vector<int> refsAfter;
    std::vector<int> counts;
  } cases[] = {
      {{0, 2, 2, 3}, {10, 12, 13}, {0, 1, 1, 2}, {1, 2, 1}},
      {{3, 3}, {13}, {0, 0}, {2}},
      {{0, 1, 2, 3}, {10, 11, 12, 13}, {0, 1, 2, 3}, {1, 1, 1, 1}},
      {{}, {}, {}, {}},
  };
  // Each case starts from four fresh records with colours 10 to 13. With empty references, all
  // four are dropped.
  for (const Case& c : cases) {
    std::vector<TIECharInfo> formats{format(10), format(11), format(12), format(13)};
    std::vector<int> refs = c.refs;
    removeUnusedFormats(formats, refs);
    std::vector<TColor> colours;
    std::vector<int> counts;
    for (const TIECharInfo& f : formats) {
      colours.push_back(f.color);
      counts.push_back(f.refcount);
    }
    EXPECT_EQ(colours, c.kept) << testing::PrintToString(c.refs);
    EXPECT_EQ(refs, c.refsAfter) << testing::PrintToString(c.refs);
    EXPECT_EQ(counts, c.counts) << testing::PrintToString(c.refs);
  }
}

// ensureFormatting gives an unformatted memo one record built from the object itself. The name,
// height and style come from its font, the colour from PenColor, brush colour and style from
// BrushColor and MemoCharsBrushStyle, and alignment from TextAlign. Every character refers to that
// record, so its count equals the text length, 3.
TEST(TextFormat, AMemoWithoutFormattingGetsOneDefaultRecordAndDamagedEntriesTakeIt) {
  TIEVObject o;
  o.Kind = iekMEMO;
  o.LogFont = TIELogFont::of(TIEFont{QStringLiteral("DejaVu Sans"), -20, {fsBold}, 0});
  o.PenColor = 0x0000FF;
  o.BrushColor = 0x00FF00;
  o.MemoCharsBrushStyle = bsClear;
  o.TextAlign = iejRight;
  o.Text = QStringLiteral("abc");
  ensureFormatting(o);
  ASSERT_EQ(o.TextFormat.size(), 1u);
  EXPECT_EQ(o.TextFormatRef, (std::vector<int>{0, 0, 0}));
  const TIECharInfo& f = o.TextFormat[0];
  EXPECT_EQ(f.refcount, 3);
  EXPECT_EQ(f.name, QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(f.height, -20);
  EXPECT_EQ(f.style, TFontStyles{fsBold});
  EXPECT_EQ(f.color, 0x0000FFu);
  EXPECT_EQ(f.brushColor, 0x00FF00u);
  EXPECT_EQ(f.brushStyle, bsClear);
  EXPECT_EQ(f.align, iejRight);

  // An empty text has no characters, so ensureFormatting adds no record.
  o.Text.clear();
  o.TextFormat.clear();
  o.TextFormatRef.clear();
  ensureFormatting(o);
  EXPECT_TRUE(o.TextFormat.empty()) << "an empty text has no records";

  // A damaged formatting: too few entries, an index past the records and a negative one.
  o.Text = QStringLiteral("abcde");
  o.TextFormat = {format(7)};
  // There are three entries for five characters. Entry 1 points past the single record and entry 2
  // is negative.
  o.TextFormatRef = {0, 9, -1};
  EXPECT_FALSE(formattingConsistent(o.Text, o.TextFormat, o.TextFormatRef));
  const TIECharInfo fallback = defaultCharInfo(o);
  // formatAt returns the fallback both for an index outside the records (position 1 holds 9) and
  // for a position past the reference list (position 4). A valid index, as at position 0, yields
  // the record.
  EXPECT_EQ(formatAt(o.TextFormat, o.TextFormatRef, 1, fallback).color, fallback.color);
  EXPECT_EQ(formatAt(o.TextFormat, o.TextFormatRef, 4, fallback).color, fallback.color);
  EXPECT_EQ(formatAt(o.TextFormat, o.TextFormatRef, 0, fallback).color, 7u);
  // The repair keeps record 0 for character 0. It gives every bad or missing entry one appended
  // default record at index 1, coloured from PenColor.
  ensureFormatting(o);
  EXPECT_TRUE(formattingConsistent(o.Text, o.TextFormat, o.TextFormatRef));
  ASSERT_EQ(o.TextFormat.size(), 2u);
  EXPECT_EQ(o.TextFormatRef, (std::vector<int>{0, 1, 1, 1, 1}));
  EXPECT_EQ(o.TextFormat[1].color, 0x0000FFu);
}

// qFontOf reads a negative height as the em, so -h yields pixel size h. It reads a positive height
// as the character cell, where ascent plus descent is within 1 of h, so the em pixel size ends up
// below h.
TEST(TextFormat, NegativeHeightsAreTheEmAndPositiveOnesTheCell) {
  // QFontMetrics needs the Qt application to exist, so it is created first.
  test::qtApp();
  for (int h : {8, 14, 20, 33, 60}) {
    const QFont em = qFontOf(QStringLiteral("DejaVu Sans"), -h, {});
    EXPECT_EQ(em.pixelSize(), h);
    const QFontMetrics cell(qFontOf(QStringLiteral("DejaVu Sans"), h, {}));
    EXPECT_NEAR(cell.ascent() + cell.descent(), h, 1) << h;
    EXPECT_LT(qFontOf(QStringLiteral("DejaVu Sans"), h, {}).pixelSize(), h) << "the cell is taller than the em";
  }
  // Heights from files are bounded; 0 asks for the default size.
  EXPECT_LE(qFontOf(QString(), INT_MIN, {}).pixelSize(), 4096);
  EXPECT_LE(qFontOf(QString(), INT_MAX, {}).pixelSize(), 4096);
  EXPECT_GT(qFontOf(QString(), 0, {}).pixelSize(), 0);

  const QFont styled = qFontOf(QStringLiteral("DejaVu Sans"), -12, {fsBold, fsUnderline});
  EXPECT_TRUE(styled.bold());
  EXPECT_TRUE(styled.underline());
  EXPECT_FALSE(styled.italic());
  TIECharInfo back = format(0x123456, iejCenter);
  // takeFont copies height and styles back from the QFont into the record. The record's colour and
  // alignment are left as they were.
  takeFont(back, styled);
  EXPECT_EQ(back.height, -12);
  EXPECT_EQ(back.style, (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(back.color, 0x123456u) << "colour and alignment are not the font's";
  EXPECT_EQ(back.align, iejCenter);
}

// The height is multiplied by the zoom and truncated toward zero, keeping its sign and capped at
// magnitude 4096. For example, -11 × 1.5 = -16.5 gives -16, and 15 × 0.5 = 7.5 gives 7. Where
// truncation would reach 0, which means the default size, -0.55 becomes -1 and 0.11 becomes 1.
// Also, -3000 × 5 is capped at -4096.
TEST(TextFormat, ScaledHeightsTruncateAndNeverBecomeTheDefaultSize) {
  struct Case {
    int height;
    double zoom;
    int expected;
  } cases[] = {
      {-11, 2.0, -22}, {-11, 1.5, -16}, {15, 0.5, 7}, {-11, 0.05, -1}, {11, 0.01, 1}, {-3000, 5.0, -4096},
  };
  for (const Case& c : cases) EXPECT_EQ(scaledLogicalHeight(c.height, c.zoom), c.expected) << c.height << " x " << c.zoom;
}

}  // namespace
}  // namespace vm
