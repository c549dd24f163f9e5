/*
 * Builds the ribbon's four selectors from stock Qt widgets. The colour and pen-width selectors are
 * tool buttons whose instant drop-down QMenu holds one widget full of buttons, hosted by a
 * QWidgetAction. A click in that widget closes the menu, stores the choice through the public
 * setter and only then emits the selector's signal; calling the setter alone never emits. Their
 * button icons are painted here at several sizes and at both 1x and 2x pixel ratios, in the same
 * style colours as the rest of the ribbon.
 */
#include "platform/ribbon/selectors.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QIntValidator>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <cmath>
#include <iterator>

#include "platform/qt_color.h"
#include "platform/ribbon/icons.h"
#include "platform/ribbon/ribbon_style.h"

namespace vm {

using namespace ribbon_style;

namespace {

// The palette of the colour drop-down, row by row: greys, full colours, then light, medium and
// dark shades of them.
constexpr int kPaletteColumns = 8;
constexpr QRgb kPalette[] = {
    0x000000, 0x434343, 0x666666, 0x999999, 0xb7b7b7, 0xcccccc, 0xefefef, 0xffffff,
    0xc00000, 0xff0000, 0xff9900, 0xffff00, 0x00ff00, 0x00ffff, 0x0000ff, 0x9900ff,
    0xf4cccc, 0xfce5cd, 0xfff2cc, 0xd9ead3, 0xd0e0e3, 0xcfe2f3, 0xd9d2e9, 0xead1dc,
    0xe06666, 0xf6b26b, 0xffd966, 0x93c47d, 0x76a5af, 0x6fa8dc, 0x8e7cc3, 0xc27ba0,
    0x990000, 0xb45f06, 0xbf9000, 0x38761d, 0x134f5c, 0x0b5394, 0x351c75, 0x741b47,
};

// Item index to width in points, in itemTexts order; the constructor indexes this table by each
// item text's position, so the two lists need the same length, seven each.
constexpr double kPenWidthPoints[] = {0.75, 1, 1.5, 2.25, 3, 4.5, 6};
// These pixel widths equal penWidthSample's rounding at ratio 1: 0.75 pt × 4/3 gives 1, 1 pt gives
// 1.33 and so 1, and 4.5 pt gives 6.
constexpr int kPenWidthPixels[] = {1, 1, 2, 3, 4, 6, 8};
static_assert(std::size(kPenWidthPixels) == std::size(kPenWidthPoints));

// The shared look of the colour and pen-width buttons: InstantPopup opens the menu on any press of
// the button, and the pressed state borrows the checked border colour.
void styleAsRibbonSelector(QToolButton* button) {
  button->setAutoRaise(true);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setStyleSheet(QString("QToolButton { border: 1px solid transparent; border-radius: 4px;"
                                "  padding: 1px 12px 1px 2px; }"
                                "QToolButton:hover { background: %1; border-color: %2; }"
                                "QToolButton:pressed { background: %3; border-color: %4; }")
                            .arg(kHover.name(), kHoverBorder.name(), kPressed.name(), kCheckedBorder.name()));
}

// A widget shown as an entry of a drop-down menu.
void addMenuWidget(QMenu* menu, QWidget* widget) {
  // The menu owns the action and the action takes over the widget, so both are destroyed with the
  // menu.
  auto* action = new QWidgetAction(menu);
  action->setDefaultWidget(widget);
  menu->addAction(action);
}

// The icon with a bar of the colour along its bottom (the icons leave that band free).
QIcon withColorBar(const QIcon& icon, const QColor& color) {
  QIcon result;
  // Pixmaps for four icon sizes at 1x and 2x, so QIcon can pick a sharp one for any icon size and
  // screen.
  for (const int side : {16, 20, 24, 32}) {
    for (const qreal ratio : {1.0, 2.0}) {
      QPixmap pixmap(QSize(side, side) * ratio);
      pixmap.setDevicePixelRatio(ratio);
      pixmap.fill(Qt::transparent);
      QPainter painter(&pixmap);
      painter.setRenderHint(QPainter::Antialiasing);
      icon.paint(&painter, QRect(0, 0, side, side));
      // The bar is laid out on a 24-unit grid scaled to the side: at 24 it spans x 3 to 21 and y
      // 19 to 23; at 16 its height would be 2.67, so the floor of 3 keeps it visible.
      const QRectF bar(side * 3 / 24.0, side * 19 / 24.0, side * 18 / 24.0, std::max(3.0, side * 4 / 24.0));
      // A very light colour such as white would vanish on the light ribbon, so it gets a thin
      // divider-coloured outline; the 0.5 inset keeps that 1px pen inside the bar.
      painter.setPen(color.lightness() > 225 ? QPen(kDivider, 1) : Qt::NoPen);
      painter.setBrush(color);
      painter.drawRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), 1, 1);
      painter.end();
      result.addPixmap(pixmap);
    }
  }
  return result;
}

QToolButton* colorSwatch(const QColor& color, QWidget* parent) {
  auto* swatch = new QToolButton(parent);
  // The upper-case #RRGGBB text serves as the name for screen readers, as the tooltip and as the
  // stylesheet background.
  const QString hex = color.name(QColor::HexRgb).toUpper();
  swatch->setAccessibleName(hex);
  swatch->setToolTip(hex);
  swatch->setFixedSize(18, 18);
  // Tab focus lets the keyboard walk the palette, and the focus border then matches the hover
  // border.
  swatch->setFocusPolicy(Qt::TabFocus);
  swatch->setStyleSheet(QString("QToolButton { background: %1; border: 1px solid %2; border-radius: 2px; }"
                                "QToolButton:hover, QToolButton:focus { border: 2px solid %3; }")
                            .arg(hex, QColor(0xb9, 0xbe, 0xc6).name(), kAccent.name()));
  return swatch;
}

// A line of the width drawn in whole device pixels: 3/4 pt and 1 pt give 1 pixel, 6 pt gives 8.
QPixmap penWidthSample(double points, qreal ratio) {
  const QSize size(56, 14);
  QPixmap pixmap(size * ratio);
  // Drawn at ratio 1 so the rectangle below is placed in whole device pixels; the real ratio is
  // set afterwards so the pixmap still shows at 56x14 logical pixels.
  pixmap.setDevicePixelRatio(1);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  // Points become pixels at 96 dpi, times the pixel ratio: 2.25 pt at ratio 2 gives 3 × 2 = 6
  // device pixels, and the floor of 1 keeps every line visible.
  const int thickness = std::max(1, int(std::lround(points * 4.0 / 3.0 * ratio)));  // 96 dpi
  const int margin = int(2 * ratio);
  // The line is centred vertically: at ratio 1, a 3-pixel line starts at row (14 - 3) / 2 = 5.
  painter.fillRect(QRect(margin, (pixmap.height() - thickness) / 2, pixmap.width() - 2 * margin, thickness), kText);
  painter.end();
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

}  // namespace

ColorSelector::ColorSelector(const QString& iconName, QWidget* parent) : QToolButton(parent), fIconName(iconName) {
  styleAsRibbonSelector(this);
  setIconSize(QSize(20, 20));
  auto* menu = new QMenu(this);
  auto* palette = new QWidget(menu);
  auto* grid = new QGridLayout(palette);
  grid->setContentsMargins(8, 8, 8, 4);
  grid->setSpacing(3);
  int i = 0;
  for (const QRgb rgb : kPalette) {
    const QColor color(rgb);
    auto* swatch = colorSwatch(color, palette);
    connect(swatch, &QToolButton::clicked, this, [this, menu, color] {
      menu->close();
      choose(tColorOf(color));
    });
    // The flat palette wraps into rows of kPaletteColumns: entry 9 goes to row 1, column 1.
    grid->addWidget(swatch, i / kPaletteColumns, i % kPaletteColumns);
    ++i;
  }
  addMenuWidget(menu, palette);
  menu->addSeparator();
  // Opens the standard dialog on the current colour; a cancelled dialog returns an invalid colour,
  // which leaves the selection as it was and emits nothing.
  menu->addAction(QStringLiteral("更多颜色..."), this, [this] {
    const QColor color = QColorDialog::getColor(qColorOf(fColor), window());
    if (color.isValid()) choose(tColorOf(color));
  });
  setMenu(menu);
  // Paints the first icon from the default fColor; fIconName is set in the initializer list, so it
  // is ready here.
  SetSelectedColor(fColor);
}

void ColorSelector::SetSelectedColor(TColor c) {
  fColor = c;
  setIcon(withColorBar(programIcon(fIconName), qColorOf(c)));
}

// The icon and fColor change before the signal, so a slot that reads SelectedColor sees the new
// choice.
void ColorSelector::choose(TColor c) {
  SetSelectedColor(c);
  emit selectColor(c);
}

PenWidthSelector::PenWidthSelector(QWidget* parent) : QToolButton(parent) {
  styleAsRibbonSelector(this);
  setIcon(programIcon("pen-width"));
  setIconSize(QSize(20, 20));
  auto* menu = new QMenu(this);
  auto* list = new QWidget(menu);
  auto* layout = new QVBoxLayout(list);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(1);
  const QStringList texts = itemTexts();
  for (int index = 0; index < texts.size(); ++index) {
    auto* item = new QToolButton(list);
    item->setText(texts[index]);
    item->setAccessibleName(texts[index]);
    QIcon sample;
    // Each sample icon gets a 1x and a 2x pixmap of the same line.
    sample.addPixmap(penWidthSample(kPenWidthPoints[index], 1));
    sample.addPixmap(penWidthSample(kPenWidthPoints[index], 2));
    item->setIcon(sample);
    item->setIconSize(QSize(56, 14));
    item->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Items are checkable so the current one shows in the checked style; SetSelectedIndex keeps
    // exactly one of them checked.
    item->setCheckable(true);
    item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    item->setStyleSheet(QString("QToolButton { border: 1px solid transparent; border-radius: 3px;"
                                "  padding: 3px 8px 3px 4px; text-align: left; color: %1; }"
                                "QToolButton:hover { background: %2; border-color: %3; }"
                                "QToolButton:checked { background: %4; border-color: %5; }")
                            .arg(kText.name(), kHover.name(), kHoverBorder.name(), kChecked.name(),
                                 kCheckedBorder.name()));
    connect(item, &QToolButton::clicked, this, [this, menu, index] {
      menu->close();
      SetSelectedIndex(index);
      emit selectPenWidth(index);
    });
    layout->addWidget(item);
    fItems.append(item);
  }
  addMenuWidget(menu, list);
  setMenu(menu);
  // Checks the default item, index 4 ("3 pt"), once all items exist; before that, the range check
  // would reject it.
  SetSelectedIndex(fIndex);
}

void PenWidthSelector::SetSelectedIndex(int index) {
  // An out-of-range index is ignored, keeping the previous selection and its check mark.
  if (index < 0 || index >= fItems.size()) return;
  fIndex = index;
  for (int i = 0; i < fItems.size(); ++i) fItems[i]->setChecked(i == index);
}

int PenWidthSelector::penWidthOf(int index) {
  // Any index outside the table, such as -1, falls back to 1 pixel.
  return index >= 0 && index < int(std::size(kPenWidthPixels)) ? kPenWidthPixels[index] : 1;
}

QStringList PenWidthSelector::itemTexts() {
  return {"3/4 pt", "1 pt", "1 1/2 pt", "2 1/4 pt", "3 pt", "4 1/2 pt", "6 pt"};
}

FontNameSelector::FontNameSelector(QWidget* parent) : QFontComboBox(parent) {
  setMinimumWidth(140);
}

FontSizeSelector::FontSizeSelector(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  for (const int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    addItem(QString::number(size));
  // Typed text must be a whole number from 1 to 1638, and NoInsert keeps a typed size out of the
  // drop-down list.
  setValidator(new QIntValidator(1, 1638, this));
  setInsertPolicy(QComboBox::NoInsert);
  setMinimumWidth(56);
}

}  // namespace vm
