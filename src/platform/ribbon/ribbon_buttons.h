// The ribbon's buttons. A hint is the control's tooltip text; it is always its accessible name
// (a caption, when the button has one, is its text), but it shows on hover only where the
// window asks for that.
#pragma once

#include <QToolButton>

namespace vm {

// A flat button that lights up under the pointer: an icon (from the program's icon set, by
// name), an optional caption beside or under it, and a hint. Checkable buttons stay lit while
// down.
class GlowButton : public QToolButton {
  Q_OBJECT
 public:
  enum class Layout { IconOnly, Large, Small };  // Large: caption under a 32 px icon; Small: beside a 16 px one

  explicit GlowButton(QWidget* parent = nullptr);
  GlowButton(const QString& objectName, const QString& iconName, QWidget* parent = nullptr);

  void setIconName(const QString& iconName);
  void setCaption(const QString& caption);
  QString caption() const;
  void setButtonLayout(Layout layout);
  // The hint; showOnHover false keeps it stored (and accessible) without a tooltip.
  void setHint(const QString& hint, bool showOnHover);
  QString hint() const { return fHint; }
  bool showsHint() const { return fShowHint; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void syncAccessibleName();
  QString fHint;
  bool fShowHint = false;
  Layout fLayout = Layout::IconOnly;
};

// A glow button that can carry a small badge text in its corner (empty: no badge).
class BadgeGlowButton : public GlowButton {
  Q_OBJECT
 public:
  using GlowButton::GlowButton;
  void setBadge(const QString& text);
  QString badge() const { return fBadge; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString fBadge;
};

// A round button with an icon (the page navigator's previous and next).
class ShapeButton : public GlowButton {
  Q_OBJECT
 public:
  using GlowButton::GlowButton;
  QSize sizeHint() const override;  // a circle of kDiameter
  QSize minimumSizeHint() const override;
  static constexpr int kDiameter = 36;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace vm
