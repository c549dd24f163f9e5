// Objects drawn into bitmaps (merging) and over the view, checked at known pixels with
// antialiasing off unless a test says otherwise.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "image/exception.h"
#include "support/test_support.h"

#include "vect/object_painter.h"
#include "vect/render_fixture.h"

namespace vm::test {
namespace {

TEST_F(RenderTest, ABoxCoversItsCornerPixelsInclusiveAndFillsOnlyWithASolidBrush) {
  // The fixture canvas is blue and objects get a red pen by default. The box is inclusive, so its
  // edges lie on 10 and 20 and nothing is drawn on 9 or 21.
  const int h = add(iekBOX, {10, 10, 20, 20});
  draw();
  for (QPoint edge : {QPoint(10, 10), QPoint(20, 20), QPoint(10, 15), QPoint(20, 15), QPoint(15, 10), QPoint(15, 20)})
    EXPECT_EQ(at(canvas, edge.x(), edge.y()), kRed) << edge.x() << "," << edge.y();
  for (QPoint outside : {QPoint(9, 15), QPoint(21, 15), QPoint(15, 9), QPoint(15, 21), QPoint(21, 21)})
    EXPECT_EQ(at(canvas, outside.x(), outside.y()), kBlue) << outside.x() << "," << outside.y();
  EXPECT_EQ(at(canvas, 15, 15), kBlue) << "bsClear leaves the inside";

  // A solid brush fills the inside. The outline is drawn over the fill, so corner (20,20) stays
  // red while (11,11), just inside the 1-pixel pen, is green.
  view.SetObjBrushStyle(h, bsSolid);
  view.SetObjBrushColor(h, kGreen);
  draw();
  EXPECT_EQ(at(canvas, 15, 15), kGreen);
  EXPECT_EQ(at(canvas, 11, 11), kGreen);
  EXPECT_EQ(at(canvas, 20, 20), kRed) << "the outline is drawn over the fill";
}

TEST_F(RenderTest, AnEllipseTouchesTheMiddleOfEachSideAndLeavesTheCorners) {
  // The ellipse fits inside the inclusive rectangle 10..30 by 10..20, touching it at x=20 and
  // y=15. The rectangle's corners and the ellipse's centre stay blue because no brush fills it.
  add(iekELLIPSE, {10, 10, 30, 20});
  draw();
  for (QPoint side : {QPoint(10, 15), QPoint(30, 15), QPoint(20, 10), QPoint(20, 20)})
    EXPECT_EQ(at(canvas, side.x(), side.y()), kRed) << side.x() << "," << side.y();
  for (QPoint untouched : {QPoint(10, 10), QPoint(30, 20), QPoint(20, 15), QPoint(9, 15), QPoint(31, 15)})
    EXPECT_EQ(at(canvas, untouched.x(), untouched.y()), kBlue) << untouched.x() << "," << untouched.y();
}

TEST_F(RenderTest, AnEmptyTargetHoldsTheLastRowAndColumnOfTheObjects) {
  const int h = add(iekBOX, {2, 3, 9, 19});
  view.SetObjBrushStyle(h, bsSolid);
  view.SetObjBrushColor(h, kGreen);
  // The extents are inclusive, so they equal the object's own rectangle.
  EXPECT_EQ(view.ObjectsExtents(), (TRect{2, 3, 9, 19}));
  TIEBitmap target;
  // The empty target is allocated from the origin, not from the extents' left-top: right+1 by
  // bottom+1 = 10x20. The part outside the objects stays black, as (1,1) shows.
  view.DrawObjectsToBitmap(target, true, true);
  ASSERT_EQ(target.Width(), 10);
  ASSERT_EQ(target.Height(), 20);
  EXPECT_EQ(target.PixelFormat(), ie24RGB);
  EXPECT_EQ(at(target, 9, 19), kRed);
  // (9,10) lies on the right edge, (5,19) on the bottom edge and (5,10) inside, where the green
  // fill shows.
  EXPECT_EQ(at(target, 9, 10), kRed);
  EXPECT_EQ(at(target, 5, 19), kRed);
  EXPECT_EQ(at(target, 5, 10), kGreen);
  EXPECT_EQ(at(target, 1, 1), kBlack) << "outside the objects the new bitmap is black";

  // An object reaching the edge of an existing bitmap keeps its last row and column too.
  add(iekBOX, {50, 50, 59, 59});
  // This redraws the fixture canvas, where 59 is the last row and column, with both boxes on it.
  draw();
  EXPECT_EQ(at(canvas, 59, 59), kRed);
  EXPECT_EQ(at(canvas, 59, 55), kRed);
}

TEST_F(RenderTest, LinesAreMergedAtTheirOwnPenWidth) {
  const int h = add(iekLINE, {10, 30, 50, 30});
  // A 3-pixel pen centred on y=30 covers rows 29..31 only, and neither end point is cut off.
  view.SetObjPenWidth(h, 3);
  draw();
  for (int y : {29, 30, 31}) EXPECT_EQ(at(canvas, 30, y), kRed) << y;
  for (int y : {28, 32}) EXPECT_EQ(at(canvas, 30, y), kBlue) << y;
  EXPECT_EQ(at(canvas, 10, 30), kRed) << "both end points are drawn";
  EXPECT_EQ(at(canvas, 50, 30), kRed);
}

TEST_F(RenderTest, AnArrowHeadIsFilledAtTheEndAndAbsentAtTheStart) {
  // A separate 130x50 bitmap gives room for a line that reaches x=110.
  TIEBitmap wide(130, 50, ie24RGB);
  wide.Fill(kBlue);
  const int h = add(iekLINE, {10, 30, 110, 30});
  // Only the end gets a head. The brush fills it in green and the pen outlines it in red; the
  // checks place its base at x=90 across y=25..35 and its tip at (110,30).
  view.SetObjEndShape(h, iesOutArrow);
  view.SetObjBrushStyle(h, bsSolid);
  view.SetObjBrushColor(h, kGreen);
  view.DrawObjectsToBitmap(wide, true, false);
  EXPECT_EQ(at(wide, 95, 28), kGreen) << "inside the head";
  EXPECT_EQ(at(wide, 95, 32), kGreen);
  // The outline reaches the corners (its ends are the library's: within a pixel).
  const auto redNear = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (at(wide, x + dx, y + dy) == kRed) return true;
    return false;
  };
  EXPECT_TRUE(redNear(90, 25)) << "base corner";
  EXPECT_TRUE(redNear(90, 35)) << "base corner";
  EXPECT_EQ(at(wide, 110, 30), kRed) << "tip";
  // Columns 86..88 just behind the base corner must stay blue, so nothing spills behind the head.
  for (int x = 86; x <= 88; ++x) EXPECT_EQ(at(wide, x, 25), kBlue) << "nothing behind the base";
  // (15,28) near the start shows that the start has no head, and (95,24) lies just above the head
  // at a column where the head is filled.
  EXPECT_EQ(at(wide, 15, 28), kBlue) << "no head at the start";
  EXPECT_EQ(at(wide, 95, 24), kBlue);
}

TEST_F(RenderTest, TransparencyBlendsPenAndBrushOverTheImage) {
  canvas.Fill(kBlack);
  const int h = add(iekBOX, {10, 10, 20, 20});
  view.SetObjPenColor(h, 0xFFFFFF);
  view.SetObjBrushColor(h, 0xFFFFFF);
  view.SetObjBrushStyle(h, bsSolid);
  // At transparency 128, white over black blends to about 255*128/255 = 128 in each channel; the
  // tolerance of 2 allows for rounding. Pixels outside the box stay black.
  view.SetObjTransparency(h, 128);
  draw();
  const TRGB inside = canvas.GetPixels(15, 15);
  EXPECT_NEAR(inside.r, 128, 2);
  EXPECT_NEAR(inside.g, 128, 2);
  EXPECT_NEAR(inside.b, 128, 2);
  EXPECT_EQ(at(canvas, 30, 30), kBlack);
}

TEST_F(RenderTest, TheHighlighterAndsTheBrushColourIntoEveryPixelOfTheBox) {
  // Each pixel of the box is ANDed with the brush colour: (200,100,50) & (255,255,0) =
  // (200,100,0), edges 10 and 20 included.
  canvas.Fill(makeColor(200, 100, 50));
  const int h = add(iekBOX, {10, 10, 20, 20});
  view.SetObjBoxHighlight(h, true);
  view.SetObjBrushColor(h, makeColor(255, 255, 0));
  view.SetObjPenWidth(h, 5);
  draw();
  for (QPoint p : {QPoint(10, 10), QPoint(15, 15), QPoint(20, 20)})
    EXPECT_EQ(at(canvas, p.x(), p.y()), makeColor(200, 100, 0)) << p.x() << "," << p.y();
  // Pixels just outside the box keep their colour, so the 5-pixel pen draws no wider outline.
  for (QPoint p : {QPoint(9, 15), QPoint(21, 21)}) EXPECT_EQ(at(canvas, p.x(), p.y()), makeColor(200, 100, 50));
  EXPECT_EQ(view.ObjPenWidth(h), 1) << "a highlighter box draws no wide outline";

  // Half opaque: half way between the pixel and its ANDed colour.
  canvas.Fill(makeColor(200, 100, 50));
  // Blue moves half way from 50 to its ANDed 0, giving about 25. Red is 200 in both the pixel and
  // the ANDed colour, so it stays exactly 200.
  view.SetObjTransparency(h, 128);
  draw();
  EXPECT_NEAR(canvas.GetPixels(15, 15).b, 25, 2);
  EXPECT_EQ(canvas.GetPixels(15, 15).r, 200);
}

TEST_F(RenderTest, HiddenAndInvisibleObjectsDrawNothing) {
  const int hidden = add(iekBOX, {30, 30, 40, 40});
  // A style holding only ievsSelectable lacks ievsVisible, so this box is not drawn.
  view.SetObjStyle(hidden, TIEVStyle{ievsSelectable});
  draw();
  EXPECT_EQ(at(canvas, 30, 30), kBlue);

  add(iekBOX, {0, 0, 5, 5});
  // AllObjectsHidden stops every object from drawing; switching it off again brings the red box at
  // (0,0) back.
  view.AllObjectsHidden = true;
  draw();
  EXPECT_EQ(at(canvas, 0, 0), kBlue);
  view.AllObjectsHidden = false;
  draw();
  EXPECT_EQ(at(canvas, 0, 0), kRed);
}

TEST_F(RenderTest, DrawEventsCanReplaceTheBuiltInDrawing) {
  const int a = add(iekBOX, {10, 10, 20, 20});
  const int b = add(iekBOX, {30, 30, 40, 40});
  std::vector<int> before, after;
  // The handler is called for each object in drawing order and gets the destination and the
  // object's rectangle as a QRect. The inclusive {10,10,20,20} becomes QRect(10,10,11,11), that is
  // width and height 11.
  view.OnBeforeDrawObject = [&](void*, int hobj, TIEBitmap* destination, QPainter*, const QRect& rect, bool, bool& handled) {
    before.push_back(hobj);
    EXPECT_EQ(destination, &canvas);
    if (hobj == a) {
      EXPECT_EQ(rect, QRect(10, 10, 11, 11));
      // Setting handled skips the built-in drawing of a, yet the after event still fires for a.
      handled = true;
    }
  };
  view.OnAfterDrawObject = [&](void*, int hobj, TIEBitmap*, QPainter*, const QRect&, bool, bool&) { after.push_back(hobj); };
  draw();
  EXPECT_EQ(before, (std::vector<int>{a, b}));
  EXPECT_EQ(after, (std::vector<int>{a, b}));
  EXPECT_EQ(at(canvas, 10, 10), kBlue) << "handled: not drawn";
  EXPECT_EQ(at(canvas, 30, 30), kRed);

  before.clear();
  // Drawing a single object raises the before event for that object only.
  view.DrawOneObjectToBitmap(b, canvas, true, false);
  EXPECT_EQ(before, (std::vector<int>{b}));

  // A handler that removes the next object: it is no longer drawn.
  view.OnBeforeDrawObject = [&](void*, int hobj, TIEBitmap*, QPainter*, const QRect&, bool, bool&) {
    // b is removed while a is being drawn, so the loop must not go on to b; b stays removed for
    // the rest of the test.
    if (hobj == a) view.RemoveObject(b);
  };
  after.clear();
  draw();
  EXPECT_EQ(after, (std::vector<int>{a}));
}

TEST_F(RenderTest, MergingIntoTheViewKeepsTheObjectsAndAdaptsTheFormat) {
  TIEBitmap& image = *view.IEBitmap();
  const int h = add(iekBOX, {10, 10, 20, 20});
  view.AddSelObject(h);
  // Each 1-bit, palette and grey image is converted to ie24RGB before the merge, so the red
  // outline keeps its colour; Fill(0) leaves the inside black.
  for (TIEPixelFormat format : {ie1g, ie8p, ie8g}) {
    image.Allocate(40, 40, format);
    image.Fill(0);
    view.CopyObjectsToBack(true, true);
    EXPECT_EQ(image.PixelFormat(), ie24RGB) << format;
    EXPECT_EQ(at(image, 10, 10), kRed) << "the annotation keeps its colour in format " << format;
    EXPECT_EQ(at(image, 15, 15), kBlack) << format;
  }
  // Merging into the view's image keeps the objects and the selection.
  EXPECT_EQ(view.ObjectsCount(), 1);
  EXPECT_TRUE(view.IsSelObject(h));

  // Only the selected objects (-9).
  const int other = add(iekBOX, {30, 30, 35, 35});
  view.SetObjPenColor(h, kGreen);
  // Only h is selected, so h is redrawn green over its red at (10,10), while the unselected box
  // stays off the image until it is merged by its own handle.
  view.CopyObjectToBack(TImageVect::kAllSelected, true, true);
  EXPECT_EQ(at(image, 10, 10), kGreen);
  EXPECT_EQ(at(image, 30, 30), kBlack);
  view.CopyObjectToBack(other, true, true);
  EXPECT_EQ(at(image, 30, 30), kRed);
  // Handle 7 names no object, so the call raises.
  EXPECT_THROW(view.CopyObjectToBack(7, true, true), EIEException);
}

TEST_F(RenderTest, WithoutAdaptingAnImageKeepsItsFormatAndGetsTheNearestColours) {
  TIEBitmap grey(30, 30, ie8g);
  grey.Fill(0);
  const int h = add(iekBOX, {5, 5, 10, 10});
  view.SetObjPenColor(h, 0xFFFFFF);
  // The grey image keeps ie8g: the white pen is stored as level 255 and the unfilled inside stays
  // at 0.
  view.DrawObjectsToBitmap(grey, true, false);
  EXPECT_EQ(grey.PixelFormat(), ie8g);
  EXPECT_EQ(grey.GetPixels_ie8(5, 5), 255);
  EXPECT_EQ(grey.GetPixels_ie8(7, 7), 0);

  // A palette image gets the nearest entry.
  TIEBitmap indexed(30, 30, ie8p);
  indexed.SetPaletteUsed(3);
  indexed.SetPalette(0, colorToRGB(kBlack));
  // White is nearer to entry 1, (250,250,240), than to black or blue, so the outline gets index 1;
  // Fill(0) sets every pixel to index 0, which is black.
  indexed.SetPalette(1, colorToRGB(makeColor(250, 250, 240)));
  indexed.SetPalette(2, colorToRGB(kBlue));
  indexed.Fill(0);
  view.DrawObjectsToBitmap(indexed, true, false);
  EXPECT_EQ(indexed.PixelFormat(), ie8p);
  EXPECT_EQ(indexed.GetPixels_ie8(5, 5), 1);
  EXPECT_EQ(indexed.GetPixels_ie8(7, 7), 0);
}

TEST_F(RenderTest, AnAlphaPlaneSurvivesAndBecomesOpaqueWhereObjectsPaint) {
  // Alpha 0 makes the whole canvas transparent before drawing.
  canvas.AlphaChannel()->Fill(0);
  const int h = add(iekBOX, {10, 10, 20, 20});
  view.SetObjBrushStyle(h, bsSolid);
  view.SetObjBrushColor(h, kGreen);
  draw();
  ASSERT_TRUE(canvas.HasAlphaChannel());
  const TIEBitmap& alpha = *canvas.AlphaChannelOpt();
  // Both the outline at (10,10) and the fill at (15,15) become fully opaque, while (25,25) outside
  // the box keeps alpha 0.
  EXPECT_EQ(alpha.GetPixels_ie8(10, 10), 255);
  EXPECT_EQ(alpha.GetPixels_ie8(15, 15), 255);
  EXPECT_EQ(alpha.GetPixels_ie8(25, 25), 0);
  EXPECT_EQ(at(canvas, 15, 15), kGreen);
}

TEST_F(RenderTest, AnAntialiasedEllipseMatchesImageMagicksWithinATolerance) {
  // With the pixels of 5..54 and 5..44 covered, the centre is ((5+54)/2, (5+44)/2) = (29.5, 24.5)
  // and the radii are ((54-5)/2, (44-5)/2) = (24.5, 19.5), which are the numbers passed to convert
  // below.
  add(iekELLIPSE, {5, 5, 54, 44});
  view.ObjAntialias = true;
  draw();
  // ImageMagick puts pixel centres on whole coordinates: the ellipse through the centres of
  // pixels 5..54 and 5..44.
  test::ScratchDir dir;
  const auto file = dir / "ellipse.ppm";
  ASSERT_EQ(test::run({"/usr/bin/convert", "-size", "60x60", "xc:blue", "-fill", "none", "-stroke", "red",
                       "-strokewidth", "1", "-draw", "ellipse 29.5,24.5 24.5,19.5 0,360", file.string()})
                .exitCode,
            0);
  const std::vector<uint8_t> expected = test::imageMagickRGB(file);
  const std::vector<uint8_t> ours = test::rgbBytes(canvas);
  ASSERT_EQ(ours.size(), expected.size());
  // difference sums the absolute difference of every byte, and the red sums take every third byte,
  // starting at the first, as the red channel.
  long difference = 0, redOurs = 0, redExpected = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    difference += std::abs(int(ours[i]) - int(expected[i]));
    if (i % 3 == 0) redOurs += ours[i], redExpected += expected[i];
  }
  // Smoothing differs between the two libraries (ImageMagick's 1-pixel strokes are about a
  // third heavier than Qt's); the outline's place does not, and a 2-pixel or a missing outline
  // would be far off.
  EXPECT_LT(double(difference) / double(ours.size()), 3.0);
  // The check needs a mean byte difference under 3 and total red within 30% of ImageMagick's.
  EXPECT_NEAR(double(redOurs), double(redExpected), double(redExpected) * 0.3);
  // The centre stays blue: the ellipse is not filled.
  EXPECT_EQ(at(canvas, 30, 25), kBlue);
}

TEST_F(ViewPaintTest, ABoxIsShownAtTheZoomedPositionOfItsPixels) {
  add(iekBOX, {10, 10, 20, 20});
  const TIEBitmap screen = painted();
  // right is the screen start of column 21 minus one, so the box covers whole zoomed pixels. 22
  // screen pixels for 11 columns means 2 screen pixels per image pixel, and the zoomed 1-pixel pen
  // covers two of them.
  const int left = view.XBmp2Scr(10), right = view.XBmp2Scr(21) - 1, midY = view.YBmp2Scr(15);
  ASSERT_EQ(right - left + 1, 22);
  for (int x : {left, left + 1, right - 1, right}) EXPECT_EQ(at(screen, x, midY), kRed) << x;
  for (int x : {left - 1, left + 2, right - 2, right + 1}) EXPECT_EQ(at(screen, x, midY), kBlack) << x;
  // ObjDrawed reports one object painted.
  EXPECT_EQ(view.ObjDrawed(), 1);
  // The widget itself shows the same (inside its frame).
  const QImage shown = view.grab().toImage();
  // grab() includes the frame, so screen points are shifted by FrameWidth.
  const QPoint frame(view.FrameWidth(), view.FrameWidth());
  for (int x : {left, right}) EXPECT_EQ(shown.pixel(QPoint(x, midY) + frame), qRgb(255, 0, 0)) << x;
  EXPECT_EQ(shown.pixel(QPoint(left + 2, midY) + frame), qRgb(0, 0, 0));

  view.ZoomObjectsWidth = false;
  const TIEBitmap thin = painted();
  // With ZoomObjectsWidth off, exactly one of the two leftmost zoomed columns is red.
  EXPECT_EQ((at(thin, left, midY) == kRed) + (at(thin, left + 1, midY) == kRed), 1) << "a 1-pixel pen stays 1 pixel";

  // While painting is locked the object does not appear; the matching unlock below restores
  // painting.
  view.ObjLockPaint();
  EXPECT_EQ(at(painted(), right, midY), kBlack);
  view.ObjUnLockPaint();
}

// Box outlines lie on whole screen pixels: antialiasing must neither blur nor widen them.
TEST_F(ViewPaintTest, AntialiasedBoxesHaveCrispOutlinesOfTheirPenWidth) {
  const int h = add(iekBOX, {10, 10, 40, 36});
  view.SetObjBrushStyle(h, bsSolid);
  view.SetObjBrushColor(h, kGreen);
  view.ObjAntialias = true;
  // For every zoom and pen width, each pixel over image columns and rows 0..49 must be pure red,
  // green or black. The middle row must cross exactly two outlines, each objectPenWidth screen
  // pixels wide.
  for (double zoom : {100.0, 200.0, 37.0, 150.0}) {
    view.SetZoom(zoom);
    for (int width : {1, 2, 3, 4}) {
      view.SetObjPenWidth(h, width);
      const TIEBitmap screen = painted();
      int blended = 0;
      for (int y = view.YBmp2Scr(0); y < view.YBmp2Scr(50); ++y)
        for (int x = view.XBmp2Scr(0); x < view.XBmp2Scr(50); ++x) {
          const TColor c = at(screen, x, y);
          blended += c != kRed && c != kGreen && c != kBlack;
        }
      EXPECT_EQ(blended, 0) << "zoom " << zoom << ", pen " << width;
      const int midY = view.YBmp2Scr(23);
      int red = 0;
      for (int x = view.XBmp2Scr(0); x < view.XBmp2Scr(50); ++x) red += at(screen, x, midY) == kRed;
      EXPECT_EQ(red, 2 * objectPenWidth(width, zoom / 100, zoom / 100, true)) << "zoom " << zoom << ", pen " << width;
    }
  }
}

TEST_F(ViewPaintTest, LinePenWidthsFollowTheZoomOnTheView) {
  struct Case {
    double zoom;
    bool zoomWidth;
    int penWidth, expected;
  } cases[] = {{200, true, 3, 6}, {200, false, 3, 3}, {100, true, 3, 3}, {10, true, 1, 1}, {150, true, 1, 2}};
  const int h = add(iekLINE, {0, 20, 49, 20});
  for (const Case& c : cases) {
    view.SetZoom(c.zoom);
    view.ZoomObjectsWidth = c.zoomWidth;
    view.SetObjPenWidth(h, c.penWidth);
    const TIEBitmap screen = painted();
    const int x = view.XBmp2Scr(25);
    int width = 0;
    // Counting red pixels down the column at image x=25 measures the line's thickness on screen.
    for (int y = 0; y < screen.Height(); ++y) width += at(screen, x, y) == kRed;
    EXPECT_EQ(width, c.expected) << "zoom " << c.zoom << " pen " << c.penWidth << (c.zoomWidth ? " zoomed" : "");
  }
}

TEST_F(ViewPaintTest, AScrolledViewShowsObjectsReachingOverTheBackgroundAsAFullRepaint) {
  TIEBitmap& image = *view.IEBitmap();
  // A 1000-pixel-wide image lets the view scroll sideways.
  image.Allocate(1000, 40, ie24RGB);
  image.Fill(kBlack);
  view.Update();
  view.SetZoom(100);
  add(iekBOX, {100, -30, 150, 20});  // half over the background above the image
  // This grab paints once before scrolling, so the picture taken after SetViewX comes from a
  // scroll of a painted view; it must match a full repaint inside the client area.
  view.grab();
  view.SetViewX(30);
  const QImage scrolled = view.grab().toImage();
  view.Update();
  const QRect client(view.FrameWidth(), view.FrameWidth(), view.ClientWidth(), view.ClientHeight());
  EXPECT_EQ(scrolled.copy(client), view.grab().toImage().copy(client));
}

TEST_F(ViewPaintTest, GripsAreDrawnOnlyForSelectedObjects) {
  view.ObjGripShape = iegsBox;
  const int a = add(iekBOX, {5, 5, 10, 10});
  add(iekBOX, {30, 5, 35, 10});
  view.AddSelObject(a);
  const TIEBitmap screen = painted();
  // At three screen pixels above the top edge, the corner grip and the grip in the middle of the
  // top side can both be found.
  const int y = view.YBmp2Scr(5) - 3;  // above the top edge, inside a corner grip
  EXPECT_NE(at(screen, view.XBmp2Scr(5), y), kBlack) << "grip of the selected box";
  EXPECT_NE(at(screen, (view.XBmp2Scr(5) + view.XBmp2Scr(11)) / 2, y), kBlack) << "side grip";
  EXPECT_EQ(at(screen, view.XBmp2Scr(30), y), kBlack) << "no grip on the other box";

  // ievsHideGrips removes the grips even though a is still selected.
  view.SetObjStyle(a, TIEVStyle{ievsSelectable, ievsVisible, ievsHideGrips});
  EXPECT_EQ(at(painted(), view.XBmp2Scr(5), y), kBlack);
}

TEST_F(ViewPaintTest, WhileTheButtonIsHeldObjectsAreDrawnFastAndInFullAfterwards) {
  view.ObjAntialias = true;
  add(iekELLIPSE, {10, 10, 30, 25});
  // The press lands on the image but off the ellipse, so no object is hit.
  const QPoint inside(view.XBmp2Scr(40), view.YBmp2Scr(40));  // on the image, off the object
  const auto mouse = [&](QEvent::Type type, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(inside), view.mapToGlobal(QPointF(inside)), Qt::LeftButton, buttons, {});
    QApplication::sendEvent(&view, &event);
  };
  // Antialiasing shows as pixels between black and red on the outline.
  const auto smoothed = [&] {
    const TIEBitmap screen = painted();
    for (int y = 0; y < screen.Height(); ++y)
      for (int x = 0; x < screen.Width(); ++x) {
        const TRGB c = screen.GetPixels(x, y);
        if (c.g == 0 && c.b == 0 && c.r > 0 && c.r < 255) return true;
      }
    return false;
  };
  EXPECT_TRUE(smoothed());
  mouse(QEvent::MouseButtonPress, Qt::LeftButton);
  EXPECT_FALSE(smoothed());
  EXPECT_TRUE(view.FastDrawing());
  mouse(QEvent::MouseButtonRelease, Qt::NoButton);
  EXPECT_TRUE(view.FastDrawing()) << "until the mouse has been still for a moment";
  // QTRY polls for up to 2000 ms until fast drawing ends on its own once the mouse stays still.
  QTRY_VERIFY_WITH_TIMEOUT(!view.FastDrawing(), 2000);
  EXPECT_TRUE(smoothed());

  // With fast drawing disabled, the press leaves antialiasing on; the release is still sent so
  // that the button is not left held.
  view.ObjEnableFastDrawing = false;
  mouse(QEvent::MouseButtonPress, Qt::LeftButton);
  EXPECT_TRUE(smoothed()) << "fast drawing switched off";
  mouse(QEvent::MouseButtonRelease, Qt::NoButton);
}

}  // namespace
}  // namespace vm::test
