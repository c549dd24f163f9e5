/*
 * Paints the ribbon's buttons itself in place of the style's button panels. GlowButton draws a
 * rounded glow chosen from its style-option state, then a focus ring when focus came from the
 * keyboard, then lets the style draw only the label. BadgeGlowButton paints a pill-shaped badge
 * over that, and ShapeButton draws a circle in the same glow colours with a centred icon. Each
 * GlowButton calls the accessibility installer on construction. Its hint serves as both tooltip
 * and accessible name, and the tooltip is suppressed unless showOnHover was set.
 */
#include "platform/ribbon/ribbon_buttons.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>

#include "platform/ribbon/glow_button_accessible.h"
#include "platform/ribbon/icons.h"
#include "platform/ribbon/ribbon_style.h"

namespace vm {

using namespace ribbon_style;

namespace {

struct GlowColors {
  QColor fill;
  QColor border;
};

// The glow behind a button in its state; no fill when it is at rest.
std::optional<GlowColors> glowFor(const QStyleOptionToolButton& opt) {
  // A disabled button shows a muted glow only while checked, never hover or press colours.
  if (!(opt.state & QStyle::State_Enabled)) {
    if (opt.state & QStyle::State_On) return GlowColors{kChromeBackground, kDivider};
    return std::nullopt;
  }
  const bool hover = opt.state & QStyle::State_MouseOver;
  // The order of checks matters: pressed wins over checked, and checked over plain hover, so a
  // checked button under the pointer takes the pressed fill.
  if (opt.state & QStyle::State_Sunken) return GlowColors{kPressed, kCheckedBorder};
  if (opt.state & QStyle::State_On) return GlowColors{hover ? kPressed : kChecked, kCheckedBorder};
  if (hover) return GlowColors{kHover, kHoverBorder};
  return std::nullopt;
}

}  // namespace

GlowButton::GlowButton(QWidget* parent) : QToolButton(parent) {
  // Every construction calls this, but the factory is registered only on the first call.
  installGlowButtonAccessibility();
  setAutoRaise(true);
  // WA_Hover repaints the button as the pointer enters and leaves, so the glow follows the
  // pointer.
  setAttribute(Qt::WA_Hover);
  setButtonLayout(Layout::IconOnly);
}

GlowButton::GlowButton(const QString& objectName, const QString& iconName, QWidget* parent)
    : GlowButton(parent) {
  setObjectName(objectName);
  setIconName(iconName);
}

void GlowButton::setIconName(const QString& iconName) { setIcon(programIcon(iconName)); }

void GlowButton::setCaption(const QString& caption) {
  setText(caption);
  syncAccessibleName();
}

QString GlowButton::caption() const { return text(); }

void GlowButton::setButtonLayout(Layout layout) {
  fLayout = layout;
  switch (layout) {
    case Layout::Large:
      setIconSize(QSize(32, 32));
      setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      setMinimumWidth(48);
      break;
    case Layout::Small:
      setIconSize(QSize(16, 16));
      setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      setMinimumWidth(0);
      break;
    case Layout::IconOnly:
      setIconSize(QSize(24, 24));
      setToolButtonStyle(Qt::ToolButtonIconOnly);
      setMinimumWidth(0);
      break;
  }
}

void GlowButton::setHint(const QString& hint, bool showOnHover) {
  fHint = hint;
  fShowHint = showOnHover;
  setToolTip(hint);
  syncAccessibleName();
}

// The hint takes precedence over the caption as the accessible name; a button without a hint is
// named by its text.
void GlowButton::syncAccessibleName() { setAccessibleName(fHint.isEmpty() ? text() : fHint); }

bool GlowButton::event(QEvent* event) {
  // With showOnHover off, tooltip events are swallowed so the stored tooltip never pops up;
  // returning true keeps QToolButton from handling them.
  if (event->type() == QEvent::ToolTip && !fShowHint) {
    event->ignore();
    return true;
  }
  return QToolButton::event(event);
}

void GlowButton::paintEvent(QPaintEvent*) {
  QStyleOptionToolButton opt;
  initStyleOption(&opt);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (const auto glow = glowFor(opt)) {
    painter.setPen(QPen(glow->border, 1));
    painter.setBrush(glow->fill);
    // Half-pixel insets put the 1 px antialiased border on pixel centres inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kGlowRadius, kGlowRadius);
  }
  // The accent ring appears only when focus came from the keyboard, and it is drawn one pixel
  // inside the glow.
  if (opt.state & QStyle::State_HasFocus && opt.state & QStyle::State_KeyboardFocusChange) {
    painter.setPen(QPen(kAccent, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), kGlowRadius, kGlowRadius);
  }
  // The label alone: the glow above replaces the style's button panel.
  opt.state &= ~(QStyle::State_Sunken | QStyle::State_On);
  // The label's colour goes through the palette passed to the style, muted when the button is
  // disabled.
  opt.palette.setColor(QPalette::ButtonText, isEnabled() ? kText : kMutedText);
  style()->drawControl(QStyle::CE_ToolButtonLabel, &opt, &painter, this);
}

void BadgeGlowButton::setBadge(const QString& text) {
  fBadge = text;
  update();
}

void BadgeGlowButton::paintEvent(QPaintEvent* event) {
  GlowButton::paintEvent(event);
  // An empty badge leaves the button painted as a plain glow button.
  if (fBadge.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = this->font();
  font.setPixelSize(9);
  font.setBold(true);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const int h = 13;
  // The badge is 13 px high and at least as wide, growing with its text plus 8 px: text 20 px wide
  // gives a badge 28 px wide, placed 1 px in from the top-right corner.
  const int w = std::max(h, metrics.horizontalAdvance(fBadge) + 8);
  const QRectF badge(width() - w - 1, 1, w, h);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kAccent);
  // A corner radius of half the height gives the badge fully rounded ends.
  painter.drawRoundedRect(badge, h / 2.0, h / 2.0);
  painter.setPen(Qt::white);
  painter.drawText(badge, Qt::AlignCenter, fBadge);
}

void ShapeButton::paintEvent(QPaintEvent*) {
  QStyleOptionToolButton opt;
  initStyleOption(&opt);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The circle's side is the smaller dimension less one, centred, so the 1 px border fits: a 40x36
  // button gets side 35 at x 2.5, y 0.5.
  const qreal side = std::min(width(), height()) - 1.0;
  const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
  const auto glow = glowFor(opt);
  // At rest, with no glow, the circle is white with a divider-coloured border.
  painter.setPen(QPen(glow ? glow->border : kDivider, 1));
  painter.setBrush(glow ? glow->fill : QColor(Qt::white));
  painter.drawEllipse(circle);
  const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  // The icon takes 55 % of the circle's side: side 35 gives 19 px.
  const int iconSide = int(side * 0.55);
  const QRect target((width() - iconSide) / 2, (height() - iconSide) / 2, iconSide, iconSide);
  icon().paint(&painter, target, Qt::AlignCenter, mode);
}

QSize ShapeButton::sizeHint() const { return QSize(kDiameter, kDiameter); }

// The minimum equals the hint, so layouts never shrink the button below kDiameter.
QSize ShapeButton::minimumSizeHint() const { return sizeHint(); }

}  // namespace vm
