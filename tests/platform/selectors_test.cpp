// The colour and pen-width selectors: what their drop-downs offer and what a choice emits.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "platform/ribbon/selectors.h"
#include "view/qt_app.h"

namespace vm {
namespace {

// The named button of a selector's drop-down, with the drop-down open.
QToolButton* openAndFind(QToolButton* selector, const QString& name) {
  // Opening the drop-down first builds and shows its buttons, so the search below finds them;
  // events are processed so the popup is in place before anyone clicks.
  selector->menu()->popup(QPoint(10, 10));
  QApplication::processEvents();
  for (QToolButton* b : selector->menu()->findChildren<QToolButton*>()) {
    // Buttons are matched by their accessible name, not their tool-tip or icon; nullptr comes back
    // when no button carries that name.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(b);
    if (iface && iface->text(QAccessible::Name) == name) return b;
  }
  return nullptr;
}

TEST(ColorSelectorTest, ASwatchEmitsItsColourWithRedInTheLowByte) {
  test::qtApp();
  ColorSelector selector("pen-color");
  selector.show();
  // A TColor keeps red in the low byte, so the default 0x0000FF is pure red.
  EXPECT_EQ(selector.SelectedColor(), 0x0000FFu);
  // The drop-down must offer at least 40 swatch buttons.
  EXPECT_GE(selector.menu()->findChildren<QToolButton*>().size(), 40);
  QSignalSpy spy(&selector, &ColorSelector::selectColor);
  // The selector's icon is captured now so the test can check later that a choice repaints it.
  const QImage before = selector.icon().pixmap(20).toImage();

  // Swatch names are written the usual way, red first: "#0000FF" is the blue swatch.
  QToolButton* blue = openAndFind(&selector, "#0000FF");
  ASSERT_NE(blue, nullptr);
  QTest::mouseClick(blue, Qt::LeftButton);
  ASSERT_EQ(spy.count(), 1);
  // The emitted value swaps the order: "#0000FF" has R=00, G=00, B=FF, so TColor = B<<16 | G<<8 |
  // R = 0xFF0000.
  EXPECT_EQ(spy[0][0].value<TColor>(), 0xFF0000u);
  EXPECT_EQ(selector.SelectedColor(), 0xFF0000u);
  // A choice also closes the drop-down.
  EXPECT_FALSE(selector.menu()->isVisible());
  EXPECT_NE(selector.icon().pixmap(20).toImage(), before);  // the colour bar follows

  QToolButton* orange = openAndFind(&selector, "#FF9900");
  ASSERT_NE(orange, nullptr);
  QTest::mouseClick(orange, Qt::LeftButton);
  ASSERT_EQ(spy.count(), 2);
  // Orange "#FF9900" gives R=FF, G=99, B=00, so the emitted value is 0x0099FF.
  EXPECT_EQ(spy[1][0].value<TColor>(), 0x0099FFu);

  // Setting the colour from code changes the selection but emits nothing, so the spy still counts
  // 2.
  selector.SetSelectedColor(0x00FF00);
  EXPECT_EQ(selector.SelectedColor(), 0x00FF00u);
  EXPECT_EQ(spy.count(), 2);
  const auto actions = selector.menu()->actions();
  // The last menu action, after the swatches, is the entry with this fixed text.
  EXPECT_EQ(actions.last()->text(), "更多颜色...");
}

TEST(PenWidthSelectorTest, ItemsMapToPixelWidthsAndAnythingElseToOne) {
  // Each pair is (item index, pixels). Indices 0 to 6 map to 1, 1, 2, 3, 4, 6 and 8 pixels.
  // Negative and too-large indices give 1.
  const std::pair<int, int> table[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 6}, {6, 8}, {-1, 1}, {7, 1}, {100, 1}};
  // penWidthOf is static and runs before the application exists, so it needs no widget.
  for (const auto& [index, pixels] : table) EXPECT_EQ(PenWidthSelector::penWidthOf(index), pixels) << index;
  test::qtApp();
  PenWidthSelector selector;
  // A new selector starts at index 4, which is 4 pixels.
  EXPECT_EQ(selector.SelectedPenWidth(), 4);
  selector.SetSelectedIndex(6);
  EXPECT_EQ(selector.SelectedPenWidth(), 8);
}

TEST(PenWidthSelectorTest, ItemsEmitTheirIndexAndShowTheSelectedOneChecked) {
  test::qtApp();
  PenWidthSelector selector;
  selector.show();
  // Index 4 is the "3 pt" item opened below.
  EXPECT_EQ(selector.SelectedIndex(), 4);
  const QStringList texts = PenWidthSelector::itemTexts();
  // Seven texts, one for each index 0 to 6 of the width table.
  ASSERT_EQ(texts.size(), 7);
  QToolButton* threePoints = openAndFind(&selector, "3 pt");
  ASSERT_NE(threePoints, nullptr);
  // The item of the current index is shown checked.
  EXPECT_TRUE(threePoints->isChecked());
  selector.menu()->close();

  QSignalSpy spy(&selector, &PenWidthSelector::selectPenWidth);
  QToolButton* item = openAndFind(&selector, "4 1/2 pt");
  ASSERT_NE(item, nullptr);
  QTest::mouseClick(item, Qt::LeftButton);
  ASSERT_EQ(spy.count(), 1);
  // "4 1/2 pt" is index 5, which the table maps to 6 pixels; the signal carries the index, not the
  // width.
  EXPECT_EQ(spy[0][0].toInt(), 5);
  EXPECT_EQ(selector.SelectedIndex(), 5);
  EXPECT_TRUE(item->isChecked());
  // Only one item stays checked: choosing index 5 unchecks the "3 pt" item.
  EXPECT_FALSE(threePoints->isChecked());
  EXPECT_FALSE(selector.menu()->isVisible());

  // Thicker items draw thicker samples.
  QToolButton* thinnest = openAndFind(&selector, texts.first());
  QToolButton* thickest = openAndFind(&selector, texts.last());
  ASSERT_TRUE(thinnest && thickest);
  // Counts the rows of the icon's middle column whose alpha is above 128. The pixmap is drawn at
  // device pixel ratio 1.0, so one row is one pixel of line width.
  const auto inkRows = [](const QIcon& icon) {
    const QImage image = icon.pixmap(QSize(56, 14), 1.0).toImage();
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) rows += qAlpha(image.pixel(image.width() / 2, y)) > 128;
    return rows;
  };
  // The thinnest item (index 0) draws 1 pixel; the thickest (index 6) draws penWidthOf(6) = 8
  // pixels.
  EXPECT_EQ(inkRows(thinnest->icon()), 1);
  EXPECT_EQ(inkRows(thickest->icon()), 8);

  // Setting the index from code emits nothing.
  selector.SetSelectedIndex(1);
  EXPECT_EQ(spy.count(), 1);
  // Index 7 is outside 0 to 6, so it is ignored and the selection stays at 1.
  selector.SetSelectedIndex(7);
  EXPECT_EQ(selector.SelectedIndex(), 1);
}

TEST(FontSizeSelectorTest, OffersTheUsualSizesAndTakesOthers) {
  test::qtApp();
  FontSizeSelector selector;
  // The font-size box is editable, so sizes outside the list can be typed in, as 15 below shows.
  EXPECT_TRUE(selector.isEditable());
  EXPECT_EQ(selector.itemText(0), "8");
  EXPECT_EQ(selector.itemText(selector.count() - 1), "72");
  EXPECT_NE(selector.findText("14"), -1);
  selector.setCurrentText("15");
  EXPECT_EQ(selector.currentText(), "15");
}

}  // namespace
}  // namespace vm
