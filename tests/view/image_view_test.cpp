// The view as a widget on the offscreen platform: painting, zoom and the wheel, scrolling by
// dragging, selection with the mouse and the keyboard, the clipboard and playback.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <climits>
#include <memory>

#include "fake_playback.h"
#include "image/system_colors.h"
#include "platform/cursors.h"
#include "qt_app.h"
#include "render_reference.h"
#include "support/test_support.h"
#include "view/clipboard_format.h"
#include "view/image_view.h"

namespace vm {
namespace {

// Each test gets a shown 987 x 539 view over the button-face chessboard; with the one-pixel border
// on every side the client is 985 x 537.
class ImageViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::qtApp();
    view = std::make_unique<TImageView>();
    view->resize(987, 539);
    view->SetBackground(clBtnFace);
    view->SetBackgroundStyle(iebsChessboard);
    view->show();
    // Lets the show and the first layout finish before a test reads the geometry.
    QApplication::processEvents();
  }

  // After Assign the view is told of the new bitmap through SetUpdateReason, Update and
  // ImageChange; without them it keeps showing and measuring what it had.
  void load(const TIEBitmap& bitmap) {
    view->IEBitmap()->Assign(bitmap);
    view->SetUpdateReason(ieurIO);
    view->Update();
    view->ImageChange(0);
  }

  // Mouse events at client coordinates (the view's border is one pixel).
  void mouse(QEvent::Type type, QPoint client, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {}) {
    // Client (0, 0) is widget (1, 1) because of the border.
    const QPointF pos = QPointF(client + QPoint(1, 1));
    // Moves report no changed button; presses and releases always report the left one, while
    // `buttons` gives what is held after the event, so a release passes NoButton.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, view->mapToGlobal(pos), button, buttons, mods);
    QApplication::sendEvent(view.get(), &event);
  }
  // The midpoint move means the handlers see more than one move per drag, as with a real mouse.
  void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
    mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton, mods);
    mouse(QEvent::MouseMove, to, Qt::LeftButton, mods);
    mouse(QEvent::MouseButtonRelease, to, Qt::NoButton, mods);
  }
  void key(int k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(view.get(), Qt::Key(k), mods); }
  // A vertical angle delta at widget (400, 250); 120 is one wheel notch.
  void wheel(int delta) {
    const QPointF pos(400, 250);
    QWheelEvent event(pos, view->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &event);
  }
  // The client position of the bitmap's top-left pixel, used to aim mouse events at bitmap pixels.
  QPoint origin() const { return QPoint(view->OffsetX(), view->OffsetY()); }

  // What PaintToEx drew, as 0xFFRRGGBB pixels.
  std::vector<uint32_t> painted() {
    TIEBitmap buffer;
    // The whole client is drawn into `buffer`, so the flat vector below is indexed y * ClientWidth
    // + x, as AScrolledRepaintEqualsAFullOne reads it.
    view->PaintToEx(buffer, nullptr, true, true);
    std::vector<uint32_t> out;
    for (int y = 0; y < buffer.Height(); ++y)
      for (int x = 0; x < buffer.Width(); ++x) out.push_back(test::packPixel(buffer.GetPixels(x, y)));
    return out;
  }
  // Builds the reference from the view's own mapping: the image part runs from the offset over the
  // visible size, clipped to the client, each screen pixel taking the bitmap pixel that XScr2Bmp
  // and YScr2Bmp give it; everything else is chessboard.
  std::vector<uint32_t> expected(const TIEBitmap& bitmap) {
    const ViewGeometry& g = view->Geometry();
    const test::ReferenceView v{view->ClientWidth(),
                                view->ClientHeight(),
                                view->OffsetX(),
                                view->OffsetY(),
                                std::min(view->OffsetX() + g.visibleWidth(), view->ClientWidth()),
                                std::min(view->OffsetY() + g.visibleHeight(), view->ClientHeight()),
                                [this](int x) { return view->XScr2Bmp(x); },
                                [this](int y) { return view->YScr2Bmp(y); }};
    return test::referencePixels(bitmap, v, ViewBackground(iebsChessboard, clBtnFace));
  }

  std::unique_ptr<TImageView> view;
};

// The view reports the Graphic role, and its accessible name comes back unchanged even when it is
// not ASCII.
TEST_F(ImageViewTest, ScreenReadersMeetTheViewAsAPicture) {
  view->setAccessibleName(QStringLiteral("图像"));
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view.get());
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::Graphic);
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("图像"));
}

// --- painting -----------------------------------------------------------------------------

TEST_F(ImageViewTest, PaintToExMatchesTheMappingOverTheChessboardWithAlpha) {
  TIEBitmap bitmap = test::noiseBitmap(157, 93, ie24RGB, 11);
  const TIEBitmap alpha = test::noiseBitmap(157, 93, ie8g, 12);
  // A separate 8-bit grey noise plane becomes the alpha channel, so the check covers blending over
  // the chessboard at each zoom.
  bitmap.ReplaceAlphaChannel(std::make_unique<TIEBitmap>(alpha));
  load(bitmap);
  for (double zoom : {25.0, 100.0, 300.0, 1600.0}) {
    view->SetZoom(zoom);
    view->SetViewXY(37, 21);
    EXPECT_EQ(painted(), expected(bitmap)) << "zoom " << zoom;
  }
}

// Each screen pixel of the back buffer after a scroll must equal a full PaintToEx at the same
// position; the grab is offset by one pixel for the border.
TEST_F(ImageViewTest, AScrolledRepaintEqualsAFullOne) {
  // An image covering the client (rows rotate), and a narrow one with the chessboard beside it.
  for (const QSize size : {QSize(1500, 1100), QSize(300, 1100)}) {
    const TIEBitmap bitmap = test::noiseBitmap(size.width(), size.height(), ie24RGB, 13);
    load(bitmap);
    view->SetZoom(150);
    view->SetViewXY(400, 300);
    // Painting the whole buffer first means the scrolls that follow reuse it and paint only their
    // new strips.
    view->grab();  // paints the whole back buffer
    // At 150 % the wide image spans 2250 by 1650 screen pixels, so the last step of 3000 runs far
    // past its right end.
    for (QPoint step : {QPoint(37, 23), QPoint(-5, 0), QPoint(0, -61), QPoint(0, 400), QPoint(3000, 0)}) {
      view->SetViewXY(view->ViewX() + step.x(), view->ViewY() + step.y());
      const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const std::vector<uint32_t> full = painted();
      for (int y = 0; y < view->ClientHeight(); ++y)
        for (int x = 0; x < view->ClientWidth(); ++x)
          ASSERT_EQ(shown.pixel(x + 1, y + 1), full[size_t(y) * view->ClientWidth() + x])
              << size.width() << " wide, after a step of " << step.x() << ", " << step.y() << " at " << x << ", " << y;
    }
  }
}

// Every painted pixel of an emptied view must be the chessboard at its client position: index i
// gives x = i % ClientWidth and y = i / ClientWidth.
TEST_F(ImageViewTest, BlankViewShowsOnlyTheChessboard) {
  view->ClearAll();
  EXPECT_TRUE(view->IsEmpty2());
  EXPECT_TRUE(view->IsEmpty());
  const std::vector<uint32_t> pixels = painted();
  const ViewBackground chessboard(iebsChessboard, clBtnFace);
  for (size_t i = 0; i < pixels.size(); ++i)
    ASSERT_EQ(pixels[i], chessboard.at(int(i) % view->ClientWidth(), int(i) / view->ClientWidth()));
  // Any loaded image, even 20 x 20, makes the view non-empty.
  load(test::noiseBitmap(20, 20, ie24RGB));
  EXPECT_FALSE(view->IsEmpty2());
}

// --- zoom and scrolling -------------------------------------------------------------------

TEST_F(ImageViewTest, ZoomsBeyondTheIntRangeScrollAndPaint) {
  const TIEBitmap bitmap = test::noiseBitmap(400, 300, ie24RGB, 5);
  load(bitmap);
  // At 10^12 % the 400 x 300 image spans 4 x 10^12 by 3 x 10^12 screen pixels, past the int range.
  view->SetZoom(1e12);  // one bitmap pixel spans 10^10 screen pixels
  const int64_t farX = 2'000'000'000'000, farY = 1'000'000'000'000;
  view->SetViewXY(farX, farY);
  view->SetViewY(5);  // keeps the horizontal position
  // The geometry keeps the 64-bit position while the int ViewX reports INT_MAX.
  EXPECT_EQ(view->Geometry().viewX(), farX);
  EXPECT_EQ(view->ViewX(), INT_MAX);
  EXPECT_EQ(view->ViewY(), 5);
  // 2 x 10^12 / 10^10 gives column 200 at the left edge; with ViewY 5 the bottom client row is
  // still inside bitmap row 0.
  EXPECT_EQ(view->XScr2Bmp(0), 200);
  EXPECT_EQ(view->YScr2Bmp(view->ClientHeight() - 1), 0);
  EXPECT_EQ(painted(), expected(bitmap));
}

TEST_F(ImageViewTest, FitAndZoomEvents) {
  load(test::noiseBitmap(4000, 3000, ie24RGB));
  std::vector<int> changes;
  int changing = 0;
  view->OnViewChange = [&](void*, int change) { changes.push_back(change); };
  view->OnViewChanging = [&](void*, int, double) { ++changing; };
  view->Fit(false);
  // The client is 985 x 537; 537 / 3000 gives 17.9 %, below 985 / 4000 = 24.6 %, so the height
  // sets the fit and nothing is left to scroll.
  EXPECT_DOUBLE_EQ(view->ZoomX(), 17.9);
  EXPECT_EQ(changes, std::vector<int>{1});
  int mx, my;
  view->GetMaxViewXY(mx, my);
  EXPECT_EQ(mx + my, 0);
  changes.clear();
  changing = 0;
  // Setting the zoom the view already has, here by value and by 0, fires OnViewChanging each time
  // but no OnViewChange.
  view->SetZoom(17.9);
  view->SetZoom(0);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(changing, 2);  // only the changing events
  // From the fit, ZoomIn goes to the next step, 20; ZoomOut comes back to the fit value before
  // going on to 15.
  view->ZoomIn();
  EXPECT_DOUBLE_EQ(view->ZoomX(), 20);
  view->ZoomOut();
  EXPECT_DOUBLE_EQ(view->ZoomX(), 17.9);  // stops at the fit on the way out
  view->ZoomOut();
  EXPECT_DOUBLE_EQ(view->ZoomX(), 15);
}

// OnViewChanging carries the axis (0 for X, 1 for Y) and the new value, and fires before ViewX
// changes: the first event still sees 0, the second sees 300.
TEST_F(ImageViewTest, ScrollEventsComeBeforeTheChangeAndForTheirOwnAxis) {
  EXPECT_TRUE(view->DisplayOptions.contains(iedoMaintainAROnZoomSelect));
  load(test::noiseBitmap(4000, 3000, ie24RGB));
  view->SetZoom(100);
  struct Changing {
    int change;
    double value;
    int viewXThen;
    bool operator==(const Changing&) const = default;
  };
  std::vector<Changing> seen;
  view->OnViewChanging = [&](void*, int change, double value) { seen.push_back({change, value, view->ViewX()}); };
  view->SetViewX(300);
  view->SetViewY(200);
  EXPECT_EQ(seen, (std::vector<Changing>{{0, 300, 0}, {1, 200, 300}}));

  // A wider client lowers the largest position: the event carries it while ViewX is still
  // the old one.
  int mx, my;
  view->GetMaxViewXY(mx, my);
  view->SetViewX(mx);
  seen.clear();
  // Widening the client by 200 lowers the largest X position below the current one, so the view
  // pulls back and reports it through a changing event.
  view->resize(view->width() + 200, view->height());
  QApplication::processEvents();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().change, 0);
  EXPECT_EQ(seen.front().viewXThen, mx);
  EXPECT_EQ(seen.front().value, double(view->ViewX()));
  EXPECT_LT(view->ViewX(), mx);
}

// One notch scales the zoom by 8 % and rounds it: 100 out to 92, then in to 99, then 99 x 1.08 =
// 106.92 to 107 and 107 x 1.08 = 115.56 to 116; the bitmap pixel at the client centre stays within
// one pixel.
TEST_F(ImageViewTest, WheelZoomsOneStepPerNotchAroundTheCentre) {
  load(test::noiseBitmap(4000, 3000, ie24RGB));
  view->SetViewXY(1200, 900);
  const int bx = view->XScr2Bmp(view->ClientWidth() / 2), by = view->YScr2Bmp(view->ClientHeight() / 2);
  wheel(120);  // away from the user
  EXPECT_DOUBLE_EQ(view->ZoomX(), 92);
  EXPECT_NEAR(view->XScr2Bmp(view->ClientWidth() / 2), bx, 1);
  EXPECT_NEAR(view->YScr2Bmp(view->ClientHeight() / 2), by, 1);
  wheel(-120);
  EXPECT_DOUBLE_EQ(view->ZoomX(), 99);  // 92 + round(7.36)
  // Partial deltas add up, and the zoom moves only once they reach a full notch of 120.
  for (int i = 0; i < 3; ++i) wheel(-30);  // a touchpad burst short of a notch
  EXPECT_DOUBLE_EQ(view->ZoomX(), 99);
  wheel(-30);
  EXPECT_DOUBLE_EQ(view->ZoomX(), 107);
  double asked = 0;
  // OnZoomIn gets the proposed zoom by reference, and the value it writes is the one used.
  view->OnZoomIn = [&](void*, double& z) {
    asked = z;
    z = 400;
  };
  wheel(-120);
  EXPECT_DOUBLE_EQ(asked, 116);
  EXPECT_DOUBLE_EQ(view->ZoomX(), 400);
}

// At 200 % the 1000 x 800 image spans 2000 x 1600 screen pixels, larger than the client, so it can
// scroll; after the fit it no longer can, and the drag leaves the position at 0, 0.
TEST_F(ImageViewTest, DraggingScrollsWithTheMouseOnlyWhenTheImageCanScroll) {
  view->SetMouseInteractGeneral({miScroll});
  load(test::noiseBitmap(1000, 800, ie24RGB));
  view->SetZoom(200);
  view->SetViewXY(100, 100);
  mouse(QEvent::MouseButtonPress, {500, 300}, Qt::LeftButton);
  EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);
  mouse(QEvent::MouseMove, {530, 300}, Qt::LeftButton);
  // Moving the mouse 30 pixels to the right takes ViewX from 100 to 70; the next move of 300 would
  // go below 0 and stops at 0, while 10 pixels down gives ViewY 90.
  EXPECT_EQ(view->ViewX(), 70);  // the image follows the mouse
  mouse(QEvent::MouseMove, {800, 310}, Qt::LeftButton);
  EXPECT_EQ(view->ViewX(), 0);
  EXPECT_EQ(view->ViewY(), 90);
  mouse(QEvent::MouseButtonRelease, {800, 310}, Qt::NoButton);
  EXPECT_NE(view->cursor().shape(), Qt::OpenHandCursor);

  view->Fit(false);
  drag({500, 300}, {560, 330});
  EXPECT_EQ(view->ViewX(), 0);
  EXPECT_EQ(view->ViewY(), 0);
}

// --- selection ----------------------------------------------------------------------------

class SelectionTest : public ImageViewTest {
 protected:
  // At 50 % each screen pixel covers two bitmap pixels; selectDefault drags from 10, 10 to 60, 40
  // screen pixels from the image origin.
  void SetUp() override {
    ImageViewTest::SetUp();
    view->SetMouseInteractGeneral({miSelect});
    load(test::noiseBitmap(400, 300, ie24RGB, 21));
    view->SetZoom(50);
    view->OnSelectionChange = [this](void*) { ++selectionChanges; };
  }
  void selectDefault() { drag(origin() + QPoint(10, 10), origin() + QPoint(60, 40)); }
  int selectionChanges = 0;
};

TEST_F(SelectionTest, DragAtHalfSizeSelectsTheColumnsAndRowsUnderIt) {
  selectDefault();
  ASSERT_TRUE(view->Selected());
  // Screen offset 10 maps to bitmap 20 and 60 to 120; the pixel at the end point is not included,
  // so the columns are 20..119 and the rows 20..79.
  EXPECT_EQ(view->SelX1(), 20);
  EXPECT_EQ(view->SelX2(), 119);
  EXPECT_EQ(view->SelY1(), 20);
  EXPECT_EQ(view->SelY2(), 79);
  EXPECT_EQ(selectionChanges, 1);
  EXPECT_TRUE(view->IsPointInsideSelection(origin().x() + 10, origin().y() + 10));
  EXPECT_FALSE(view->IsPointInsideSelection(origin().x() + 60, origin().y() + 40));

  // A click without moving drops it.
  mouse(QEvent::MouseButtonPress, origin() + QPoint(100, 100), Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, origin() + QPoint(100, 100), Qt::NoButton);
  EXPECT_FALSE(view->Selected());
  EXPECT_EQ(selectionChanges, 2);
  // With no selection SelectedRect covers the whole bitmap, and its Right of 400 equals the width.
  EXPECT_EQ(view->SelectedRect().Right, 400);  // the whole bitmap without a selection
}

// The corner grip sits at the top-left (10, 10), side grips at the middle of the right side (60,
// 25) and of the bottom (35, 40), and inside the rectangle the cursor shows a move.
TEST_F(SelectionTest, GripsResizeAndShowTheirCursors) {
  selectDefault();
  const QPoint o = origin();
  mouse(QEvent::MouseMove, o + QPoint(10, 10), Qt::NoButton);
  EXPECT_EQ(view->cursor().shape(), Qt::SizeFDiagCursor);
  mouse(QEvent::MouseMove, o + QPoint(60, 25), Qt::NoButton);
  EXPECT_EQ(view->cursor().shape(), Qt::SizeHorCursor);
  mouse(QEvent::MouseMove, o + QPoint(35, 40), Qt::NoButton);
  EXPECT_EQ(view->cursor().shape(), Qt::SizeVerCursor);
  mouse(QEvent::MouseMove, o + QPoint(30, 25), Qt::NoButton);
  EXPECT_EQ(view->cursor().shape(), Qt::SizeAllCursor);

  // Ending at screen offsets 80, 50 gives SelX2 160 and SelY2 100, twice the offsets at 50 %.
  drag(o + QPoint(61, 42), o + QPoint(80, 50));  // the bottom-right corner
  EXPECT_EQ(view->SelX1(), 20);
  EXPECT_EQ(view->SelY1(), 20);
  EXPECT_EQ(view->SelX2(), 160);
  EXPECT_EQ(view->SelY2(), 100);
  drag(o + QPoint(10, 30), o + QPoint(-20, 30));  // the left side, past the image's edge
  EXPECT_EQ(view->SelX1(), 0);
  EXPECT_EQ(view->SelX2(), 160);
  // One change for the first drag and one for each of the two resizes.
  EXPECT_EQ(selectionChanges, 3);
}

TEST_F(SelectionTest, GripsResizeTheLastRectangleOfAnySelection) {
  // Two rectangles (the second added with Shift): the grips sit on the second. Alt on its
  // bottom side keeps its ratio (the width follows); released without Shift or Ctrl the mask
  // is rebuilt from both rectangles, released with Shift what it held stays.
  selectDefault();  // bitmap 20..119 x 20..79
  const QPoint o = origin();
  drag(o + QPoint(100, 60), o + QPoint(140, 90), Qt::ShiftModifier);  // bitmap 200..279 x 120..179
  auto client = [this](int x, int y) { return QPoint(view->XBmp2Scr(x), view->YBmp2Scr(y)); };
  mouse(QEvent::MouseMove, client(280, 180), Qt::NoButton);
  EXPECT_EQ(view->cursor().shape(), Qt::SizeFDiagCursor);

  // The dragged edge lies one past the pixel under the mouse (at 50 % on even pixels).
  drag(client(240, 180), client(240, 228), Qt::AltModifier);  // 60 rows become 109
  const SelectionMask& mask = view->SelectionMaskOf();
  EXPECT_EQ(mask.Y2, 228);
  EXPECT_EQ(mask.X2, 344);  // 109 x 80 / 60 = 145 columns from 200
  EXPECT_TRUE(mask.GetPixel(20, 20));  // the first rectangle, rebuilt
  EXPECT_TRUE(mask.GetPixel(344, 228));

  // The rectangle's bottom, 229, is one past the mask's last row, 228.
  drag(client(345, 200), client(298, 200), Qt::ShiftModifier);  // the right side back
  EXPECT_EQ(view->VectorizedSelection().LastRectangle(), (SelRect{200, 120, 299, 229}));
  EXPECT_TRUE(mask.GetPixel(344, 228));  // kept: Shift adds to what the mask held
  drag(client(299, 200), client(288, 200));
  EXPECT_FALSE(mask.GetPixel(289, 228));  // without it the mask is the rectangles again
  EXPECT_TRUE(mask.GetPixel(288, 228));
}

// A move of 20, 10 screen pixels shifts the rectangle by 40, 20 bitmap pixels; the next move stops
// where SelX2 reaches the last column, 399, keeping the 100-column width, so SelX1 is 300, and the
// rows stay 40..99.
TEST_F(SelectionTest, MovingStopsAtTheEdgesAndKeepsTheSize) {
  selectDefault();
  const QPoint o = origin();
  drag(o + QPoint(30, 25), o + QPoint(50, 35));
  EXPECT_EQ(view->SelX1(), 60);
  EXPECT_EQ(view->SelY1(), 40);
  drag(o + QPoint(40, 30), o + QPoint(600, 30));
  EXPECT_EQ(view->SelX1(), 300);
  EXPECT_EQ(view->SelX2(), 399);
  EXPECT_EQ(view->SelY2(), 99);
}

// With a selection, a plain arrow moves it one bitmap pixel, Shift moves it ten (SelX1 20 to 10)
// and Ctrl moves only the far edge by one (SelX2 109 to 110); without one, the arrows scroll by
// one or, with Shift, ten.
TEST_F(SelectionTest, ArrowKeysMoveOrResizeTheSelectionOrScroll) {
  std::vector<int> keys;
  // Shift and Control are left out because the key clicks send their presses too.
  view->OnKeyDown = [&](void*, int& k, Qt::KeyboardModifiers) {
    if (k != Qt::Key_Shift && k != Qt::Key_Control) keys.push_back(k);
  };
  selectDefault();
  key(Qt::Key_Up);
  EXPECT_EQ(view->SelY1(), 19);
  EXPECT_EQ(view->SelY2(), 78);
  key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(view->SelX1(), 10);
  key(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(view->SelX1(), 10);
  EXPECT_EQ(view->SelX2(), 110);
  EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Up, Qt::Key_Left, Qt::Key_Right}));  // the form sees them after

  view->Deselect();
  view->SetZoom(300);
  view->SetViewXY(100, 100);
  key(Qt::Key_Up);
  EXPECT_EQ(view->ViewY(), 99);
  key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(view->ViewX(), 110);
}

// At 400 % the press at screen 100 with ViewX 0 anchors on bitmap column 25; holding the mouse
// past the right edge must keep scrolling from a timer, and stop when the button is released.
TEST_F(SelectionTest, DraggingPastTheEdgeScrollsFromATimer) {
  view->SetZoom(400);  // 1600 x 1200 on the screen
  view->SetViewXY(0, 0);
  const QPoint start(100, 100), outside(view->ClientWidth() + 40, 150);
  mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
  mouse(QEvent::MouseMove, outside, Qt::LeftButton);  // returns at once: no loop in the handler
  const int afterMove = view->ViewX();
  QTest::qWait(300);
  EXPECT_GT(view->ViewX(), afterMove);
  const int scrolled = view->ViewX();
  mouse(QEvent::MouseButtonRelease, outside, Qt::NoButton);
  QTest::qWait(100);
  EXPECT_EQ(view->ViewX(), scrolled);  // scrolling stops with the button
  EXPECT_EQ(view->SelX1(), 25);        // the anchor stayed on its bitmap pixel
  EXPECT_GE(view->SelX2(), view->XScr2Bmp(view->ClientWidth() - 1) - 1);  // up to the edge
}

// Ctrl+C copies the 20..119 x 20..79 selection; pasting with nothing selected replaces the image
// with that 100 x 60 part, which AssignRect takes with the right and bottom one past the last
// pixel.
TEST_F(SelectionTest, CopyAndPasteRoundTripPixels) {
  const TIEBitmap original(*view->IEBitmap());
  selectDefault();
  key(Qt::Key_C, Qt::ControlModifier);
  view->Deselect();
  key(Qt::Key_V, Qt::ControlModifier);
  TIEBitmap part;
  part.AssignRect(original, TIERect{20, 20, 120, 80});
  EXPECT_TRUE(test::samePixels(*view->IEBitmap(), part));

  // Pasting into a selection stretches the clipboard image over it.
  TIEBitmap small(2, 1, ie24RGB);
  small.SetPixels(0, 0, TRGB{0, 0, 255});
  small.SetPixels(1, 0, TRGB{255, 0, 0});
  load(original);
  view->Select(origin().x() + 10, origin().y() + 10, origin().x() + 60, origin().y() + 40);
  // QClipboard::setMimeData takes ownership of the object, so it is not deleted here.
  auto* mime = new QMimeData;
  const std::vector<uint8_t> dump = encodeClipboardBitmap(small);
  mime->setData(kClipboardFormatName, QByteArray(reinterpret_cast<const char*>(dump.data()), qsizetype(dump.size())));
  QApplication::clipboard()->setMimeData(mime);
  ASSERT_TRUE(view->PasteFromClipboard());
  EXPECT_EQ(view->IEBitmap()->GetPixels(20, 20), (TRGB{0, 0, 255}));
  EXPECT_EQ(view->IEBitmap()->GetPixels(119, 79), (TRGB{255, 0, 0}));
  EXPECT_EQ(view->IEBitmap()->GetPixels(19, 20), original.GetPixels(19, 20));
}

// The own format is offered first but fails to decode, and the paste takes the PNG instead; the
// fill QColor(10, 20, 30) comes back as TRGB{30, 20, 10}, with the braces in the reverse order of
// QColor's arguments.
TEST_F(SelectionTest, PasteSkipsABadOwnFormatAndTakesThePng) {
  QImage png(3, 2, QImage::Format_RGB32);
  png.fill(QColor(10, 20, 30));
  QByteArray pngBytes;
  QBuffer buffer(&pngBytes);
  buffer.open(QIODevice::WriteOnly);
  png.save(&buffer, "PNG");
  auto* mime = new QMimeData;
  std::vector<uint8_t> lying = encodeClipboardBitmap(test::noiseBitmap(5, 5, ie24RGB));
  lying[12] = 0xFF;  // a width that does not match the data
  mime->setData(kClipboardFormatName, QByteArray(reinterpret_cast<const char*>(lying.data()), qsizetype(lying.size())));
  mime->setData("image/png", pngBytes);
  QApplication::clipboard()->setMimeData(mime);
  ASSERT_TRUE(view->PasteFromClipboard());
  EXPECT_EQ(view->IEBitmap()->Width(), 3);
  EXPECT_EQ(view->IEBitmap()->GetPixels(2, 1), (TRGB{30, 20, 10}));

  // With only an undecodable own format on the clipboard the paste returns false and the image is
  // left unchanged.
  auto* bad = new QMimeData;
  bad->setData(kClipboardFormatName, QByteArray("VMBITMAP garbage"));
  QApplication::clipboard()->setMimeData(bad);
  EXPECT_FALSE(view->PasteFromClipboard());
  EXPECT_EQ(view->IEBitmap()->Width(), 3);
}

// Cut fills the selected pixels with the RGB value of the view's background colour, leaving column
// 120 as it was, and one undo brings the pixels back.
TEST_F(SelectionTest, CutClearsTheSelectionToTheBackgroundAndCanBeUndone) {
  const TIEBitmap original(*view->IEBitmap());
  selectDefault();
  key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(view->IEBitmap()->GetPixels(20, 20), colorToRGB(ColorToRGB(clBtnFace)));
  EXPECT_EQ(view->IEBitmap()->GetPixels(119, 79), colorToRGB(ColorToRGB(clBtnFace)));
  EXPECT_NE(view->IEBitmap()->GetPixels(120, 79), colorToRGB(ColorToRGB(clBtnFace)));
  view->Proc().Undo(true);
  EXPECT_TRUE(test::samePixels(*view->IEBitmap(), original));

  // Cutting the whole image leaves the blank view, and undoing brings the image back.
  view->Deselect();
  // With nothing selected, Cut takes the whole image and leaves a blank view.
  key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(view->IsEmpty2());
  view->Proc().Undo(true);
  EXPECT_TRUE(test::samePixels(*view->IEBitmap(), original));
  EXPECT_FALSE(view->IsEmpty2());
}

// --- the processing engine ----------------------------------------------------------------

TEST_F(SelectionTest, CropTakesTheSelectionAndEditsUpdateTheView) {
  const TIEBitmap original(*view->IEBitmap());
  int changes = 0;
  view->OnImageChange = [&](void*) { ++changes; };
  selectDefault();
  view->Proc().CropSel();
  TIEBitmap part;
  part.AssignRect(original, TIERect{20, 20, 120, 80});
  EXPECT_TRUE(test::samePixels(*view->IEBitmap(), part));
  EXPECT_EQ(changes, 1);
  EXPECT_DOUBLE_EQ(view->Zoom(), 50);  // the zoom stays; the view shows the new image
  EXPECT_EQ(view->Geometry().imageWidth(), 100);
  EXPECT_EQ(view->OffsetX(), (view->ClientWidth() - 50) / 2);
  EXPECT_EQ(painted(), expected(part));

  view->Deselect();
  view->Proc().Undo(true);
  EXPECT_TRUE(test::samePixels(*view->IEBitmap(), original));
  EXPECT_EQ(view->Geometry().imageWidth(), 400);
  EXPECT_EQ(painted(), expected(original));
  view->Proc().CropSel();  // without a selection nothing changes
  EXPECT_TRUE(test::samePixels(*view->IEBitmap(), original));

  view->SetZoom(300);
  view->SetViewXY(500, 200);
  // Turning the 400 x 300 image by 90 makes it 300 wide, and the zoomed, scrolled paint must still
  // match the reference mapping.
  view->Proc().Rotate(90);
  EXPECT_EQ(view->Geometry().imageWidth(), 300);
  EXPECT_EQ(painted(), expected(*view->IEBitmap()));
}

TEST_F(SelectionTest, FreeRotationCornersTakeTheViewBackground) {
  // The view's background is a system colour (button face); corners come out in its RGB value,
  // and white on a one-bit image.
  const TRGB face = resolvedRGB(clBtnFace);
  // The one-bit image is the case whose corners come out white rather than the background colour.
  for (TIEPixelFormat format : {ie24RGB, ie1g}) {
    load(test::noiseBitmap(60, 40, format));
    view->Proc().Rotate(30);
    const TIEBitmap& rotated = *view->IEBitmap();
    const TRGB expected = format == ie1g ? TRGB{255, 255, 255} : face;
    EXPECT_EQ(rotated.GetPixels(0, 0), expected);
    EXPECT_EQ(rotated.GetPixels(rotated.Width() - 1, 0), expected);
  }
}

// The test saves once, but OnSaveUndo reports two selection saves, so Undo or Redo records one as
// well; the restores come in the order undo, then redo.
TEST_F(SelectionTest, SelectionStatesComeBackAdaptedToTheImage) {
  std::vector<TIEUndoSource> saved;
  std::vector<bool> restores;
  view->OnSaveUndo = [&](void*, TIEUndoSource source) { saved.push_back(source); };
  view->OnUndoRedo = [&](void*, bool isUndo, TIEUndoSource, const TIEUndoData*, int, bool&) {
    restores.push_back(isUndo);
  };
  auto box = [this] {
    const TIERect r = view->SelectedRect();
    return std::vector<int>{r.Left, r.Top, r.Right, r.Bottom};
  };
  selectDefault();
  const std::vector<int> selected = box();
  view->Proc().SaveUndo(ieuSelection, true);
  view->Deselect();
  view->Proc().Undo(true);
  EXPECT_TRUE(view->Selected());
  EXPECT_EQ(box(), selected);
  view->Proc().Redo(true);
  EXPECT_FALSE(view->Selected());
  EXPECT_EQ(saved, (std::vector<TIEUndoSource>{ieuSelection, ieuSelection}));
  EXPECT_EQ(restores, (std::vector<bool>{true, false}));

  // Kept on a 400 x 300 image, given back to a 30 x 25 one: clipped to the image.
  selectDefault();
  view->Proc().SaveUndo(ieuSelection, true);
  // A selection of 20..119 x 20..79 kept from the 400 x 300 image comes back on the 30 x 25 image
  // as 20, 20, 30, 25, cut at the image's right and bottom.
  load(test::noiseBitmap(30, 25, ie24RGB));
  view->Deselect();
  view->Proc().Undo(false);
  ASSERT_TRUE(view->Selected());
  EXPECT_EQ(box(), (std::vector<int>{20, 20, 30, 25}));
  EXPECT_FALSE(view->SelectionMaskOf().IsEmpty());
}

// --- playback -----------------------------------------------------------------------------

TEST_F(ImageViewTest, PlaybackShowsEachFrameForItsDelay) {
  test::FakeClock clock;
  // Each loaded frame calls ImageChange, as a real source would tell the view of new pixels.
  test::FakeFrames frames({0, 50, 100}, [this] { view->ImageChange(0); });
  view->SetPlayClock(&clock);
  view->SetFrameSource(&frames);
  view->SetPlaying(true);
  for (int i = 0; i < 3; ++i) clock.fire();
  EXPECT_EQ(clock.delays, (std::vector<int>{100, 50, 100, 100}));
  EXPECT_EQ(frames.shown, (std::vector<int>{1, 2, 0}));
  // Blanking the view stops playback, so no callback is left pending on the clock.
  view->Blank();
  EXPECT_FALSE(clock.active());
  // The clock and frames are locals that end with the test body, while the view lives on in the
  // fixture, so it is detached from both first.
  view->SetPlayClock(nullptr);
  view->SetFrameSource(nullptr);
}

}  // namespace
}  // namespace vm
