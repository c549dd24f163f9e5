// An image view of the format parameters dialog: the image fitted at first, the wheel zooms
// about the pointer and dragging scrolls. The result view follows the source view.
#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

namespace vm {

class TPreviewImageView : public QWidget {
  Q_OBJECT

 public:
  explicit TPreviewImageView(const QString& name, QWidget* parent = nullptr);

  const QImage& image() const { return fImage; }
  void setImage(const QImage& image);
  // Zoom and scroll so that the whole image fills the view (small images are enlarged).
  void fit();
  double zoom() const { return fZoom; }
  // The view point where the image's top left is drawn.
  QPointF origin() const { return fOrigin; }
  void setView(double zoom, QPointF origin);

 signals:
  // The user zoomed or scrolled.
  void viewChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QImage fImage;
  double fZoom = 1.0;
  QPointF fOrigin;
  QPointF fDragFrom;
};

}  // namespace vm
