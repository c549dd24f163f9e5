/*
 * Builds the ribbon widgets. Ribbon stacks a CaptionBar, a tab row and a QStackedWidget of pages.
 * addPage adds a page to the stack and a tab to the bar together, so each tab index equals its
 * page's index, and the tab bar's currentChanged switches the stacked page. A RibbonPage lays its
 * groups out left to right before a closing stretch, and each RibbonGroup places controls on a
 * grid above a smaller, muted caption.
 */
#include "platform/ribbon/ribbon.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "platform/ribbon/ribbon_style.h"

namespace vm {

using namespace ribbon_style;

RibbonGroup::RibbonGroup(const QString& caption, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 2);
  layout->setSpacing(0);
  fGrid = new QGridLayout;
  fGrid->setHorizontalSpacing(2);
  fGrid->setVerticalSpacing(1);
  fGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addLayout(fGrid);
  layout->addStretch(1);
  fCaption = new QLabel(caption, this);
  fCaption->setObjectName("groupCaption");
  fCaption->setAlignment(Qt::AlignCenter);
  QFont small = fCaption->font();
  // A font set in points shrinks by 10 %. A pixel-sized font, whose point size reads as -1, gets
  // 90 % of its pixel size but at least 9: 12 px gives 10 px, and 9 px stays 9.
  if (small.pointSizeF() > 0)
    small.setPointSizeF(small.pointSizeF() * 0.9);
  else
    small.setPixelSize(std::max(9, small.pixelSize() * 9 / 10));
  fCaption->setFont(small);
  fCaption->setStyleSheet(QString("color: %1;").arg(kMutedText.name()));
  layout->addWidget(fCaption);
  setAccessibleName(caption);
}

QString RibbonGroup::caption() const { return fCaption->text(); }

void RibbonGroup::add(QWidget* w, int row, int column, int rowSpan, int columnSpan) {
  // Controls spanning several rows are pinned to the top of their cells; single-row controls use
  // the grid's default alignment.
  fGrid->addWidget(w, row, column, rowSpan, columnSpan, rowSpan > 1 ? Qt::AlignTop : Qt::Alignment());
}

RibbonPage::RibbonPage(const QString& title, QWidget* parent) : QWidget(parent), fTitle(title) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 0, 4, 0);
  layout->setSpacing(2);
  // The page starts with only a stretch, which keeps the groups packed to the left; addGroup
  // inserts new groups before it.
  layout->addStretch(1);
  setAccessibleName(title);
}

RibbonGroup* RibbonPage::addGroup(const QString& caption) {
  auto* layout = static_cast<QHBoxLayout*>(this->layout());
  // count() - 1 is the stretch's index, so each new item goes just before it, after every earlier
  // group.
  const int end = layout->count() - 1;  // before the closing stretch
  int at = end;
  // Each group after the first gets a vertical divider inserted before it, and at is advanced so
  // the group lands after that divider.
  if (!findChildren<RibbonGroup*>(Qt::FindDirectChildrenOnly).isEmpty()) {
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(1);
    line->setStyleSheet(QString("color: %1; margin: 8px 0 8px 0;").arg(kDivider.name()));
    layout->insertWidget(at++, line);
  }
  auto* group = new RibbonGroup(caption, this);
  layout->insertWidget(at, group);
  return group;
}

Ribbon::Ribbon(QWidget* parent) : QWidget(parent) {
  setObjectName("ribbon");
  setFixedHeight(kRibbonHeight);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QString("vm--Ribbon { background: %1; }"
                        "QStackedWidget#ribbonPages { background: %2; border-top: 1px solid %3;"
                        "  border-bottom: 1px solid %3; }"
                        "QTabBar { background: transparent; }"
                        "QTabBar::tab { background: transparent; color: %4; border: none;"
                        "  padding: 3px 14px 3px 14px; margin: 0 2px 0 2px;"
                        "  border-bottom: 2px solid transparent; }"
                        "QTabBar::tab:hover { color: %5; }"
                        "QTabBar::tab:selected { color: %5; border-bottom: 2px solid %5; }")
                    .arg(kChromeBackground.name(), kPageBackground.name(), kDivider.name(), kText.name(),
                         kAccent.name()));

  fCaptionBar = new CaptionBar(this);
  fTabs = new QTabBar(this);
  fTabs->setObjectName("ribbonTabs");
  fTabs->setAccessibleName("ribbonTabs");
  fTabs->setDrawBase(false);
  fTabs->setExpanding(false);
  fTabs->setFixedHeight(kTabRowHeight);
  fPages = new QStackedWidget(this);
  fPages->setObjectName("ribbonPages");

  auto* tabRow = new QHBoxLayout;
  tabRow->setContentsMargins(6, 0, 6, 0);
  tabRow->addWidget(fTabs);
  tabRow->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(fCaptionBar);
  layout->addLayout(tabRow);
  layout->addWidget(fPages, 1);

  // tabBarClicked fires on every click, including on the current tab; a negative index, from a
  // click off any tab, is dropped.
  connect(fTabs, &QTabBar::tabBarClicked, this, [this](int index) {
    if (index >= 0) emit tabClicked(index);
  });
  // currentChanged drives the page switch, so setActivePageIndex and tab clicks both show the
  // matching page.
  connect(fTabs, &QTabBar::currentChanged, this, [this](int index) {
    fPages->setCurrentIndex(index);
    emit activePageChanged(index);
  });
}

void Ribbon::setCaption(const QString& text) { fCaptionBar->setCaption(text); }

QString Ribbon::caption() const { return fCaptionBar->caption(); }

RibbonPage* Ribbon::addPage(const QString& objectName, const QString& title) {
  // The page joins the stack before its tab is added, so when adding the first tab makes it
  // current, page 0 already exists for the switch.
  auto* page = new RibbonPage(title, fPages);
  page->setObjectName(objectName);
  fPages->addWidget(page);
  fTabs->addTab(title);
  return page;
}

int Ribbon::pageCount() const { return fPages->count(); }

// Returns null for an index outside the stack, since widget() gives null there.
RibbonPage* Ribbon::page(int index) const { return qobject_cast<RibbonPage*>(fPages->widget(index)); }

int Ribbon::activePageIndex() const { return fTabs->currentIndex(); }

void Ribbon::setActivePageIndex(int index) {
  // An out-of-range index is ignored rather than passed to the tab bar.
  if (index >= 0 && index < pageCount()) fTabs->setCurrentIndex(index);
}

}  // namespace vm
