#include "vect/object_painter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/qt_color.h"
#include "vect/memo_painter.h"
#include "vect/qt_styles.h"

namespace vm {

namespace {

QColor withOpacity(TColor c, int transparency) {
  QColor q = qColorOf(c);
  q.setAlpha(std::clamp(transparency, 0, 255));
  return q;
}

// Truncates each coordinate towards zero.
QPoint truncated(double x, double y) { return QPoint(int(std::trunc(x)), int(std::trunc(y))); }

// The target pixel holding the centre of bitmap pixel (x, y).
QPoint centrePixel(const ObjectMapping& m, int x, int y) {
  return QPoint(int(std::floor(m.centreX(x))), int(std::floor(m.centreY(y))));
}

QPointF pixelCentre(QPoint p) { return QPointF(p.x() + 0.5, p.y() + 0.5); }

// A pen of width w centred on v covers whole target pixels: odd widths run through a pixel's
// centre, even ones along a pixel edge.
double snapped(double v, int w) { return w % 2 ? std::floor(v) + 0.5 : std::floor(v); }

QPointF snappedCentre(const ObjectMapping& m, int x, int y, int w) {
  return QPointF(snapped(m.centreX(x), w), snapped(m.centreY(y), w));
}

// The rectangle a box or ellipse is drawn in: through the centres of the corner pixels, so that
// the outline covers them; without an outline the whole pixels are filled.
QRectF shapeRect(const TIEVObject& o, const ObjectMapping& m, int w) {
  if (o.PenStyle == psClear) return QRectF(m.cover(o.x1, o.y1, o.x2, o.y2));
  return QRectF(snappedCentre(m, std::min(o.x1, o.x2), std::min(o.y1, o.y2), w),
                snappedCentre(m, std::max(o.x1, o.x2), std::max(o.y1, o.y2), w));
}

void drawArrow(QPainter& painter, QPoint p, QPoint q, int w, int h, TIEVArrowShape shape) {
  const ArrowHead head = arrowHead(p, q, w, h, shape);
  if (!head.present) return;
  const QPointF corners[3] = {pixelCentre(head.corners[0]), pixelCentre(head.corners[1]), pixelCentre(head.corners[2])};
  painter.drawPolygon(corners, 3);
}

void drawLine(QPainter& painter, const TIEVObject& o, const ObjectMapping& m, int penWidth) {
  painter.drawLine(snappedCentre(m, o.x1, o.y1, penWidth), snappedCentre(m, o.x2, o.y2, penWidth));
  const QPoint a = centrePixel(m, o.x1, o.y1), b = centrePixel(m, o.x2, o.y2);
  const int w = int(std::trunc(o.ShapeWidth * m.zx)), h = int(std::trunc(o.ShapeHeight * m.zy));
  QPen headPen = painter.pen();
  headPen.setCapStyle(Qt::FlatCap);
  headPen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(headPen);
  drawArrow(painter, a, b, w, h, o.BeginShape);
  drawArrow(painter, b, a, w, h, o.EndShape);
}

// Every pixel of the box becomes itself AND the brush colour, blended by the opacity.
void highlightBox(QPainter& painter, QImage& target, const TIEVObject& o, const ObjectMapping& m,
                  const QRect& bitmapArea) {
  const QRect area = m.cover(o.x1, o.y1, o.x2, o.y2) & bitmapArea & target.rect();
  if (area.isEmpty()) return;
  const QRgb mask = 0xFF000000u | qColorOf(o.BrushColor).rgb();
  painter.save();
  if (o.Transparency >= 255 && target.format() == QImage::Format_RGB32) {
    // Opaque pixels ANDed in place: the raster operation does it without a copy.
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.fillRect(area, QColor::fromRgb(mask));
  } else {
    QImage patch = target.copy(area).convertToFormat(QImage::Format_RGB32);
    const int width = patch.width();
    for (int y = 0; y < patch.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(patch.scanLine(y));
      for (int x = 0; x < width; ++x) row[x] &= mask;
    }
    painter.setOpacity(std::clamp(o.Transparency, 0, 255) / 255.0);
    painter.drawImage(area.topLeft(), patch);
  }
  painter.restore();
}

// A box with a solid (or no) pen and a solid (or no) brush covers whole target pixels: the
// outline is snapped to them. Such a box is filled as rectangles, which gives the pixels the
// antialiased outline would, at a fraction of the cost. Returns false for other boxes.
bool fillAlignedBox(QPainter& painter, const TIEVObject& o, const ObjectMapping& m, int w) {
  const bool solidPen = o.PenStyle == psSolid, noPen = o.PenStyle == psClear;
  const bool solidBrush = o.BrushStyle == bsSolid, noBrush = o.BrushStyle == bsClear;
  if (!(solidPen || noPen) || !(solidBrush || noBrush)) return false;
  // A see-through outline shows the brush under its inner half: leave that to the painter.
  if (solidPen && solidBrush && o.Transparency < 255) return false;
  const QColor brush = withOpacity(o.BrushColor, o.Transparency);
  if (noPen) {
    if (solidBrush) painter.fillRect(m.cover(o.x1, o.y1, o.x2, o.y2), brush);
    return true;
  }
  const QRectF centres = shapeRect(o, m, w);
  const double half = w / 2.0;
  const QRect outer = centres.adjusted(-half, -half, half, half).toRect();
  const QRect inner = centres.adjusted(half, half, -half, -half).toRect();
  const QColor pen = withOpacity(o.PenColor, o.Transparency);
  if (inner.isEmpty()) {
    painter.fillRect(outer, pen);
    return true;
  }
  if (solidBrush) painter.fillRect(inner, brush);
  painter.fillRect(QRect(outer.topLeft(), QPoint(outer.right(), inner.top() - 1)), pen);
  painter.fillRect(QRect(QPoint(outer.left(), inner.bottom() + 1), outer.bottomRight()), pen);
  painter.fillRect(QRect(QPoint(outer.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom())), pen);
  painter.fillRect(QRect(QPoint(inner.right() + 1, inner.top()), QPoint(outer.right(), inner.bottom())), pen);
  return true;
}

}  // namespace

ObjectMapping ObjectMapping::identity(int originX, int originY) {
  return ObjectMapping{[originX](int x) { return double(x - originX); },
                       [originY](int y) { return double(y - originY); }, 1, 1};
}

QRect ObjectMapping::cover(int x1, int y1, int x2, int y2) const {
  const double l = left(std::min(x1, x2)), r = left(std::max(x1, x2) + 1);
  const double t = top(std::min(y1, y2)), b = top(std::max(y1, y2) + 1);
  return QRect(QPoint(int(std::floor(l)), int(std::floor(t))), QPoint(int(std::ceil(r)) - 1, int(std::ceil(b)) - 1));
}

int objectPenWidth(int penWidth, double zx, double zy, bool zoomWidth) {
  if (!zoomWidth) return penWidth;
  return int(std::ceil(std::max(std::min(zx, zy) * penWidth, 1.0)));
}

ArrowHead arrowHead(QPoint p, QPoint q, int w, int h, TIEVArrowShape shape) {
  if (shape == iesNone) return {};
  double ux = p.x() - q.x(), uy = p.y() - q.y();
  const double len = std::hypot(ux, uy);
  if (len == 0) {
    ux = 0;  // a line of no length comes from straight above
    uy = 1;
  } else {
    ux /= len;
    uy /= len;
  }
  const double nx = -uy, ny = ux;
  const QPoint base = p + truncated(-h * ux, -h * uy);
  const QPoint side = truncated(w / 2.0 * nx, w / 2.0 * ny);
  const QPoint otherSide = truncated(-w / 2.0 * nx, -w / 2.0 * ny);
  if (shape == iesOutArrow) return {true, {base + side, base + otherSide, p}};
  return {true, {p + side, p + otherSide, base}};
}

QRect objectTargetExtent(const TIEVObject& o, const ObjectMapping& m, const ObjectPaintOptions& options) {
  const int w = objectPenWidth(o.PenWidth, m.zx, m.zy, options.zoomWidth);
  int margin = 2 * std::max(w, 1);
  if (o.Kind == iekLINE && (o.BeginShape != iesNone || o.EndShape != iesNone))
    margin += int(std::ceil(std::max(std::abs(o.ShapeWidth) * m.zx, std::abs(o.ShapeHeight) * m.zy)));
  return m.cover(o.x1, o.y1, o.x2, o.y2).adjusted(-margin, -margin, margin, margin);
}

void paintObject(QPainter& painter, QImage& target, const TIEVObject& o, const ObjectMapping& m,
                 const ObjectPaintOptions& options) {
  if (o.Kind == iekMEMO) {
    paintMemoObject(painter, o, m.cover(o.x1, o.y1, o.x2, o.y2), m.zx, m.zy, options.antialias);
    return;
  }
  if (o.Kind != iekLINE && o.Kind != iekBOX && o.Kind != iekELLIPSE) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, options.antialias);
  const int w = objectPenWidth(o.PenWidth, m.zx, m.zy, options.zoomWidth);
  QPen pen(withOpacity(o.PenColor, o.Transparency), w, qPenStyle(o.PenStyle), Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(QBrush(withOpacity(o.BrushColor, o.Transparency), qBrushStyle(o.BrushStyle)));
  switch (o.Kind) {
    case iekLINE: drawLine(painter, o, m, w); break;
    case iekBOX:
      if (o.BoxHighlight) {
        highlightBox(painter, target, o, m, options.bitmapArea);
      } else if (!fillAlignedBox(painter, o, m, w)) {
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.drawRect(shapeRect(o, m, w));
      }
      break;
    case iekELLIPSE: painter.drawEllipse(shapeRect(o, m, w)); break;
    default: break;
  }
  painter.restore();
}

}  // namespace vm
