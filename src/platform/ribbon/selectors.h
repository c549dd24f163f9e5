// The ribbon's selectors: colour, pen width, font name and font size. Each is a standard Qt
// control (so it is accessible), with the hint as accessible name and tooltip.
#pragma once

#include <QComboBox>
#include <QFontComboBox>
#include <QToolButton>

#include "image/system_colors.h"

namespace vm {

// A button showing the selected colour under its icon, with a drop-down palette of common
// colours and "更多颜色..." for the colour dialog.
class ColorSelector : public QToolButton {
  Q_OBJECT
 public:
  ColorSelector(const QString& iconName, QWidget* parent = nullptr);
  TColor SelectedColor() const { return fColor; }
  void SetSelectedColor(TColor c);  // no signal

 signals:
  void selectColor(TColor color);  // the user chose a colour

 private:
  void choose(TColor c);
  QString fIconName;
  TColor fColor = 0x0000FF;  // red
};

// A button with a drop-down list of pen widths, each drawn as a line: items 0..6 read
// "3/4 pt", "1 pt", "1 1/2 pt", "2 1/4 pt", "3 pt", "4 1/2 pt", "6 pt".
class PenWidthSelector : public QToolButton {
  Q_OBJECT
 public:
  explicit PenWidthSelector(QWidget* parent = nullptr);
  int SelectedIndex() const { return fIndex; }
  // The width in pixels a pen of the selected item draws with.
  int SelectedPenWidth() const { return penWidthOf(fIndex); }
  // Item index -> pixels: 1, 1, 2, 3, 4, 6, 8 for the items above, 1 for any other index.
  static int penWidthOf(int index);
  void SetSelectedIndex(int index);  // no signal
  static QStringList itemTexts();

 signals:
  void selectPenWidth(int index);  // the user chose an item

 private:
  QList<QToolButton*> fItems;  // the drop-down's entries, one per item text
  int fIndex = 4;
};

// The font-name selector: the installed fonts, each drawn in its own face.
class FontNameSelector : public QFontComboBox {
  Q_OBJECT
 public:
  explicit FontNameSelector(QWidget* parent = nullptr);
};

// The font-size selector: an editable list of the usual point sizes.
class FontSizeSelector : public QComboBox {
  Q_OBJECT
 public:
  explicit FontSizeSelector(QWidget* parent = nullptr);
};

}  // namespace vm
