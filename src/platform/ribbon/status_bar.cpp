/*
 * Lays out the status bar as a row of QLabel panels divided by sunken separators, where only the
 * newest panel stretches over the free width. It also styles the thin accent-coloured progress
 * bar. Panels are reached by the index addPanel returned; an out-of-range index reads as empty
 * text and writes nothing.
 */
#include "platform/ribbon/status_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

#include "platform/ribbon/ribbon_style.h"

namespace vm {

using namespace ribbon_style;

namespace {

constexpr int kStatusBarHeight = 22;

}  // namespace

PanelStatusBar::PanelStatusBar(QWidget* parent) : QWidget(parent) {
  setObjectName("statusBar");
  setFixedHeight(kStatusBarHeight);
  // A plain QWidget subclass paints its stylesheet background only with this attribute; the
  // selector writes the namespace with "--" in place of "::".
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QString("vm--PanelStatusBar { background: %1; border-top: 1px solid %2; }"
                        "QLabel { color: %3; padding: 0 6px 0 6px; }")
                    .arg(kChromeBackground.name(), kDivider.name(), kText.name()));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 1, 2, 0);
  layout->setSpacing(0);
}

int PanelStatusBar::addPanel(int width, Qt::Alignment alignment) {
  // The constructor installed a QHBoxLayout, so this cast holds.
  auto* layout = static_cast<QHBoxLayout*>(this->layout());
  if (!fPanels.isEmpty()) {
    // The former last panel gets its own width back; a separator follows it.
    QLabel* previous = fPanels.last();
    // The previous panel is frozen at its minimum width: after addPanel(120) and addPanel(80), the
    // first stays 120 wide and the second takes the rest.
    previous->setFixedWidth(previous->minimumWidth());
    layout->setStretchFactor(previous, 0);
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setFixedWidth(2);
    layout->addWidget(separator);
  }
  auto* label = new QLabel(this);
  label->setAlignment(alignment);
  label->setMinimumWidth(width);
  // Plain text, so a file name with markup characters is shown exactly as typed.
  label->setTextFormat(Qt::PlainText);
  layout->addWidget(label, 1);
  fPanels.append(label);
  return int(fPanels.size()) - 1;
}

int PanelStatusBar::panelCount() const { return int(fPanels.size()); }

void PanelStatusBar::setPanelText(int index, const QString& text) {
  if (QLabel* label = panel(index)) {
    label->setText(text);
    label->setAccessibleName(text);
  }
}

QString PanelStatusBar::panelText(int index) const {
  const QLabel* label = panel(index);
  return label ? label->text() : QString();
}

QLabel* PanelStatusBar::panel(int index) const {
  return index >= 0 && index < fPanels.size() ? fPanels[index] : nullptr;
}

ThinProgressBar::ThinProgressBar(QWidget* parent) : QProgressBar(parent) {
  setFixedHeight(2);
  setTextVisible(false);
  setRange(0, 100);
  setValue(0);
  setStyleSheet(QString("QProgressBar { border: none; background: %1; }"
                        "QProgressBar::chunk { background: %2; }")
                    .arg(kDivider.name(), kAccent.name()));
}

}  // namespace vm
