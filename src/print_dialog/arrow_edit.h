// A text edit with up and down arrows: the arrows step the number typed in it and never go
// below a minimum; any text may be typed (the dialog decides what text that is not a number
// means).
#pragma once

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

namespace vm {

class TArrowEdit : public QWidget {
  Q_OBJECT
 public:
  TArrowEdit(const QString& objectName, double step, double minimum, QWidget* parent = nullptr);

  QString text() const { return fEdit->text(); }
  void setText(const QString& text) { fEdit->setText(text); }
  // The number in the edit, or `fallback` when the text is not a number.
  double value(double fallback) const;
  // Shown in general format with 4 significant digits.
  void setValue(double value);
  void setAccessibleName(const QString& name);
  void stepBy(int steps);

  QLineEdit* edit() const { return fEdit; }
  QToolButton* up() const { return fUp; }
  QToolButton* down() const { return fDown; }

 signals:
  void changed();

 private:
  QLineEdit* fEdit;
  QToolButton *fUp, *fDown;
  double fStep, fMinimum;
};

// The number in a text, or `fallback` when it is not one.
double numberOr(const QString& text, double fallback);
QString generalNumber(double value);

}  // namespace vm
