/*
 * Draws one QImage scaled by fZoom with its top left at fOrigin, filling the rest of the widget
 * with the window colour. fit and setView set the view from code, while the wheel and left-button
 * drags change it from input. Only the input handlers emit viewChanged, so another view can follow
 * by calling setView without starting a signal loop.
 */
#include "io_dialogs/previews_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace vm {
namespace {

constexpr double kWheelStep = 1.25;  // zoom factor of one wheel notch
constexpr double kMinZoom = 0.01, kMaxZoom = 64.0;

}  // namespace

TPreviewImageView::TPreviewImageView(const QString& name, QWidget* parent) : QWidget(parent) {
  setAccessibleName(name);
  setMinimumSize(1, 1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TPreviewImageView::setImage(const QImage& image) {
  fImage = image;
  update();
}

void TPreviewImageView::fit() {
  if (fImage.isNull()) return;
  // The smaller ratio keeps the whole image visible: a 400 x 300 view and an 800 x 400 image give
  // min(0.5, 0.75) = 0.5, a 400 x 200 drawing and origin (0, 50).
  const double zoom = std::min(double(width()) / fImage.width(), double(height()) / fImage.height());
  setView(zoom, QPointF((width() - fImage.width() * zoom) / 2, (height() - fImage.height() * zoom) / 2));
}

void TPreviewImageView::setView(double zoom, QPointF origin) {
  fZoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  fOrigin = origin;
  update();
}

void TPreviewImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  if (fImage.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(fOrigin, QSizeF(fImage.size()) * fZoom), fImage);
}

void TPreviewImageView::wheelEvent(QWheelEvent* event) {
  // One notch is 120 units; high-resolution wheels send fractions, so 60 units zooms by 1.25 to
  // the power 0.5.
  const double notches = event->angleDelta().y() / 120.0;
  if (notches == 0 || fImage.isNull()) return;
  const QPointF at = event->position();
  const double zoom = std::clamp(fZoom * std::pow(kWheelStep, notches), kMinZoom, kMaxZoom);
  // The image point under the pointer stays under it.
  setView(zoom, at - (at - fOrigin) * (zoom / fZoom));
  emit viewChanged();
}

void TPreviewImageView::mousePressEvent(QMouseEvent* event) { fDragFrom = event->position(); }

void TPreviewImageView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  // The drag moves by the distance since the last event, which is why fDragFrom is updated after
  // each move.
  setView(fZoom, fOrigin + event->position() - fDragFrom);
  fDragFrom = event->position();
  emit viewChanged();
}

}  // namespace vm
