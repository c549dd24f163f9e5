// Memos drawn: border and background at exact pixels, text pixels (tolerantly: faces differ
// between machines) in the right colours, the locked font, damaged formatting, selection and
// the alpha pass, merging into a bitmap, the view at 200 %, and the height that follows the
// text.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "vect/memo_painter.h"
#include "vect/object_painter.h"
#include "vect/render_fixture.h"
#include "vect/text_format.h"

namespace vm::test {
namespace {

constexpr TColor kYellow = makeColor(255, 255, 0);
constexpr TColor kWhite = makeColor(255, 255, 255);

// Every memo and format record here uses this face. A character drawn in the object's font and one
// drawn through a record therefore differ only by colour.
const QString kFace = QStringLiteral("DejaVu Sans");

// Builds a memo over the inclusive corners of r: yellow text (font and pen alike) on a solid green
// fill inside a white border. These are colours the checks can tell apart from the blue of
// blueImage.
TIEVObject memo(TRect r, const QString& text) {
  TIEVObject o;
  o.Kind = iekMEMO;
  o.x1 = r.Left;
  o.y1 = r.Top;
  o.x2 = r.Right;
  o.y2 = r.Bottom;
  o.Text = text;
  o.LogFont = TIELogFont::of(TIEFont{kFace, -14, {}, kYellow});
  o.PenColor = kYellow;
  o.BrushColor = kGreen;
  o.BrushStyle = bsSolid;
  o.MemoBorderColor = kWhite;
  return o;
}

// Builds a format record in the memo's own face and size, so a test can tell which format drew a
// character by colour alone. The background defaults to bsClear, so a record paints no cell
// background unless a test asks for one.
TIECharInfo charFormat(TColor color, TColor background = kGreen, TBrushStyle backgroundStyle = bsClear) {
  TIECharInfo f;
  f.name = kFace;
  f.height = -14;
  f.color = color;
  f.brushColor = background;
  f.brushStyle = backgroundStyle;
  return f;
}

// Pure blue is a colour no memo here draws, so count(image, kBlue) == w * h means nothing was
// painted.
QImage blueImage(int w = 80, int h = 60) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(0, 0, 255));
  return image;
}

// Draws o straight onto image with the identity mapping, so object coordinates are image pixels.
// Antialiasing is off so that edge pixels are exactly the pen or fill colour the checks compare.
void paint(QImage& image, const TIEVObject& o) {
  QPainter painter(&image);
  ObjectPaintOptions options;
  options.antialias = false;
  options.bitmapArea = image.rect();
  paintObject(painter, image, o, ObjectMapping::identity(), options);
}

// TColor keeps red in its low byte, then green, then blue: 0x0000FF gives qRgb(255, 0, 0).
QRgb rgbOf(TColor c) { return qRgb(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

// Counts pixels of colour c in area with both edges included, since bottom() and right() are the
// last row and column. A null area means the whole image.
int count(const QImage& image, TColor c, QRect area = QRect()) {
  if (area.isNull()) area = image.rect();
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) == rgbOf(c);
  return n;
}

// The pixels of colour c, as the smallest rectangle holding them.
QRect boundsOf(const TIEBitmap& b, TColor c) {
  // A null rectangle united with a pixel becomes that pixel, so the result stays empty only when
  // no pixel has colour c.
  QRect r;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (at(b, x, y) == c) r |= QRect(x, y, 1, 1);
  return r;
}

// Adds a memo "Hi" in yellow on green with a red border to the view; returns its handle.
int addMemo(TImageVect& view, TRect r) {
  const int h = view.AddNewObject(iekMEMO, r, kRed);
  view.SetObjFont(h, TIEFont{kFace, -14, {}, kYellow});
  view.SetObjBrushStyle(h, bsSolid);
  view.SetObjBrushColor(h, kGreen);
  view.SetObjMemoBorderColor(h, kRed);
  view.SetObjText(h, QStringLiteral("Hi"));
  return h;
}

using MemoRenderTest = RenderTest;

// The memo covers columns 10 to 49 and rows 10 to 39, both ends included. Its 1-pixel border lies
// on those outer rows and columns, so one step outward is still blue and one step inward is the
// green fill.
TEST_F(MemoRenderTest, AMergedMemoShowsItsBackgroundBorderAndText) {
  const int h = addMemo(view, {10, 10, 49, 39});
  draw();
  for (QPoint border : {QPoint(10, 10), QPoint(49, 39), QPoint(10, 25), QPoint(49, 25), QPoint(30, 10), QPoint(30, 39)})
    EXPECT_EQ(at(canvas, border.x(), border.y()), kRed) << border.x() << "," << border.y();
  for (QPoint outside : {QPoint(9, 25), QPoint(50, 25), QPoint(30, 9), QPoint(30, 40)})
    EXPECT_EQ(at(canvas, outside.x(), outside.y()), kBlue) << outside.x() << "," << outside.y();
  // These points are corners away from the start of "Hi", where only the fill can show.
  for (QPoint inside : {QPoint(11, 38), QPoint(48, 38), QPoint(48, 11)})
    EXPECT_EQ(at(canvas, inside.x(), inside.y()), kGreen) << inside.x() << "," << inside.y();
  const QRect text = boundsOf(canvas, kYellow);
  ASSERT_FALSE(text.isEmpty()) << "the text is drawn";
  // QRect(11, 11, 38, 28) is the inside of the border, columns 11 to 48 and rows 11 to 38.
  EXPECT_TRUE(QRect(11, 11, 38, 28).contains(text)) << "inside the border";
  EXPECT_LE(text.left(), 14) << "from the left of the text area";

  // Each case removes the border in a different way. In all three the fill still reaches the
  // border's pixels, so (10, 25) and the corner (49, 39) turn green while nothing is drawn
  // outside.
  struct Case {
    const char* what;
    TColor penColor, borderColor;
    TPenStyle borderStyle;
  } noBorder[] = {
      {"font colour none", clNone, kRed, psSolid},
      {"border colour none", kYellow, clNone, psSolid},
      {"border style clear", kYellow, kRed, psClear},
  };
  for (const Case& c : noBorder) {
    // Each case starts from a plain blue canvas, so a pixel passes only by what this draw leaves.
    canvas.Fill(kBlue);
    // All three settings are set in every case, so a case never inherits the removal made by the
    // one before it.
    view.SetObjPenColor(h, c.penColor);
    view.SetObjMemoBorderColor(h, c.borderColor);
    view.SetObjMemoBorderStyle(h, c.borderStyle);
    draw();
    EXPECT_EQ(at(canvas, 10, 25), kGreen) << c.what;
    EXPECT_EQ(at(canvas, 49, 39), kGreen) << c.what;
    EXPECT_EQ(at(canvas, 9, 25), kBlue) << c.what;
  }
}

TEST_F(MemoRenderTest, ALockedFontDrawsEveryCharacterInTheObjectsFont) {
  TIEVObject o = memo({5, 5, 74, 54}, QStringLiteral("WWW\nWWW"));
  o.TextFormat = {charFormat(kRed)};
  // Seven references cover the seven characters of "WWW\nWWW", the line break counted, and all
  // point to the red record 0.
  o.TextFormatRef.assign(7, 0);
  for (bool locked : {true, false}) {
    o.FontLocked = locked;
    QImage image = blueImage();
    paint(image, o);
    // When locked, only the object's yellow font draws. When unlocked, every character takes the
    // record and no yellow is left.
    EXPECT_EQ(count(image, kRed) > 0, !locked) << (locked ? "locked" : "formatted");
    EXPECT_EQ(count(image, kYellow) > 0, locked) << (locked ? "locked" : "formatted");
  }
}

TEST_F(MemoRenderTest, AMemoOneOrNoPixelWideOrHighDrawsNothing) {
  // The rectangles are inclusive, so {10, 10, 10, 40} is one pixel wide and {10, 10, 11, 11}, at 2
  // x 2 pixels, is the smallest memo that draws.
  struct Case {
    TRect r;
    bool drawn;
  } cases[] = {
      {{10, 10, 10, 40}, false}, {{10, 10, 40, 10}, false}, {{10, 10, 10, 10}, false}, {{10, 10, 11, 11}, true},
  };
  for (const Case& c : cases) {
    QImage image = blueImage();
    paint(image, memo(c.r, QStringLiteral("abc")));
    // Drawn means at least one pixel has lost its blue.
    EXPECT_EQ(count(image, kBlue) < image.width() * image.height(), c.drawn)
        << c.r.Left << "," << c.r.Top << " " << c.r.Right << "," << c.r.Bottom;
  }
}

TEST_F(MemoRenderTest, TextBeyondTheMemoIsCutAtItsEdges) {
  QImage image = blueImage();
  // The memo spans columns 10 to 29 and rows 10 to 20, far less than three lines of W's need.
  paint(image, memo({10, 10, 29, 20}, QStringLiteral("WWWWWW\nWWW\nWWW")));
  EXPECT_GT(count(image, kYellow), 0);
  // These are the four bands around the memo: rows 0 to 9, rows 21 to 59, columns 0 to 9 and
  // columns 30 to 79. Every pixel in them must stay blue.
  for (const QRect& part : {QRect(0, 0, 80, 10), QRect(0, 21, 80, 39), QRect(0, 0, 10, 60), QRect(30, 0, 50, 60)})
    EXPECT_EQ(count(image, kBlue, part), part.width() * part.height()) << part.x() << "," << part.y();
}

TEST_F(MemoRenderTest, DamagedFormattingDrawsInTheDefaultFormat) {
  struct Case {
    std::vector<TIECharInfo> formats;
    std::vector<int> refs;
    bool red, yellow;  // characters in the record's colour, in the object's
  } cases[] = {
      {{charFormat(kRed)}, {0, 5, -1}, true, true},
      {{charFormat(kRed)}, {0}, true, true},
      {{}, {0, 0, 0}, false, true},
      {{charFormat(kRed)}, {0, 0, 0, 0, 0, 0, 0, 0}, true, false},  // more entries than characters
  };
  // Red means some character took record 0; yellow means some fell back to the object's font. Refs
  // 5 and -1 point past the single record, and a ref list shorter than the text leaves the rest
  // without one, so those characters draw yellow. With no records, every reference is broken.
  // References beyond the three characters leave all three red.
  for (const Case& c : cases) {
    TIEVObject o = memo({5, 5, 74, 54}, QStringLiteral("MMM"));
    // FontLocked must be off, or the records are not used at all.
    o.FontLocked = false;
    o.TextFormat = c.formats;
    o.TextFormatRef = c.refs;
    QImage image = blueImage();
    paint(image, o);
    EXPECT_EQ(count(image, kRed) > 0, c.red) << testing::PrintToString(c.refs);
    EXPECT_EQ(count(image, kYellow) > 0, c.yellow) << testing::PrintToString(c.refs);
  }
}

TEST_F(MemoRenderTest, SelectedCharactersAreInvertedAndTheAlphaPassUsesTheDefaultColours) {
  TIEVObject o = memo({0, 0, 79, 59}, QStringLiteral("MM"));
  o.FontLocked = false;
  // The memo fills the whole 80 x 60 image with no fill and no border, so only the record's white
  // cell backgrounds and black glyphs differ from blue.
  o.BrushStyle = bsClear;
  o.MemoBorderStyle = psClear;
  o.TextFormat = {charFormat(kBlack, kWhite, bsSolid)};
  o.TextFormatRef = {0, 0};
  // The layout is built directly so the test knows each character cell before painting. For
  // example, with ascent 13 and descent 3 on baseline 14, a cell covers rows 1 to 16.
  MemoLayout layout(MemoSettings::of(o), o.Text, o.TextFormat, o.TextFormatRef);
  layout.setSize(80, 60);
  const MemoCharBox first = layout.chars()[0], second = layout.chars()[1];
  const int top = layout.lines()[0].baseline() - first.ascent;
  const QRect firstCell(first.x, top, first.width, first.ascent + first.descent);
  const QRect secondCell(second.x, top, second.width, second.ascent + second.descent);

  QImage image = blueImage();
  {
    QPainter painter(&image);
    MemoPaintOptions options;
    options.antialias = false;
    // Selecting from 0 to 1 covers just the first character and leaves the second as the
    // unselected comparison.
    options.selStart = 0;
    options.selStop = 1;
    paintMemo(painter, layout, image.rect(), 1, 1, options);
  }
  // The selected cell turns white on black, while the other stays black on white.
  EXPECT_EQ(image.pixel(firstCell.topLeft()), rgbOf(kBlack)) << "the selected background is inverted";
  EXPECT_GT(count(image, kWhite, firstCell), 0) << "and so is its text";
  EXPECT_EQ(image.pixel(secondCell.topRight()), rgbOf(kWhite));
  EXPECT_GT(count(image, kBlack, secondCell), 0);

  const TColor grey = makeColor(128, 128, 128);
  // The alpha pass uses settings whose default colour and background are grey. They are set on the
  // same layout, so the cells measured above still hold.
  MemoSettings alpha = MemoSettings::of(o);
  alpha.defaultFormat.color = grey;
  alpha.background = grey;
  layout.setSettings(alpha);
  image = blueImage();
  {
    QPainter painter(&image);
    MemoPaintOptions options;
    options.antialias = false;
    options.drawingAlpha = true;
    paintMemo(painter, layout, image.rect(), 1, 1, options);
  }
  EXPECT_EQ(image.pixel(firstCell.topLeft()), rgbOf(grey)) << "character backgrounds in the memo's colour";
  EXPECT_EQ(count(image, kBlack) + count(image, kWhite), 0) << "no colour of the records";
  // (79, 59) is the image's last pixel, away from both characters; bsClear keeps it unpainted even
  // in the alpha pass.
  EXPECT_EQ(image.pixel(79, 59), rgbOf(kBlue)) << "the memo background stays clear";
}

TEST_F(MemoRenderTest, ATranslucentMemoIsLaidOverTheImageAsAWhole) {
  TIEVObject o = memo({10, 10, 49, 39}, QString());
  o.Transparency = 128;
  QImage image = blueImage();
  paint(image, o);
  // Green fill over blue at 128 gives green 255·128/255 = 128 and blue 255·127/255 = 127. The
  // white border over blue gives red 128 and keeps blue at 255, since both colours have full blue.
  // Transparency 0 leaves the image untouched.
  const QColor inside = image.pixelColor(30, 30), border = image.pixelColor(10, 25);
  EXPECT_NEAR(inside.green(), 128, 2);
  EXPECT_NEAR(inside.blue(), 127, 2);
  EXPECT_NEAR(border.red(), 128, 2) << "white over blue";
  EXPECT_EQ(border.blue(), 255);
  EXPECT_EQ(image.pixel(9, 25), rgbOf(kBlue));
  o.Transparency = 0;
  image = blueImage();
  paint(image, o);
  EXPECT_EQ(count(image, kBlue), image.width() * image.height());
}

TEST_F(ViewPaintTest, AMemoOnTheViewScalesItsBorderAndTextPositionsWithTheZoom) {
  // The memo is first merged at scale 1 into a 50 x 50 bitmap to measure its text, then painted at
  // 200 %, where each measure should about double.
  addMemo(view, {5, 5, 44, 29});
  TIEBitmap merged(50, 50, ie24RGB);
  merged.Fill(kBlack);
  view.DrawObjectsToBitmap(merged, false, false);
  // These are the text bounds relative to the memo's corner at (5, 5).
  const QRect text1 = boundsOf(merged, kYellow).translated(-5, -5);
  ASSERT_FALSE(text1.isEmpty());

  const TIEBitmap screen = painted();
  // right is the last screen pixel of bitmap column 44, so the 40 memo columns give 80 screen
  // pixels.
  const int left = view.XBmp2Scr(5), right = view.XBmp2Scr(45) - 1, top = view.YBmp2Scr(5), midY = view.YBmp2Scr(20);
  ASSERT_EQ(right - left + 1, 80);
  // The 1-pixel border becomes 2 screen pixels, with fill just inside it and the black image just
  // outside.
  for (int x : {left, left + 1, right - 1, right}) EXPECT_EQ(at(screen, x, midY), kRed) << "a 2-pixel border at " << x;
  for (int x : {left + 2, right - 2}) EXPECT_EQ(at(screen, x, midY), kGreen) << x;
  for (int x : {left - 1, right + 1}) EXPECT_EQ(at(screen, x, midY), kBlack) << x;
  const QRect text2 = boundsOf(screen, kYellow).translated(-left, -top);
  ASSERT_FALSE(text2.isEmpty());
  EXPECT_NEAR(text2.left(), 2 * text1.left(), 2);
  EXPECT_NEAR(text2.top(), 2 * text1.top(), 3);
  EXPECT_NEAR(text2.width(), 2 * text1.width(), 4);
  EXPECT_NEAR(text2.height(), 2 * text1.height(), 4);
}

TEST_F(VectTest, AnAutoSizedMemoTakesTheHeightOfItsText) {
  const int h = view.AddNewObject(iekMEMO, {10, 20, 109, 29}, kRed);
  view.SetObjFont(h, TIEFont{kFace, -14, {}, kYellow});
  const QFontMetrics fm(qFontOf(kFace, -14, {}));
  // cell is one line's height in this face. Three lines give 3 * cell + 2, and line space 4 adds 8
  // rather than 12, so it comes only between lines (two gaps).
  const int cell = fm.ascent() + fm.descent();
  // "\r\n" and "\n" each end one line, so both texts have three lines.
  view.SetObjText(h, QStringLiteral("a\r\nb\nc"));
  // Setting text alone moves nothing until TextAutoSize is on.
  EXPECT_EQ(view.ObjBottom(h), 29) << "without TextAutoSize the rectangle stays";
  view.SetObjTextAutoSize(h, true);
  struct Case {
    QString text;
    int lineSpace;
    int height;
  } cases[] = {
      {"a\r\nb\nc", 0, 3 * cell + 2},
      {"a\nb\nc", 4, 3 * cell + 8 + 2},
      {"one line", 0, cell + 2},
  };
  for (const Case& c : cases) {
    view.SetObjMemoLineSpace(h, c.lineSpace);
    view.SetObjText(h, c.text);
    // Only the bottom moves; the top stays at 20.
    EXPECT_EQ(view.ObjTop(h), 20);
    EXPECT_EQ(view.ObjBottom(h) - view.ObjTop(h) + 1, c.height) << c.text.toStdString();
  }
}

}  // namespace
}  // namespace vm::test
