// The ribbon's pages and tabs, its caption bar and the glow buttons' hints.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QHelpEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolTip>

#include "platform/ribbon/frameless_window.h"
#include "platform/ribbon/ribbon.h"
#include "platform/ribbon/ribbon_buttons.h"
#include "view/qt_app.h"

namespace vm {
namespace {

// Checks the ribbon widgets by behaviour: a GlowButton's accessible name, tooltip and accessible
// actions, the Ribbon's pages as tabs of one QTabBar with its click and change signals, group
// layout, and the CaptionBar's buttons, elided title and close. Caption buttons are found by their
// accessible names, so renaming them breaks these lookups; accessibleName gives an empty string
// when the widget has no accessibility interface.
QString accessibleName(QWidget* w) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
  return iface ? iface->text(QAccessible::Name) : QString();
}

// Whether the widget accepted a tooltip request (it shows its tooltip).
bool acceptsToolTip(QWidget* w) {
  // The point lies inside the widget, and the global position comes from the same point; the
  // result is whether the event is still accepted after dispatch.
  QHelpEvent event(QEvent::ToolTip, QPoint(4, 4), w->mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(w, &event);
  return event.isAccepted();
}

TEST(GlowButtonTest, AccessibleNameIsTheHintElseTheCaptionAndTheTooltipShowsOnlyWhenAsked) {
  test::qtApp();
  struct Case {
    QString caption, hint;
    bool showOnHover;
    QString expectedName;
  };
  // The hint wins over the caption as the name and the caption is used when there is no hint,
  // while a tooltip shows only for a non-empty hint with showOnHover set.
  const Case cases[] = {
      {"", "放大", true, "放大"},
      {"", "选择区域", false, "选择区域"},
      {"属 性", "", false, "属 性"},
      {"设置桌面背景", "设置墙纸", true, "设置墙纸"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedName.toStdString());
    GlowButton button("AdvGlowButton10", "zoom-in");
    button.setButtonLayout(GlowButton::Layout::Large);
    button.setCaption(c.caption);
    button.setHint(c.hint, c.showOnHover);
    button.show();
    EXPECT_EQ(accessibleName(&button), c.expectedName);
    EXPECT_EQ(button.caption(), c.caption);
    EXPECT_FALSE(button.icon().isNull());
    EXPECT_EQ(acceptsToolTip(&button), c.showOnHover && !c.hint.isEmpty());
    if (c.showOnHover) {
      // QToolTip::text is the application-wide tooltip, so this reads what the last request
      // showed.
      EXPECT_EQ(QToolTip::text(), c.hint);
    }
  }
}

// Assistive technology reaches a button's command: its press or toggle action is a click.
TEST(GlowButtonTest, AccessibleActionsClickTheButton) {
  test::qtApp();
  // A plain button must offer the press action and a checkable one the toggle action.
  for (const bool checkable : {false, true}) {
    SCOPED_TRACE(checkable ? "check style" : "plain");
    GlowButton button("AdvGlowButton9", "arrow");
    button.setHint("增加箭头", false);
    button.setCheckable(checkable);
    button.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    const QString action = checkable ? QAccessibleActionInterface::toggleAction() : QAccessibleActionInterface::pressAction();
    ASSERT_TRUE(actions->actionNames().contains(action));
    actions->doAction(action);
    EXPECT_EQ(clicks.count(), 1);
    // One click checks a checkable button; a plain one stays unchecked.
    EXPECT_EQ(button.isChecked(), checkable);
    EXPECT_EQ(iface->state().checkable, checkable);
    EXPECT_EQ(iface->state().checked, checkable);
    // After disabling, the action must not click, so the count stays at 1.
    button.setEnabled(false);
    actions->doAction(action);
    EXPECT_EQ(clicks.count(), 1) << "a disabled button does nothing";
  }
}

// The name does not depend on call order: a later caption does not replace the hint, and clearing
// the hint falls back to the caption.
TEST(GlowButtonTest, CaptionSetAfterTheHintKeepsTheHintAsName) {
  test::qtApp();
  GlowButton button;
  button.setHint("打开图像文件", false);
  button.setCaption("打开");
  EXPECT_EQ(accessibleName(&button), "打开图像文件");
  button.setHint("", false);
  EXPECT_EQ(accessibleName(&button), "打开");
}

class RibbonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::qtApp();
    window.resize(987, 300);
    ribbon = new Ribbon(&window);
    // The ribbon spans the window's width at its own height.
    ribbon->setGeometry(0, 0, 987, ribbon->height());
    for (const auto& [name, title] : {std::pair{"AdvToolBarPager11", "查看"}, {"AdvToolBarPager12", "打印"},
                                      {"AdvPage2", "编辑"}, {"AdvPage3", "尺寸"}})
      ribbon->addPage(name, title);
    window.show();
    QApplication::processEvents();
    // The pages' tabs live in a single QTabBar child.
    tabs = ribbon->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
  }
  // Clicks the centre of the tab's rectangle.
  void clickTab(int index) { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center()); }

  FramelessWindow window;
  Ribbon* ribbon = nullptr;
  QTabBar* tabs = nullptr;
};

TEST_F(RibbonTest, PagesAreTabsInOrderAndAClickActivatesOne) {
  ASSERT_EQ(ribbon->pageCount(), 4);
  EXPECT_EQ(tabs->count(), 4);
  EXPECT_EQ(ribbon->page(2)->title(), "编辑");
  EXPECT_EQ(ribbon->page(2)->objectName(), "AdvPage2");
  EXPECT_EQ(tabs->tabText(3), "尺寸");
  // An index past the last page gives nullptr.
  EXPECT_EQ(ribbon->page(4), nullptr);
  EXPECT_EQ(ribbon->activePageIndex(), 0);
  EXPECT_TRUE(ribbon->page(0)->isVisible());

  QSignalSpy clicked(ribbon, &Ribbon::tabClicked);
  QSignalSpy changed(ribbon, &Ribbon::activePageChanged);
  clickTab(2);
  EXPECT_EQ(ribbon->activePageIndex(), 2);
  EXPECT_TRUE(ribbon->page(2)->isVisible());
  EXPECT_FALSE(ribbon->page(0)->isVisible());
  // Clicking the active tab emits tabClicked again but not activePageChanged.
  clickTab(2);  // already active: a click, no change
  ASSERT_EQ(clicked.count(), 2);
  EXPECT_EQ(clicked[1][0].toInt(), 2);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].toInt(), 2);

  // A change made in code emits activePageChanged but no tabClicked.
  ribbon->setActivePageIndex(1);
  EXPECT_EQ(ribbon->activePageIndex(), 1);
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(clicked.count(), 2);
  // An index out of range is ignored and the active page stays 1.
  ribbon->setActivePageIndex(9);
  EXPECT_EQ(ribbon->activePageIndex(), 1);
}

TEST_F(RibbonTest, GroupsKeepTheirCaptionAndControls) {
  RibbonGroup* zoom = ribbon->page(0)->addGroup("缩 放");
  RibbonGroup* browse = ribbon->page(0)->addGroup("导 航");
  auto* zoomIn = new GlowButton("AdvGlowButton10", "zoom-in");
  zoom->add(zoomIn, 0, 0, 3);
  zoom->add(new GlowButton("AdvGlowButton11", "zoom-out"), 0, 1);
  QApplication::processEvents();
  EXPECT_EQ(zoom->caption(), "缩 放");
  EXPECT_EQ(browse->caption(), "导 航");
  EXPECT_EQ(zoomIn->parentWidget(), zoom);
  EXPECT_TRUE(zoomIn->isVisible());
  // Groups are laid out left to right in the order added and fit within the ribbon's height.
  EXPECT_LT(zoom->geometry().right(), browse->geometry().left());
  EXPECT_LE(zoom->geometry().bottom(), ribbon->height());
}

TEST_F(RibbonTest, CaptionBarNamesItsButtonsElidesTheTitleAndClosesTheWindow) {
  CaptionBar* bar = ribbon->captionBar();
  ribbon->setCaption("图像查看器");
  EXPECT_EQ(ribbon->caption(), "图像查看器");
  const auto buttonNamed = [&](const QString& name) -> QToolButton* {
    for (QToolButton* b : bar->findChildren<QToolButton*>())
      if (accessibleName(b) == name) return b;
    return nullptr;
  };
  EXPECT_NE(buttonNamed("最小化"), nullptr);
  EXPECT_NE(buttonNamed("最大化"), nullptr);
  ASSERT_NE(buttonNamed("关闭"), nullptr);

  // Maximising renames the maximise button to "向下还原", and restoring renames it back.
  window.showMaximized();
  QApplication::processEvents();
  EXPECT_NE(buttonNamed("向下还原"), nullptr);
  window.showNormal();
  QApplication::processEvents();
  EXPECT_NE(buttonNamed("最大化"), nullptr);

  const QString longCaption = "图像查看器---" + QString("/very/long/folder").repeated(20) + "/a.png";
  ribbon->setCaption(longCaption);
  // caption() keeps the full text even though the label shows less.
  EXPECT_EQ(ribbon->caption(), longCaption);
  auto* title = bar->findChild<QLabel*>("captionTitle");
  ASSERT_NE(title, nullptr);
  // The label ends in an ellipsis (U+2026) and stays left of the button named "最小化".
  EXPECT_TRUE(title->text().endsWith(QChar(0x2026)));
  EXPECT_LE(title->geometry().right(), buttonNamed("最小化")->geometry().left());

  // The button named "关闭" closes the whole window.
  QTest::mouseClick(buttonNamed("关闭"), Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace vm
