// The status bar with fixed-width text panels, and the thin progress bar under the ribbon.
#pragma once

#include <QProgressBar>
#include <QWidget>

class QLabel;

namespace vm {

class PanelStatusBar : public QWidget {
  Q_OBJECT
 public:
  explicit PanelStatusBar(QWidget* parent = nullptr);
  // Appends a panel of the given width (the last one takes what is left) and returns its index.
  int addPanel(int width, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
  int panelCount() const;
  // A panel's text is also its accessible name, so screen readers and tests read it.
  void setPanelText(int index, const QString& text);
  QString panelText(int index) const;
  QLabel* panel(int index) const;  // null for an index out of range

 private:
  QList<QLabel*> fPanels;
};

// A progress bar two pixels high with no text.
class ThinProgressBar : public QProgressBar {
  Q_OBJECT
 public:
  explicit ThinProgressBar(QWidget* parent = nullptr);
};

}  // namespace vm
