// The status bar's panels and the thin progress bar.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>

#include "platform/ribbon/status_bar.h"
#include "view/qt_app.h"

namespace vm {
namespace {

TEST(PanelStatusBarTest, PanelsKeepTheirWidthsAndExposeTheirTextAsName) {
  test::qtApp();
  PanelStatusBar bar;
  // The panels are given widths of 190, 100, 305 and 50; addPanel returns the new panel's index.
  for (const int width : {190, 100, 305, 50}) bar.addPanel(width);
  const int last = bar.addPanel(50, Qt::AlignCenter);
  EXPECT_EQ(last, 4);
  // The bar is made wider than the 645 pixels the first four panels need, so the last panel has
  // room to grow.
  bar.resize(987, bar.height());
  bar.show();
  QApplication::processEvents();
  ASSERT_EQ(bar.panelCount(), 5);
  EXPECT_EQ(bar.panel(0)->width(), 190);
  EXPECT_EQ(bar.panel(2)->width(), 305);
  EXPECT_EQ(bar.panel(3)->width(), 50);
  // Every panel but the last keeps its given width; the last one stretches over the rest of the
  // 987 pixels.
  EXPECT_GT(bar.panel(4)->width(), 50);  // the last one takes what is left
  EXPECT_EQ(bar.panel(4)->alignment(), Qt::AlignCenter);
  // panel() returns nullptr for an index past the last panel.
  EXPECT_EQ(bar.panel(5), nullptr);

  bar.setPanelText(1, "  Zoom: 34%");
  EXPECT_EQ(bar.panelText(1), "  Zoom: 34%");
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar.panel(1));
  ASSERT_NE(iface, nullptr);
  // The panel's accessible name follows its text exactly, leading spaces included, and goes back
  // to empty when the text is cleared.
  EXPECT_EQ(iface->text(QAccessible::Name), "  Zoom: 34%");
  bar.setPanelText(1, "");
  EXPECT_EQ(iface->text(QAccessible::Name), "");

  // Text for a panel that does not exist is dropped, and reading such a panel gives an empty
  // string.
  bar.setPanelText(7, "nowhere");
  EXPECT_EQ(bar.panelText(7), "");
}

TEST(ThinProgressBarTest, IsTwoPixelsHighWithoutText) {
  test::qtApp();
  ThinProgressBar bar;
  // The minimum and maximum are both 2, so layouts can never make the bar taller or shorter.
  EXPECT_EQ(bar.minimumHeight(), 2);
  EXPECT_EQ(bar.maximumHeight(), 2);
  EXPECT_FALSE(bar.isTextVisible());
  EXPECT_EQ(bar.maximum(), 100);
  // The bar starts at 0 with a range up to 100.
  EXPECT_EQ(bar.value(), 0);
}

}  // namespace
}  // namespace vm
