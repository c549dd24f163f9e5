/*
 * Each arrow calls stepBy, which reads the number (the minimum when the text is not one), adds the
 * step and keeps the result at or above the minimum. It writes the value back through setValue,
 * and the resulting text change emits changed, as typing does.
 */
#include "print_dialog/arrow_edit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vm {

double numberOr(const QString& text, double fallback) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  // Text that converts to infinity or NaN counts as not a number.
  return ok && std::isfinite(v) ? v : fallback;
}

// Example: 0.254 shows as 0.254, and 12345.6 as 1.235e+04.
QString generalNumber(double value) { return QString::number(value, 'g', 4); }

TArrowEdit::TArrowEdit(const QString& objectName, double step, double minimum, QWidget* parent)
    : QWidget(parent), fEdit(new QLineEdit(this)), fUp(new QToolButton(this)), fDown(new QToolButton(this)),
      fStep(step), fMinimum(minimum) {
  setObjectName(objectName);
  fEdit->setObjectName(objectName + "Text");
  fUp->setArrowType(Qt::UpArrow);
  fDown->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {fUp, fDown}) b->setFixedSize(16, 11);
  auto* arrows = new QVBoxLayout;
  arrows->setSpacing(0);
  arrows->addWidget(fUp);
  arrows->addWidget(fDown);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  row->addWidget(fEdit, 1);
  row->addLayout(arrows);
  connect(fEdit, &QLineEdit::textChanged, this, &TArrowEdit::changed);
  connect(fUp, &QToolButton::clicked, this, [this] { stepBy(1); });
  connect(fDown, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

double TArrowEdit::value(double fallback) const { return numberOr(text(), fallback); }

void TArrowEdit::setValue(double value) { setText(generalNumber(value)); }

void TArrowEdit::setAccessibleName(const QString& name) {
  QWidget::setAccessibleName(name);
  fEdit->setAccessibleName(name);
  fUp->setAccessibleName(name + " +");
  fDown->setAccessibleName(name + " -");
}

// Example: with step 0.01 and minimum 0, text 0.005 stepped down gives max(-0.005, 0) = 0. Text
// that is not a number starts from the minimum.
void TArrowEdit::stepBy(int steps) { setValue(std::max(value(fMinimum) + steps * fStep, fMinimum)); }

}  // namespace vm
