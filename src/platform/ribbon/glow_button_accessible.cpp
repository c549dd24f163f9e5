/*
 * Supplies an accessibility interface for GlowButton through a factory registered with
 * QAccessible. The interface reports the button's checkable, checked and pressed states and its
 * name, and maps the press and toggle actions to a click.
 */
#include "platform/ribbon/glow_button_accessible.h"

#include <QAccessibleWidget>

#include "platform/ribbon/ribbon_buttons.h"

namespace vm {
namespace {

class GlowButtonAccessible : public QAccessibleWidget {
 public:
  explicit GlowButtonAccessible(GlowButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = button()->isCheckable();
    s.checked = button()->isChecked();
    s.pressed = button()->isDown();
    return s;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString name = button()->accessibleName();
      // An empty accessible name falls back to the button's text.
      return name.isEmpty() ? button()->text() : name;
    }
    return QAccessibleWidget::text(t);
  }

  QStringList actionNames() const override {
    return QStringList{button()->isCheckable() ? toggleAction() : pressAction()} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (action == pressAction() || action == toggleAction()) {
      // A disabled button ignores the action, but the action still counts as handled and does not
      // reach the base class.
      if (button()->isEnabled()) button()->click();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  GlowButton* button() const { return static_cast<GlowButton*>(widget()); }
};

QAccessibleInterface* glowButtonFactory(const QString&, QObject* object) {
  if (auto* button = qobject_cast<GlowButton*>(object)) return new GlowButtonAccessible(button);
  return nullptr;
}

}  // namespace

void installGlowButtonAccessibility() {
  // The function-local static performs the registration once, however many buttons call this.
  static const bool installed = [] {
    QAccessible::installFactory(glowButtonFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace vm
