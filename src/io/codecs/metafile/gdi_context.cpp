/*
 * Keeps the GDI drawing state of a metafile player and turns its calls into QPainter drawing. The
 * state is a device context (transforms, pen, brush, font, colours, clip, current position), with
 * a stack of saved copies and a table of created objects selected into it by index. Shapes become
 * QPainterPaths in logical units and go through drawPath, which maps them by the world, page and
 * device-to-target transforms in turn. Between beginPath and fillPath or selectClipPath, shapes
 * are collected instead of drawn. Without a painter nothing is painted: paintOrNote only gathers
 * the target bounds of what would have been drawn.
 */
#include "io/codecs/metafile/gdi_context.h"

#include <cmath>

#include <QFontMetricsF>
#include <QStringDecoder>

#include "io/codecs/metafile/record_reader.h"

namespace vm {
namespace {

// Null pen style 5, null brush style 1 and hatched brush style 2, as GDI numbers them.
constexpr int kNullPen = 5;
constexpr int kNullBrush = 1, kHatchedBrush = 2;
constexpr double kPi = 3.14159265358979323846;

// The angle Qt's arcs take for the ray from the centre through p, on an ellipse of radii rx, ry.
double arcAngle(QPointF centre, double rx, double ry, QPointF p) {
  // y is flipped so angles grow counter-clockwise on screen. Scaling by the radii gives the
  // ellipse's parametric angle. For example, with rx 2 and ry 1, a point one unit right of and one
  // unit above the centre gives atan2(2, 1), about 63.4 degrees.
  const double dx = p.x() - centre.x(), dy = centre.y() - p.y();
  return std::atan2(rx * dy, ry * dx) * 180 / kPi;
}

Qt::PenStyle penStyle(int style) {
  // Only the low four bits hold the line style. Style 0 and any unlisted value draw solid.
  switch (style & 0xF) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case kNullPen: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

Qt::BrushStyle hatchStyle(int hatch) {
  static const Qt::BrushStyle styles[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                          Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  // Hatch numbers outside 0..5 fill solid.
  return hatch >= 0 && hatch < 6 ? styles[hatch] : Qt::SolidPattern;
}

}  // namespace

QString decodeAnsiText(std::span<const uint8_t> bytes, int charset) {
  // GDI charsets 134, 136, 128 and 129 pick the Chinese, Japanese and Korean codecs. Every other
  // charset is read as windows-1252.
  const char* name = charset == 134 ? "GB18030" : charset == 136 ? "Big5" : charset == 128 ? "Shift_JIS"
                   : charset == 129 ? "EUC-KR" : "windows-1252";
  const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  QStringDecoder decoder(name);
  // When Qt has no decoder for the name, the bytes are taken as Latin-1.
  if (!decoder.isValid()) return QString::fromLatin1(raw);
  return decoder.decode(raw);
}

std::vector<QPointF> readPoints(RecordReader& in, uint32_t count, bool wide) {
  std::vector<QPointF> list;
  // Checked before reserving, so a huge count from the file allocates nothing. Callers spot a
  // short record by the returned size.
  if (!in.fits(count, wide ? 8 : 4)) return list;
  list.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const int x = wide ? in.i32() : in.i16(), y = wide ? in.i32() : in.i16();
    list.emplace_back(x, y);
  }
  return list;
}

GdiFont readLogFont(RecordReader& in, bool wide) {
  const auto field = [&] { return wide ? in.i32() : in.i16(); };
  GdiFont f;
  f.height = field();
  field();  // width
  f.escapement = field();
  field();  // orientation
  f.weight = field();
  f.italic = in.u8();
  f.underline = in.u8();
  f.strikeOut = in.u8();
  f.charset = in.u8();
  in.bytes(4);  // precisions, quality, pitch and family
  // At most 64 bytes (32 UTF-16 units) or 32 bytes, cut to the bytes left and rounded down to an
  // even count.
  const auto face = in.bytes(std::min<size_t>(wide ? 64 : 32, in.remaining() & ~size_t(1)));
  size_t length = 0;
  const size_t unit = wide ? 2 : 1;
  while (length + unit <= face.size() && (face[length] || (wide && face[length + 1]))) length += unit;
  if (wide) {
    for (size_t i = 0; i < length; i += 2) f.face += QChar(char16_t(face[i] | face[i + 1] << 8));
  } else {
    f.face = decodeAnsiText(face.first(length), f.charset);
  }
  return f;
}

// A missing or non-positive resolution falls back to 96 dpi, about 3.78 pixels per millimetre.
GdiContext::GdiContext(QPainter& painter, const QTransform& deviceToTarget, double devicePixelsPerMm)
    : painter_(&painter), deviceToTarget_(deviceToTarget), pixelsPerMm_(devicePixelsPerMm > 0 ? devicePixelsPerMm : 96 / 25.4) {}

// Without a painter the context only measures: paintOrNote collects bounds.
GdiContext::GdiContext(double devicePixelsPerMm)
    : painter_(nullptr), pixelsPerMm_(devicePixelsPerMm > 0 ? devicePixelsPerMm : 96 / 25.4) {}

// With a painter, returns it. Otherwise it unites the target rectangle into drawn_, skipping empty
// or non-finite ones, and returns null so the caller draws nothing.
QPainter* GdiContext::paintOrNote(const QRectF& target) {
  if (painter_) return painter_;
  if (target.isEmpty() || !std::isfinite(target.width()) || !std::isfinite(target.height())) return nullptr;
  drawn_ = drawn_ ? drawn_->united(target) : target;
  return nullptr;
}

// Window to viewport, by mapping mode; the fixed modes have y growing upwards.
QTransform GdiContext::pageTransform() const {
  double sx = 1, sy = 1;
  // For example, at 4 pixels per mm MM_HIMETRIC gives sx 0.04 and sy -0.04. At 96 dpi, MM_TWIPS
  // gives 96/1440, about 0.067. MM_TEXT and unknown modes keep the scale at 1.
  const double perInch = pixelsPerMm_ * 25.4;
  switch (dc_.mapMode) {
    case MM_LOMETRIC: sx = pixelsPerMm_ / 10, sy = -sx; break;
    case MM_HIMETRIC: sx = pixelsPerMm_ / 100, sy = -sx; break;
    case MM_LOENGLISH: sx = perInch / 100, sy = -sx; break;
    case MM_HIENGLISH: sx = perInch / 1000, sy = -sx; break;
    case MM_TWIPS: sx = perInch / 1440, sy = -sx; break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC: {
      const QPointF we = dc_.windowExt, ve = dc_.viewportExt;
      sx = we.x() != 0 ? ve.x() / we.x() : 1;
      sy = we.y() != 0 ? ve.y() / we.y() : 1;
      if (dc_.mapMode == MM_ISOTROPIC) {
        // The smaller magnitude is used on both axes, each keeping its sign, so sx 2 and sy -0.5
        // become 0.5 and -0.5.
        const double s = std::min(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(s, sx);
        sy = std::copysign(s, sy);
      }
      break;
    }
    default: break;
  }
  // Qt applies the leftmost factor first: subtract the window origin, then scale, then add the
  // viewport origin.
  return QTransform::fromTranslate(-dc_.windowOrg.x(), -dc_.windowOrg.y()) * QTransform::fromScale(sx, sy) *
         QTransform::fromTranslate(dc_.viewportOrg.x(), dc_.viewportOrg.y());
}

// The world transform applies first, then the page transform, then the device-to-target mapping.
QTransform GdiContext::logicalToTarget() const { return dc_.world * pageTransform() * deviceToTarget_; }

// --- objects -----------------------------------------------------------------------------

void GdiContext::createObject(GdiObject object) {
  // Takes the first empty slot; when the table is full the object is dropped.
  for (auto& slot : objects_) {
    if (std::holds_alternative<std::monostate>(slot)) {
      slot = std::move(object);
      return;
    }
  }
}

void GdiContext::setObject(uint32_t index, GdiObject object) {
  // Indices outside the table are ignored.
  if (index < objects_.size()) objects_[index] = std::move(object);
}

void GdiContext::selectObject(uint32_t index) {
  if (index >= objects_.size()) return;
  // Slots holding GdiOther, or nothing, change nothing when selected.
  if (auto* pen = std::get_if<GdiPen>(&objects_[index])) dc_.pen = *pen;
  else if (auto* brush = std::get_if<GdiBrush>(&objects_[index])) dc_.brush = *brush;
  else if (auto* font = std::get_if<GdiFont>(&objects_[index])) dc_.font = *font;
}

void GdiContext::selectStockObject(uint32_t stock) {
  static const int greys[] = {255, 192, 128, 64, 0};
  // Stock objects 0..4 are brushes from white to black, 5 the null brush, 6 and 7 white and black
  // pens, and 8 the null pen. 10..17 reset the font to a default GdiFont. Other numbers do
  // nothing.
  if (stock <= 4) dc_.brush = GdiBrush{0, QColor(greys[stock], greys[stock], greys[stock]), 0};
  else if (stock == 5) dc_.brush = GdiBrush{kNullBrush, Qt::white, 0};
  else if (stock == 6 || stock == 7) dc_.pen = GdiPen{0, 0, stock == 6 ? Qt::white : Qt::black};
  else if (stock == 8) dc_.pen = GdiPen{kNullPen, 0, Qt::black};
  else if (stock >= 10 && stock <= 17) dc_.font = GdiFont{};
}

void GdiContext::deleteObject(uint32_t index) {
  // An emptied slot can be reused by createObject.
  if (index < objects_.size()) objects_[index] = GdiObject{};
}

// --- state stack and clipping --------------------------------------------------------------

void GdiContext::saveDC() {
  // Saves beyond kMaxSavedStates are ignored.
  if (saved_.size() < kMaxSavedStates) saved_.push_back(dc_);
}

// A negative n counts back from the newest save, a positive n is 1-based from the oldest. The
// stack is cut to the restored entry, which is dropped with all later ones. With three saves, n =
// -2 restores saved_[1] and leaves one entry. n = 0 or an out-of-range n does nothing. The 64-bit
// negation keeps INT_MIN from overflowing.
void GdiContext::restoreDC(int n) {
  size_t target;
  if (n < 0) {
    if (size_t(-int64_t(n)) > saved_.size()) return;
    target = saved_.size() - size_t(-int64_t(n));
  } else {
    if (n == 0 || size_t(n) > saved_.size()) return;
    target = size_t(n) - 1;
  }
  dc_ = saved_[target];
  saved_.resize(target);
  // The restored context may carry a different clip.
  applyClip();
}

void GdiContext::applyClip() {
  if (!painter_) return;
  // Clip paths are kept in target coordinates, and setClipPath maps by the current transform, so
  // the transform is reset first.
  painter_->resetTransform();
  if (dc_.clip) painter_->setClipPath(*dc_.clip);
  else painter_->setClipping(false);
}

void GdiContext::intersectClip(const QRectF& logical) {
  if (!painter_) return;
  QPainterPath rect;
  rect.addRect(logical.normalized());
  const QPainterPath target = toTarget(rect);
  // Clipping is tracked only when there is a painter; the logical rectangle is mapped to target
  // space before intersecting.
  dc_.clip = dc_.clip ? dc_.clip->intersected(target) : target;
  applyClip();
}

void GdiContext::excludeClip(const QRectF& logical) {
  if (!painter_) return;
  QPainterPath rect;
  rect.addRect(logical.normalized());
  QPainterPath all;
  all.addRect(painter_->viewport());
  // With no clip yet, the exclusion starts from the painter's whole viewport.
  dc_.clip = (dc_.clip ? *dc_.clip : all).subtracted(toTarget(rect));
  applyClip();
}

// mode: RGN_AND 1, RGN_OR 2, RGN_XOR 3, RGN_DIFF 4, RGN_COPY 5.
void GdiContext::setDeviceClip(const std::optional<QPainterPath>& device, int mode) {
  if (!painter_) return;
  if (!device) {
    // A missing region clears the clip only with RGN_COPY; other modes keep the current clip.
    if (mode == 5) dc_.clip.reset();
    applyClip();
    return;
  }
  const QPainterPath region = deviceToTarget_.map(*device);
  QPainterPath all;
  all.addRect(painter_->viewport());
  const QPainterPath current = dc_.clip ? *dc_.clip : all;
  switch (mode) {
    case 1: dc_.clip = current.intersected(region); break;
    case 2: dc_.clip = current.united(region); break;
    // Union minus intersection gives the area covered by exactly one of the two.
    case 3: dc_.clip = current.united(region).subtracted(current.intersected(region)); break;
    case 4: dc_.clip = current.subtracted(region); break;
    default: dc_.clip = region; break;
  }
  applyClip();
}

// --- shapes --------------------------------------------------------------------------------

QPen GdiContext::qtPen() const {
  const GdiPen& p = dc_.pen;
  if ((p.style & 0xF) == kNullPen) return QPen(Qt::NoPen);
  QPen pen(p.color);
  pen.setStyle(penStyle(p.style));
  // A width of zero or less becomes a one-pixel cosmetic pen, which the transform does not scale.
  if (p.width <= 0) {
    pen.setWidthF(1);
    pen.setCosmetic(true);
  } else {
    pen.setWidthF(p.width);
  }
  static const Qt::PenCapStyle caps[] = {Qt::RoundCap, Qt::SquareCap, Qt::FlatCap};
  static const Qt::PenJoinStyle joins[] = {Qt::RoundJoin, Qt::BevelJoin, Qt::MiterJoin};
  // Cap and join numbers above 2 are clamped. For example, style 0x2201 is dashed, with a flat cap
  // and a mitred join.
  pen.setCapStyle(caps[std::min((p.style >> 8) & 0xF, 2)]);
  pen.setJoinStyle(joins[std::min((p.style >> 12) & 0xF, 2)]);
  return pen;
}

QBrush GdiContext::qtBrush() const {
  const GdiBrush& b = dc_.brush;
  if (b.style == kNullBrush) return QBrush(Qt::NoBrush);
  // Any style other than null or hatched fills with the plain colour.
  return QBrush(b.color, b.style == kHatchedBrush ? hatchStyle(b.hatch) : Qt::SolidPattern);
}

void GdiContext::drawPath(const QPainterPath& path, bool fill, bool stroke) {
  // While building, shapes are stored in logical units and drawn later by fillPath with the
  // transform in force then.
  if (building_) {
    path_.addPath(path);
    return;
  }
  QPainterPath shape = path;
  shape.setFillRule(dc_.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
  const QTransform toTarget = logicalToTarget();
  const QBrush brush = qtBrush();
  const QPen pen = qtPen();
  // The fill is painted before the stroke so the outline lies on top. Each part reports its own
  // target bounds to paintOrNote.
  if (fill && brush.style() != Qt::NoBrush) {
    if (QPainter* p = paintOrNote(toTarget.map(shape).boundingRect())) {
      p->setTransform(toTarget);
      p->fillPath(shape, brush);
    }
  }
  if (stroke && pen.style() != Qt::NoPen) {
    if (QPainter* p = paintOrNote(strokeBounds(shape, toTarget))) {
      p->setTransform(toTarget);
      p->strokePath(shape, pen);
    }
  }
}

// The shape's bounds widened by half the pen on each side (a cosmetic pen is one pixel wide).
QRectF GdiContext::strokeBounds(const QPainterPath& shape, const QTransform& toTarget) const {
  // The longer of the transform's two row lengths. Scaling by 2 in x and 3 in y gives 3, so a pen
  // 4 units wide gives a half-width of 6.
  const double scale = std::max(std::hypot(toTarget.m11(), toTarget.m12()), std::hypot(toTarget.m21(), toTarget.m22()));
  const double half = dc_.pen.width > 0 ? dc_.pen.width * scale / 2 : 0.5;
  return toTarget.map(shape).boundingRect().adjusted(-half, -half, half, half);
}

void GdiContext::moveTo(QPointF p) {
  dc_.position = p;
  if (building_) path_.moveTo(p);
}

void GdiContext::lineTo(QPointF p) {
  if (building_) {
    // The first lineTo of a new path starts from the current position.
    if (path_.elementCount() == 0) path_.moveTo(dc_.position);
    path_.lineTo(p);
  } else {
    QPainterPath line(dc_.position);
    line.lineTo(p);
    drawPath(line, false, true);
  }
  dc_.position = p;
}

void GdiContext::polyline(const std::vector<QPointF>& points, bool fromCurrent) {
  if (points.empty()) return;
  if (building_ && fromCurrent) {
    for (const auto& p : points) lineTo(p);
    return;
  }
  // When drawing from the current position, every point is a line end; otherwise points[0] is the
  // start.
  QPainterPath line(fromCurrent ? dc_.position : points[0]);
  for (size_t i = fromCurrent ? 0 : 1; i < points.size(); ++i) line.lineTo(points[i]);
  drawPath(line, false, true);
  if (fromCurrent) dc_.position = points.back();
}

void GdiContext::polyBezier(const std::vector<QPointF>& points, bool fromCurrent) {
  const size_t first = fromCurrent ? 0 : 1;
  // A curve needs three points, plus a start point when not drawing from the current position, so
  // PolyBezier needs 4 and PolyBezierTo needs 3.
  if (points.size() < first + 3) return;
  QPainterPath curve(fromCurrent ? dc_.position : points[0]);
  for (size_t i = first; i + 2 < points.size(); i += 3) curve.cubicTo(points[i], points[i + 1], points[i + 2]);
  // Curves join the path only when it already has a start; otherwise they are drawn at once.
  if (building_ && fromCurrent && path_.elementCount() > 0) {
    for (size_t i = first; i + 2 < points.size(); i += 3) path_.cubicTo(points[i], points[i + 1], points[i + 2]);
  } else {
    drawPath(curve, false, true);
  }
  // The end of the last full triple. For 7 points from the current position that is points[5];
  // points[6], short of a triple, is ignored.
  if (fromCurrent) dc_.position = points[first + (points.size() - first) / 3 * 3 - 1];
}

void GdiContext::polygons(const std::vector<std::vector<QPointF>>& polygons) {
  QPainterPath shape;
  for (const auto& polygon : polygons) {
    // Polygons with fewer than two points are skipped. All the rest share one path, so the fill
    // rule decides their overlaps.
    if (polygon.size() < 2) continue;
    shape.addPolygon(QPolygonF(QList<QPointF>(polygon.begin(), polygon.end())));
    shape.closeSubpath();
  }
  drawPath(shape, true, true);
}

void GdiContext::polylines(const std::vector<std::vector<QPointF>>& lines) {
  for (const auto& line : lines) polyline(line, false);
}

void GdiContext::rectangle(const QRectF& r) {
  QPainterPath shape;
  shape.addRect(r.normalized());
  drawPath(shape, true, true);
}

void GdiContext::roundRect(const QRectF& r, QSizeF corner) {
  QPainterPath shape;
  shape.addRoundedRect(r.normalized(), std::fabs(corner.width()) / 2, std::fabs(corner.height()) / 2);
  drawPath(shape, true, true);
}

void GdiContext::ellipse(const QRectF& r) {
  QPainterPath shape;
  shape.addEllipse(r.normalized());
  drawPath(shape, true, true);
}

void GdiContext::arc(const QRectF& rawBox, QPointF start, QPointF end, ArcKind kind) {
  const QRectF box = rawBox.normalized();
  const QPointF centre = box.center();
  const double rx = box.width() / 2, ry = box.height() / 2;
  const double a1 = arcAngle(centre, rx, ry, start), a2 = arcAngle(centre, rx, ry, end);
  // Counter-clockwise sweeps are moved into (0, 360] and clockwise sweeps into [-360, 0). Equal
  // start and end angles give a full ellipse. For example, angles 90 and 0, counter-clockwise,
  // sweep 270.
  double sweep = a2 - a1;
  if (dc_.clockwiseArcs) {
    if (sweep >= 0) sweep -= 360;
  } else if (sweep <= 0) {
    sweep += 360;
  }
  QPainterPath shape;
  // A pie starts at the centre, so arcTo draws the first radius.
  if (kind == ArcKind::Pie) shape.moveTo(centre);
  else shape.arcMoveTo(box, a1);
  // ArcTo starts at the current position, draws a line to the arc's start, and later moves the
  // position to the arc's end.
  if (kind == ArcKind::ArcTo) {
    const QPointF from = shape.currentPosition();
    shape = QPainterPath(dc_.position);
    shape.lineTo(from);
  }
  shape.arcTo(box, a1, sweep);
  if (kind == ArcKind::Chord || kind == ArcKind::Pie) shape.closeSubpath();
  if (kind == ArcKind::ArcTo) dc_.position = shape.currentPosition();
  // Only chords and pies are filled.
  const bool closed = kind == ArcKind::Chord || kind == ArcKind::Pie;
  drawPath(shape, closed, true);
}

namespace {

// Raster operations of the block transfers (source, destination, pattern).
enum RasterOp : uint32_t {
  kBlackness = 0x000042, kNotSrcErase = 0x1100A6, kNotSrcCopy = 0x330008, kSrcErase = 0x440328,
  kDstInvert = 0x550009, kPatInvert = 0x5A0049, kSrcInvert = 0x660046, kSrcAnd = 0x8800C6,
  kDestination = 0xAA0029, kMergePaint = 0xBB0226, kSrcPaint = 0xEE0086,
  kWhiteness = 0xFF0062,
};

// The painter's mode for an operation with a source; those it has none for copy the source.
QPainter::CompositionMode sourceMode(uint32_t rop) {
  switch (rop) {
    case kSrcPaint: return QPainter::RasterOp_SourceOrDestination;
    case kSrcAnd: return QPainter::RasterOp_SourceAndDestination;
    case kSrcInvert: return QPainter::RasterOp_SourceXorDestination;
    case kNotSrcCopy: return QPainter::RasterOp_NotSource;
    case kSrcErase: return QPainter::RasterOp_SourceAndNotDestination;
    case kNotSrcErase: return QPainter::RasterOp_NotSourceAndNotDestination;
    case kMergePaint: return QPainter::RasterOp_NotSourceOrDestination;
    // Source copy and any unlisted operation paint the source over the destination.
    default: return QPainter::CompositionMode_SourceOver;
  }
}

}  // namespace

void GdiContext::blit(const QImage& image, const QRectF& source, const QRectF& destination, uint32_t rop) {
  // A zero source width or height would divide by zero in the scale below.
  if (image.isNull() || source.width() == 0 || source.height() == 0) return;
  // Only the part of the source that lies inside the image is drawn.
  const QRectF part = source.normalized().intersected(QRectF(image.rect()));
  if (part.isEmpty()) return;
  // Source pixels to logical units: the sign of each scale mirrors that axis.
  const QTransform sourceToLogical = QTransform::fromTranslate(-source.x(), -source.y()) *
                                     QTransform::fromScale(destination.width() / source.width(),
                                                           destination.height() / source.height()) *
                                     QTransform::fromTranslate(destination.x(), destination.y());
  // Source pixels map to logical units, then to the target.
  const QTransform toTarget = sourceToLogical * logicalToTarget();
  QPainter* p = paintOrNote(toTarget.mapRect(part));
  if (!p) return;
  p->setTransform(toTarget);
  p->setCompositionMode(sourceMode(rop));
  p->drawImage(part.topLeft(), image, part);
  // Restored so later drawing is not affected.
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void GdiContext::patternBlit(const QRectF& destination, uint32_t rop) {
  // This operation leaves the destination as it is, so nothing is drawn.
  if (rop == kDestination) return;
  QPainterPath shape;
  shape.addRect(destination.normalized());
  const QTransform toTarget = logicalToTarget();
  QPainter* p = paintOrNote(toTarget.map(shape).boundingRect());
  if (!p) return;
  p->setTransform(toTarget);
  switch (rop) {
    case kBlackness: p->fillPath(shape, Qt::black); break;
    case kWhiteness: p->fillPath(shape, Qt::white); break;
    case kDstInvert:
    case kPatInvert:
      p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      // XOR with white inverts the destination; pattern invert XORs it with the current brush.
      // Other operations fill with the brush.
      p->fillPath(shape, rop == kDstInvert ? QBrush(Qt::white) : qtBrush());
      p->setCompositionMode(QPainter::CompositionMode_SourceOver);
      break;
    default: p->fillPath(shape, qtBrush()); break;
  }
}

// Text is drawn upright at the mapped reference point, its size scaled as the y axis is.
void GdiContext::text(QPointF reference, const QString& text, const QRectF* opaqueBox) {
  const QTransform toTarget = logicalToTarget();
  if (opaqueBox) {
    if (QPainter* p = paintOrNote(toTarget.mapRect(opaqueBox->normalized()))) {
      p->setTransform(toTarget);
      p->fillRect(opaqueBox->normalized(), dc_.backgroundColor);
    }
  }
  if (text.isEmpty()) return;
  // The square root of the determinant's magnitude, so scales of 2 and 8 on the two axes give 4.
  const double scale = std::sqrt(std::fabs(toTarget.m12() * toTarget.m21() - toTarget.m11() * toTarget.m22()));
  QFont font(dc_.font.face.isEmpty() ? QStringLiteral("Sans") : dc_.font.face);
  // A positive height is the cell height, shrunk by 0.8 to approximate the character height; a
  // negative height is used as it is. At scale 1, 20 gives 16 pixels and -20 gives 20.
  const double height = std::fabs(dc_.font.height) * scale * (dc_.font.height > 0 ? 0.8 : 1);
  font.setPixelSize(std::max(1, int(std::lround(height))));
  // Clamped into the 100..900 range of QFont weights.
  font.setWeight(QFont::Weight(std::clamp(dc_.font.weight, 100, 900)));
  font.setItalic(dc_.font.italic);
  font.setUnderline(dc_.font.underline);
  font.setStrikeOut(dc_.font.strikeOut);
  const QFontMetricsF metrics(font);
  const double width = metrics.horizontalAdvance(text);
  // TA_RIGHT 2, TA_CENTER 6; TA_BOTTOM 8, TA_BASELINE 24 (TA_TOP 0).
  const int horizontal = dc_.textAlign & 6, vertical = dc_.textAlign & 24;
  const double dx = horizontal == 6 ? -width / 2 : horizontal == 2 ? -width : 0;
  // Moves the baseline: top alignment moves it down by the ascent, bottom alignment moves it up by
  // the descent.
  const double dy = vertical == 24 ? 0 : vertical == 8 ? -metrics.descent() : metrics.ascent();
  const QPointF at = toTarget.map(reference);
  // Escapement is in tenths of a degree counter-clockwise, so 900 becomes a rotation of -90. Qt
  // turns clockwise with y pointing down.
  const QTransform placed = QTransform().translate(at.x(), at.y()).rotate(-dc_.font.escapement / 10);
  // The text's cell around the drawing point, used for bounds and for the opaque background.
  const QRectF cell(dx, dy - metrics.ascent(), width, metrics.height());
  if (dc_.textAlign & 1) dc_.position = reference;  // TA_UPDATECP: the caller moves it
  QPainter* p = paintOrNote(placed.mapRect(cell));
  if (!p) return;
  p->setTransform(placed);
  p->setFont(font);
  // The background cell is filled only when no opaque box was filled.
  if (dc_.opaqueBackground && !opaqueBox) p->fillRect(cell, dc_.backgroundColor);
  p->setPen(dc_.textColor);
  p->drawText(QPointF(dx, dy), text);
}

// --- paths ---------------------------------------------------------------------------------

void GdiContext::beginPath() {
  // Any earlier unfinished path is discarded.
  path_ = QPainterPath();
  building_ = true;
}

void GdiContext::abortPath() {
  path_ = QPainterPath();
  building_ = false;
}

void GdiContext::closeFigure() {
  if (building_) path_.closeSubpath();
}

void GdiContext::fillPath(bool fill, bool stroke) {
  building_ = false;
  QPainterPath shape = path_;
  // Filling closes the last figure; a stroke-only path keeps it open.
  if (fill) shape.closeSubpath();
  drawPath(shape, fill, stroke);
  path_ = QPainterPath();
}

void GdiContext::selectClipPath(int mode) {
  building_ = false;
  QPainterPath target = toTarget(path_);
  target.setFillRule(dc_.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
  // The path goes to target space and back to device space, because setDeviceClip maps device
  // coordinates to target before combining them by mode.
  setDeviceClip(deviceToTarget_.inverted().map(target), mode);
  path_ = QPainterPath();
}

}  // namespace vm
