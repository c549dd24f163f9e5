// The ribbon: a caption bar (title, quick-access area, minimise, maximise and close) over a
// row of page tabs, and under them the active page, whose groups lay their controls out in
// columns with the group's caption under them.
#pragma once

#include <QString>
#include <QWidget>

class QGridLayout;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace vm {

class FramelessWindow;

// The caption bar: the title in the middle, the window buttons at the right. Dragging it
// moves the window, a double-click maximises or restores it.
class CaptionBar : public QWidget {
  Q_OBJECT
 public:
  explicit CaptionBar(QWidget* parent = nullptr);
  void setCaption(const QString& text);
  QString caption() const;
  // The area left of the title where quick-access buttons go (no customise option).
  QWidget* quickAccessBar() const { return fQuickAccess; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void syncMaximizeButton();
  void layoutTitle();
  QString fCaptionText;
  QWidget* fQuickAccess;
  QLabel* fTitle;
  QToolButton* fMinimize;
  QToolButton* fMaximize;
  QToolButton* fClose;
};

// A group of a page: controls placed on a grid of up to three rows, the caption under them.
class RibbonGroup : public QWidget {
  Q_OBJECT
 public:
  RibbonGroup(const QString& caption, QWidget* parent = nullptr);
  QString caption() const;
  // Places w at (row, column) spanning rowSpan rows (3 = the group's full height).
  void add(QWidget* w, int row, int column, int rowSpan = 1, int columnSpan = 1);

 private:
  QGridLayout* fGrid;
  QLabel* fCaption;
};

// A page of the ribbon: its groups from left to right, separated by thin lines.
class RibbonPage : public QWidget {
  Q_OBJECT
 public:
  RibbonPage(const QString& title, QWidget* parent = nullptr);
  QString title() const { return fTitle; }
  RibbonGroup* addGroup(const QString& caption);

 private:
  QString fTitle;
};

// The ribbon itself.
class Ribbon : public QWidget {
  Q_OBJECT
 public:
  explicit Ribbon(QWidget* parent = nullptr);

  CaptionBar* captionBar() const { return fCaptionBar; }
  void setCaption(const QString& text);
  QString caption() const;

  // Adds a page whose object name is objectName and whose tab reads title.
  RibbonPage* addPage(const QString& objectName, const QString& title);
  int pageCount() const;
  RibbonPage* page(int index) const;
  int activePageIndex() const;
  void setActivePageIndex(int index);

 signals:
  // A tab was clicked (also when it was already active).
  void tabClicked(int index);
  void activePageChanged(int index);

 private:
  CaptionBar* fCaptionBar;
  QTabBar* fTabs;
  QStackedWidget* fPages;
};

}  // namespace vm
