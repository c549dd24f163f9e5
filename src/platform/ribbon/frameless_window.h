// A top-level window without the system's border: the program draws its own caption bar, so
// the window offers what the border would have: resizing from its edges and corners (a few
// pixels wide), moving, and maximising or restoring.
#pragma once

#include <QWidget>

namespace vm {

class FramelessWindow : public QWidget {
  Q_OBJECT
 public:
  explicit FramelessWindow(QWidget* parent = nullptr);

  // Moves the window with the pointer from a press at globalPos (the caption bar calls this);
  // the window manager's own move where it offers one.
  void startMove(const QPoint& globalPos);
  void toggleMaximized();

  // Width of the band along the edges that resizes the window.
  static constexpr int kResizeBorder = 5;

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Qt::Edges edgesAt(const QPoint& pos) const;
  // Each returns whether the event was used for a move or resize.
  bool pressAt(QMouseEvent* event);
  bool moveTo(QMouseEvent* event);
  bool release();
  void showEdgeCursor(const QPoint& pos);
  bool fEdgeCursorShown = false;
  // A move or resize done here when the window manager offers none (no window manager).
  Qt::Edges fDragEdges;
  bool fDragMove = false;
  QPoint fDragStart;
  QRect fDragGeometry;
};

}  // namespace vm
