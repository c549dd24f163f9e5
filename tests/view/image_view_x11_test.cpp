// A real window under Xvfb: the view shows the image centred over the chessboard, and what
// the X server has on the screen is what the view painted.
#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>

#include "qt_app.h"
#include "view/image_view.h"

namespace vm {
namespace {

QImage screenOf(QWidget& widget) {
  QApplication::processEvents();
  QTest::qWait(200);  // let the server finish drawing
  return widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(ImageViewWindow, ShowsTheImageOverTheChessboard) {
  test::qtApp();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  TImageView view;
  view.resize(402, 302);  // a 400 x 300 client inside the border
  view.SetBackground(clBtnFace);
  view.SetBackgroundStyle(iebsChessboard);
  TIEBitmap image;
  image.Allocate(100, 50, makeColor(255, 0, 0), 255);
  image.FillRect(40, 10, 59, 29, makeColor(0, 0, 255));
  view.IEBitmap()->Assign(image);
  view.Update();
  view.ImageChange(0);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.Fit(false);

  QImage shot = screenOf(view);
  ASSERT_EQ(shot.size(), QSize(402, 302));
  EXPECT_EQ(shot.pixel(0, 0), qRgb(100, 100, 100));      // the single-line border
  EXPECT_EQ(shot.pixel(1, 1), qRgb(240, 255, 255));      // the chessboard's first colour
  EXPECT_EQ(shot.pixel(1 + 16, 1), qRgb(240, 240, 240));  // the button face
  EXPECT_EQ(shot.pixel(1 + 16, 1 + 16), qRgb(240, 255, 255));
  // The image at 100 %, centred: (400 - 100) / 2 = 150, (300 - 50) / 2 = 125.
  EXPECT_EQ(shot.pixel(1 + 150, 1 + 125), qRgb(255, 0, 0));
  EXPECT_EQ(shot.pixel(1 + 149, 1 + 125), qRgb(240, 255, 255));
  EXPECT_EQ(shot.pixel(1 + 150 + 50, 1 + 125 + 20), qRgb(0, 0, 255));
  EXPECT_EQ(shot.pixel(1 + 249, 1 + 174), qRgb(255, 0, 0));

  // At 800 % the image is larger than the client: no chessboard shows.
  view.SetZoom(800);
  shot = screenOf(view);
  EXPECT_EQ(view.ZoomX(), 800);
  const int x = 1 + view.XBmp2Scr(50), y = 1 + view.YBmp2Scr(20);
  EXPECT_EQ(shot.pixel(x, y), qRgb(0, 0, 255));
  EXPECT_EQ(shot.pixel(2, 2), qRgb(255, 0, 0));
}

}  // namespace
}  // namespace vm
