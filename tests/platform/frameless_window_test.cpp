// The frameless window's own resizing and moving, as done where no window manager offers
// them (the offscreen platform has none).
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/ribbon/frameless_window.h"
#include "platform/ribbon/ribbon.h"
#include "view/qt_app.h"

namespace vm {
namespace {

class FramelessWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::qtApp();
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    ribbon = new Ribbon;
    layout->addWidget(ribbon);
    layout->addWidget(new QWidget, 1);  // a child covering the edges, as the image view does
    window.setGeometry(100, 100, 600, 400);
    window.show();
    QApplication::processEvents();
  }
  // A drag on the native window between window coordinates of the window as it was at the
  // start; the events carry the pointer's place on the screen, fixed while the window moves.
  void drag(QPoint from, QPoint to) {
    const QPoint origin = window.geometry().topLeft();
    send(QEvent::MouseButtonPress, origin + from, Qt::LeftButton);
    send(QEvent::MouseMove, origin + (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, origin + to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, origin + to, Qt::NoButton);
    QApplication::processEvents();
  }
  void send(QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
    const QPointF local = global - window.geometry().topLeft();
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, local, QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &event);
  }

  FramelessWindow window;
  Ribbon* ribbon = nullptr;
};

TEST_F(FramelessWindowTest, EdgesAndCornersResizeOverChildWidgets) {
  struct Case {
    const char* name;
    QPoint from, delta;
    QRect expected;
  };
  const Case cases[] = {
      {"right", {598, 250}, {50, 30}, {100, 100, 650, 400}},
      {"bottom", {300, 398}, {-20, 40}, {100, 100, 600, 440}},
      {"left", {1, 250}, {-30, 0}, {70, 100, 630, 400}},
      {"top-left", {2, 2}, {20, 10}, {120, 110, 580, 390}},
      {"bottom-right, not below the minimum", {599, 399}, {-1000, -1000}, {100, 100, 320, 240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.setGeometry(100, 100, 600, 400);
    QApplication::processEvents();
    drag(c.from, c.from + c.delta);
    EXPECT_EQ(window.geometry(), c.expected);
  }
}

TEST_F(FramelessWindowTest, EdgesShowResizeCursorsAndTheInsideKeepsItsOwn) {
  QWindow* w = window.windowHandle();
  QTest::mouseMove(w, QPoint(598, 250));
  EXPECT_EQ(w->cursor().shape(), Qt::SizeHorCursor);
  QTest::mouseMove(w, QPoint(598, 398));
  EXPECT_EQ(w->cursor().shape(), Qt::SizeFDiagCursor);
  QTest::mouseMove(w, QPoint(300, 250));
  EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FramelessWindowTest, DraggingTheCaptionMovesAndADoubleClickMaximises) {
  const QPoint onCaption(200, 12);
  drag(onCaption, onCaption + QPoint(40, 25));
  EXPECT_EQ(window.geometry(), QRect(140, 125, 600, 400));

  QTest::mouseDClick(ribbon->captionBar(), Qt::LeftButton, {}, QPoint(200, 12));
  EXPECT_TRUE(window.isMaximized());
  window.toggleMaximized();
  EXPECT_FALSE(window.isMaximized());
}

}  // namespace
}  // namespace vm
