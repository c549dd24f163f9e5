// The view's arithmetic without a widget: zoom steps, the wheel, fitting, scroll limits and
// scroll-bar values, the coordinate mapping and its lookup tables.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "image/system_colors.h"
#include "view/view_background.h"
#include "view/view_geometry.h"
#include "view/zoom_steps.h"

namespace vm {
namespace {

// A view like the main window's: 987 x 539 outside, a one-pixel border, 16-pixel scroll bars.
ViewGeometry mainWindowView(int imageWidth, int imageHeight) {
  // The 1-pixel border leaves a 985 x 537 client without scroll bars, and 969 x 521 with both
  // 16-pixel bars.
  ViewGeometry g;
  g.setBorderWidth(1);
  g.setFitFrame(1, 1);
  g.setScrollBarExtent(16);
  g.setControlSize(987, 539);
  g.setImageSize(imageWidth, imageHeight);
  g.update();
  return g;
}

// The zoom change as the view runs it: set, then two update passes.
void zoomTo(ViewGeometry& g, double z) {
  g.setZoomNoUpdate(z);
  g.update();
  g.update();
}

// An ideal of 0 gives no fitting zoom to stop at. A nonzero ideal is returned when it lies between
// the current zoom and the step that would follow. For example, 50 going out stops at 37.5, but
// 100 going out reaches 75 first and skips it. From a fitted zoom, the next ladder step follows.
// Zooming out ends at 1 and stays there.
TEST(ZoomSteps, StepSequencesSnapToTheFittingZoom) {
  struct Case {
    const char* name;
    double start, ideal;
    bool zoomIn;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"in from 100", 100, 0, true, {125, 150, 175, 200, 225, 250, 275, 300, 400, 500, 600}},
      {"out from 100", 100, 0, false, {75, 50, 25, 20, 15, 10, 5, 1, 1}},
      {"in from 1", 1, 0, true, {5, 10, 15, 20, 25, 50, 75, 100}},
      {"in from 24", 24, 0, true, {30}},
      {"in from 299", 299, 0, true, {400}},
      {"out from 26", 26, 0, false, {25}},
      {"out from 5.5", 5.5, 0, false, {1}},
      {"out from 50 stops at fit 37.5", 50, 37.5, false, {37.5, 25}},
      {"in from 25 stops at fit 37.5", 25, 37.5, true, {37.5, 50}},
      {"out from 100 skips fit 37.5", 100, 37.5, false, {75}},
      {"in from fitted 17.9", 17.9, 17.9, true, {20, 25, 50, 75, 100}},
      {"out from fitted 17.9", 17.9, 17.9, false, {15}},
      {"out from 75 stops at fit 60", 75, 60, false, {60, 50}},
  };
  for (const Case& c : cases) {
    double z = c.start;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      // Each result becomes the start of the next step, so every case checks a whole sequence.
      z = nextZoomStep(z, c.ideal, c.zoomIn);
      EXPECT_DOUBLE_EQ(z, c.expected[i]) << c.name << ", step " << i + 1;
    }
  }
}

// By default the change is 8 % of the current zoom, rounded: 92 · 0.08 = 7.36 becomes 7, giving
// 85. With iemwAbsolute the change is a fixed 8 points: 100 - 8 = 92 and 3 + 8 = 11.
TEST(ZoomSteps, WheelChangesZoomByEightPerCentOfItself) {
  const TIEMouseWheelParams defaults;
  EXPECT_DOUBLE_EQ(wheelZoom(100, +1, defaults), 108);
  EXPECT_DOUBLE_EQ(wheelZoom(108, +1, defaults), 117);  // 108 + round(8.64)
  EXPECT_DOUBLE_EQ(wheelZoom(100, -1, defaults), 92);
  EXPECT_DOUBLE_EQ(wheelZoom(92, -1, defaults), 85);
  EXPECT_DOUBLE_EQ(wheelZoom(1, -1, defaults), 0);  // asks for 0 %, which the zoom change ignores
  TIEMouseWheelParams absolute;
  absolute.Variation = iemwAbsolute;
  EXPECT_DOUBLE_EQ(wheelZoom(100, -1, absolute), 92);
  EXPECT_DOUBLE_EQ(wheelZoom(3, +1, absolute), 11);
}

// A notch is a delta of 120. In "rest carried", 100 gives 0, then 200 gives 1 with 80 kept, then
// 180 gives 1 again. In "turning back", -60 after +100 drops the 100, so only the second -60
// completes -120.
TEST(ZoomSteps, OneStepPerFullNotchWithTheRestKept) {
  struct Case {
    const char* name;
    std::vector<int> deltas;
    std::vector<int> notches;
  };
  const Case cases[] = {
      {"mouse notches", {120, 120, -120}, {1, 1, -1}},
      {"touchpad burst", {30, 30, 30, 30, 30}, {0, 0, 0, 1, 0}},
      {"two notches at once", {240}, {2}},
      {"rest carried", {100, 100, 100}, {0, 1, 1}},
      {"turning back drops the rest", {100, -60, -60}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    WheelNotchAccumulator wheel;
    for (size_t i = 0; i < c.deltas.size(); ++i) EXPECT_EQ(wheel.add(c.deltas[i]), c.notches[i]) << c.name << " #" << i;
  }
}

// The fit is the smaller of the two axis ratios. For 4000 x 3000 in 985 x 537 that is 537 / 3000 ·
// 100 = 17.9, and 4000 · 0.179 = 716 zoomed columns. With the image fitting, there is nothing to
// scroll and maxView is 0 on both axes.
TEST(ViewGeometry, FitInTheMainWindowView) {
  // A small image stays at 100 % and is centred.
  ViewGeometry small = mainWindowView(100, 50);
  EXPECT_DOUBLE_EQ(std::min(small.idealZoom(), 100.0), 100);
  EXPECT_EQ(small.clientWidth(), 985);
  EXPECT_EQ(small.offsetX(), (985 - 100) / 2);
  EXPECT_EQ(small.offsetY(), (537 - 50) / 2);
  EXPECT_FALSE(small.horizontalBar().visible || small.verticalBar().visible);

  // A large one fits at min(985 / 40, 537 / 30) = 17.9 with no scroll bars.
  ViewGeometry large = mainWindowView(4000, 3000);
  double x, y;
  large.idealZoom(x, y);
  EXPECT_DOUBLE_EQ(x, 985 / 40.0);
  EXPECT_DOUBLE_EQ(y, 537 / 30.0);
  // At 100 % this image shows both bars. They are hidden here so the fit zoom meets the 985 x 537
  // client the ideal zoom was measured on.
  large.hideScrollBars();
  zoomTo(large, large.idealZoom());
  EXPECT_DOUBLE_EQ(large.zoomX(), 17.9);
  EXPECT_FALSE(large.horizontalBar().visible || large.verticalBar().visible);
  int64_t mx, my;
  large.maxView(mx, my);
  EXPECT_EQ(mx, 0);
  EXPECT_EQ(my, 0);
  EXPECT_EQ(large.zoomedWidth(), 716);
}

// At 50 %, each screen pixel spans two bitmap columns, so offset + 3 maps to column 6. At 300 %,
// each bitmap column spans three screen pixels: offset + 0..2 map to 0 and offset + 3 to 1.
TEST(ViewGeometry, MappingAtHalfAndTripleSize) {
  ViewGeometry half = mainWindowView(400, 300);
  zoomTo(half, 50);
  const int ox = half.offsetX(), oy = half.offsetY();
  EXPECT_EQ(ox, (985 - 200) / 2);
  EXPECT_EQ(half.xScr2Bmp(ox + 3), 6);
  EXPECT_EQ(half.xBmp2Scr(6), ox + 3);
  EXPECT_EQ(half.xScr2Bmp(ox + 10), 20);
  EXPECT_EQ(half.xScr2Bmp(ox + 60), 120);
  EXPECT_EQ(half.yScr2Bmp(oy + 40), 80);
  EXPECT_EQ(half.xScr2Bmp(ox - 1), -2);  // not clamped: callers clamp

  ViewGeometry triple = mainWindowView(100, 50);
  zoomTo(triple, 300);
  const int tx = triple.offsetX();
  for (int d = 0; d < 3; ++d) EXPECT_EQ(triple.xScr2Bmp(tx + d), 0);
  EXPECT_EQ(triple.xScr2Bmp(tx + 3), 1);
  EXPECT_EQ(triple.xBmp2Scr(1), tx + 3);

  ViewGeometry one = mainWindowView(100, 50);
  EXPECT_EQ(one.xScr2Bmp(one.offsetX()), 0);
  EXPECT_EQ(one.xScr2Bmp(one.offsetX() - 1), -1);
}

// The scroll-bar range is scaled to 65536, with ratio = 4001 / 65536. The page is trunc(969 /
// ratio) = 15872 and the position for view 1000 is trunc(1000 / ratio) = 16379.
// scrollCommandTarget maps that position back to view 1000.
TEST(ViewGeometry, ScrollLimitsAndScrollBarValues) {
  ViewGeometry g = mainWindowView(4000, 3000);  // 100 %: both bars show
  ASSERT_TRUE(g.horizontalBar().visible && g.verticalBar().visible);
  EXPECT_EQ(g.clientWidth(), 969);
  EXPECT_EQ(g.clientHeight(), 521);
  int64_t mx, my;
  g.maxView(mx, my);
  EXPECT_EQ(mx, 4001 - 969);  // one extra bitmap pixel of travel
  EXPECT_EQ(my, 3001 - 521);
  EXPECT_DOUBLE_EQ(g.horizontalBar().ratio, 4001 / 65536.0);
  EXPECT_EQ(g.horizontalBar().page, 15872);  // trunc(969 / ratio)
  EXPECT_EQ(g.verticalBar().page, 11377);    // trunc(521 / (3001 / 65536))

  EXPECT_TRUE(g.setViewXY(1000, 500));
  g.update();
  EXPECT_EQ(g.horizontalBar().position, 16379);  // trunc(1000 / ratio)
  EXPECT_EQ(g.verticalBar().position, 10919);
  EXPECT_EQ(g.scrollCommandTarget(true, iescPosition, 16379, TIEScrollBarParams{}), 1000);

  // Out-of-range positions are clamped, never rejected.
  g.setViewXY(-50, 1 << 30);
  EXPECT_EQ(g.viewX(), 0);
  EXPECT_EQ(g.viewY(), my);

  // Line steps grow with the zoom; a page is the client.
  zoomTo(g, 300);
  g.setViewXY(600, 600);
  EXPECT_EQ(g.scrollCommandTarget(true, iescLineDown, 0, TIEScrollBarParams{}), 603);
  EXPECT_EQ(g.scrollCommandTarget(true, iescPageUp, 0, TIEScrollBarParams{}), 600 - g.clientWidth());
}

// Zooming to 108 % keeps the bitmap pixel at the client centre there to within one pixel on each
// axis.
TEST(ViewGeometry, ZoomChangeKeepsTheCentre) {
  ViewGeometry g = mainWindowView(4000, 3000);
  g.setViewXY(1000, 800);
  g.update();
  const int cx = g.clientWidth() / 2, cy = g.clientHeight() / 2;
  const int64_t bx = g.xScr2Bmp(cx), by = g.yScr2Bmp(cy);
  zoomTo(g, 108);
  EXPECT_NEAR(double(g.xScr2Bmp(g.clientWidth() / 2)), double(bx), 1);
  EXPECT_NEAR(double(g.yScr2Bmp(g.clientHeight() / 2)), double(by), 1);
}

// The chessboard squares are 16 pixels. Both of their colours come from the background colour:
// with button face the squares differ, while with black both squares are black.
TEST(ViewBackground, ChessboardColoursComeFromTheBackground) {
  const ViewBackground buttonFace(iebsChessboard, clBtnFace);
  EXPECT_EQ(buttonFace.at(0, 0), 0xFFF0FFFFu);  // RGB (240, 255, 255)
  EXPECT_EQ(buttonFace.at(16, 0), 0xFFF0F0F0u);  // the button face
  EXPECT_EQ(buttonFace.at(0, 16), 0xFFF0F0F0u);
  EXPECT_EQ(buttonFace.at(31, 31), 0xFFF0FFFFu);
  const ViewBackground black(iebsChessboard, clBlack);
  EXPECT_EQ(black.at(0, 0), 0xFF000000u);
  EXPECT_EQ(black.at(16, 0), 0xFF000000u);
}

// --- the lookup tables against the full tables they replace ------------------------------

// The full per-axis tables, one entry per zoomed column, and the mapping through them.
struct FullAxis {
  // S maps each zoomed column to a bitmap column. B maps each bitmap column to its first zoomed
  // column, with -1 meaning unfilled. s is the view snapped back, o1 the first visible bitmap
  // column, and r the visible span in screen pixels.
  std::vector<int64_t> S, B;
  int64_t s = 0, o1 = 0, r = 0, offset = 0;
  double z = 100;

  FullAxis(const AxisWindow& window, int64_t w, double zoom, int64_t zoomed, int64_t view, int64_t offsetIn)
      : o1(window.firstVisible()), r(window.visibleSpan()), offset(offsetIn), z(zoom) {
    // Both tables cover every zoomed column plus one extra visible span, so lookups from a view
    // near the end stay in range. nB is the same length converted to bitmap units.
    const int64_t nS = zoomed + r + 1, nB = int64_t(std::trunc(double(zoomed + r + 1) * 100.0 / z)) + 1;
    S.assign(size_t(nS), -1);
    B.assign(size_t(nB), -1);
    // Above 100 %, the tables are filled from the screen side, so each zoomed column names its
    // bitmap column. At 100 % or below they are filled from the bitmap side, so each bitmap column
    // names the zoomed column it starts at. S is clamped to the last bitmap column.
    if (z > 100) {
      for (int64_t j = 0; j < nS; ++j) {
        const int64_t k = int64_t(std::trunc(double(j) * 100.0 / z));
        S[size_t(j)] = std::min(k, w - 1);
        if (k < nB && B[size_t(k)] < 0) B[size_t(k)] = j;
      }
    } else {
      for (int64_t k = 0; k < nB; ++k) {
        const int64_t j = int64_t(std::trunc(double(k) * z / 100.0));
        B[size_t(k)] = j;
        if (j < nS && S[size_t(j)] < 0) S[size_t(j)] = std::min(k, w - 1);
      }
    }
    // s steps back to the first zoomed column of the bitmap pixel under the view. A pixel scrolled
    // partly out of view is then still looked up from its start.
    s = view;
    if (view < zoomed)
      while (s > 0 && S[size_t(s - 1)] == S[size_t(view)]) --s;
  }
  // Inside the visible span the table answers. Outside it, the truncating linear formula from o1
  // applies, which also gives negative columns left of the client.
  int64_t toBitmap(int64_t x) const {
    const int64_t d = x - offset;
    if (d >= 0 && d < r) return S[size_t(s + d)];
    return int64_t(std::trunc(double(d) * 100.0 / z + double(o1)));
  }
  // Bitmap columns inside the visible part use B relative to the snapped start. The others use a
  // rounded linear mapping from the snapped view.
  int64_t toScreen(int64_t x) const {
    const int64_t d = x - o1, c = std::max<int64_t>(0, S[size_t(s)] - o1);
    if (d >= 0 && d < int64_t(std::trunc(double(r) * 100.0 / z))) return offset + B[size_t(c + d)];
    const int64_t v = int64_t(std::nearbyint(double(s) * 100.0 / z));
    return int64_t(std::nearbyint(double(x - v) * z / 100.0 + double(offset)));
  }
};

// The 1500 random trials vary the client, the image and the zoom. The zoom is rounded in every
// seventh trial, and every third trial has no scroll bars. Each trial compares the view's mapping
// with the full tables at each column, including a margin outside the client and the image.
TEST(ViewGeometry, VisibleSpanTablesMatchTheFullTables) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> zoomOf(0.5, 2500);
  std::uniform_int_distribution<int> sizeOf(2, 90), clientOf(20, 400);
  for (int trial = 0; trial < 1500; ++trial) {
    ViewGeometry g;
    g.setBorderWidth(0);
    g.setScrollBars(trial % 3 ? ssBoth : ssNone);
    g.setControlSize(clientOf(random), clientOf(random));
    g.setImageSize(sizeOf(random), sizeOf(random));
    g.setZoomNoUpdate(trial % 7 ? zoomOf(random) : std::round(zoomOf(random)));
    g.update();
    int64_t mx, my;
    g.maxView(mx, my);
    g.setViewXY(std::uniform_int_distribution<int64_t>(0, mx)(random), std::uniform_int_distribution<int64_t>(0, my)(random));
    const FullAxis fx(g.xAxis(), g.imageWidth(), g.zoomX(), g.zoomedWidth(), g.viewX(), g.offsetX());
    const FullAxis fy(g.yAxis(), g.imageHeight(), g.zoomY(), g.zoomedHeight(), g.viewY(), g.offsetY());
    ASSERT_EQ(g.xAxis().snappedView(), fx.s) << "trial " << trial << " zoom " << g.zoomX();
    for (int64_t x = -5; x < g.clientWidth() + 5; ++x)
      ASSERT_EQ(g.xScr2Bmp(x), fx.toBitmap(x)) << "trial " << trial << " zoom " << g.zoomX() << " x " << x;
    for (int64_t y = -5; y < g.clientHeight() + 5; ++y)
      ASSERT_EQ(g.yScr2Bmp(y), fy.toBitmap(y)) << "trial " << trial << " zoom " << g.zoomY() << " y " << y;
    for (int64_t k = -3; k < g.imageWidth() + 3; ++k)
      ASSERT_EQ(g.xBmp2Scr(k), fx.toScreen(k)) << "trial " << trial << " zoom " << g.zoomX() << " k " << k;
  }
}

// 400 wheel notches of 8 % each push the zoom past a 2^40-column zoomed width. Through all of
// that, the tables must stay bounded by twice the client's width plus height.
TEST(ViewGeometry, TablesStayWithinTheClientAtAnyZoom) {
  ViewGeometry g;
  g.setBorderWidth(0);
  g.setControlSize(1920, 1080);
  g.setImageSize(6000, 4000);
  g.update();
  const TIEMouseWheelParams wheel;
  double z = 100;
  for (int notch = 0; notch < 400; ++notch) {  // far past where 32-bit sizes overflow
    z = wheelZoom(z, +1, wheel);
    g.setZoomNoUpdate(z);
    g.update();
    ASSERT_LE(g.xAxis().tableEntries() + g.yAxis().tableEntries(), size_t(2 * (1920 + 1080))) << "zoom " << z;
  }
  EXPECT_GT(g.zoomedWidth(), int64_t(1) << 40);
  // Scrolled to the middle, one bitmap pixel covers the client and maps back before it.
  int64_t mx, my;
  g.maxView(mx, my);
  g.setViewXY(mx / 2, my / 2);
  // Scrolled to the middle, one bitmap pixel at this zoom is wider than the 1920-pixel client. The
  // first and last client columns therefore show the same column, about 3000. Its start maps to
  // screen x ≤ 0.
  const int64_t column = g.xScr2Bmp(0);
  EXPECT_EQ(g.xScr2Bmp(g.clientWidth() - 1), column);
  EXPECT_NEAR(double(column), 3000, 1);
  EXPECT_NEAR(double(g.yScr2Bmp(g.clientHeight() / 2)), 2000, 1);
  EXPECT_LE(g.xBmp2Scr(column), 0);
}

}  // namespace
}  // namespace vm
