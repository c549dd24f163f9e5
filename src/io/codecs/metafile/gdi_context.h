// The drawing state both metafile players share: the device context the records change
// (mapping mode, window and viewport, world transform, selected pen, brush and font, text and
// background settings, current position, clipping, the path being built), the object table,
// and the primitives drawn with QPainter.
//
// Coordinates go logical -> world transform -> window/viewport mapping -> reference device ->
// the target raster. Clipping is kept in target pixels. Text is drawn upright in target
// pixels at the mapped reference point, as GDI does whatever the axes' directions.
//
// A context without a painter draws nothing: it measures the extent of what the records draw
// on the reference device (shapes whole, before clipping), so that a picture can be framed
// before it is drawn.
#pragma once

#include <optional>
#include <span>
#include <variant>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTransform>

namespace vm {

struct GdiPen {
  int style = 0;     // PS_SOLID .. PS_NULL, with end cap and join bits
  double width = 0;  // logical units; 0 is one device pixel
  QColor color = Qt::black;
};
struct GdiBrush {
  int style = 0;  // BS_SOLID, BS_NULL, BS_HATCHED, ...
  QColor color = Qt::white;
  int hatch = 0;
};
struct GdiFont {
  double height = 16;  // logical units; negative: the character height
  int weight = 400;
  bool italic = false, underline = false, strikeOut = false;
  double escapement = 0;  // tenths of a degree, counterclockwise
  QString face;
  int charset = 0;  // how 8-bit text in this font is encoded
};

class RecordReader;

// A colour reference of a record: red in the low byte.
inline QColor colorFromRef(uint32_t c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }
// count points of 32-bit (wide) or 16-bit x, y coordinates; empty when the record holds fewer.
std::vector<QPointF> readPoints(RecordReader& in, uint32_t count, bool wide);

// A LOGFONT record: 16-bit fields and an 8-bit face name (WMF), or 32-bit fields and a UTF-16
// face name (EMF, `wide`).
GdiFont readLogFont(RecordReader& in, bool wide);

// 8-bit text of a font's character set (GB2312, Big5, Shift-JIS, Hangul; Windows-1252 for
// the others).
QString decodeAnsiText(std::span<const uint8_t> bytes, int charset);
// An object of a kind the player does not draw with (palette, region, pattern brush): it
// takes a slot of the table and selecting it changes nothing.
struct GdiOther {};
// Slots of the object table; std::monostate is a free slot.
using GdiObject = std::variant<std::monostate, GdiPen, GdiBrush, GdiFont, GdiOther>;

// The raster operation that copies a source as it is (SRCCOPY).
inline constexpr uint32_t kSrcCopyRop = 0xCC0020;

enum GdiMapMode { MM_TEXT = 1, MM_LOMETRIC, MM_HIMETRIC, MM_LOENGLISH, MM_HIENGLISH, MM_TWIPS, MM_ISOTROPIC, MM_ANISOTROPIC };

struct DcState {
  int mapMode = MM_TEXT;
  QPointF windowOrg{0, 0}, windowExt{1, 1}, viewportOrg{0, 0}, viewportExt{1, 1};
  QTransform world;
  GdiPen pen;
  GdiBrush brush;
  GdiFont font;
  QColor textColor = Qt::black, backgroundColor = Qt::white;
  bool opaqueBackground = true;
  int textAlign = 0;
  bool windingFill = false;
  bool clockwiseArcs = false;
  QPointF position;
  std::optional<QPainterPath> clip;  // target pixels; none: everything
};

class GdiContext {
 public:
  // deviceToTarget maps the reference device's pixels to the target raster.
  GdiContext(QPainter& painter, const QTransform& deviceToTarget, double devicePixelsPerMm);
  // Measures instead of drawing; the target is the reference device itself, unbounded.
  explicit GdiContext(double devicePixelsPerMm);

  DcState& dc() { return dc_; }
  // The extent of what the shapes drew so far, in target pixels (measuring only); none: nothing.
  const std::optional<QRectF>& drawnBounds() const { return drawn_; }
  QTransform logicalToTarget() const;

  // Object table. WMF records create into the lowest free slot; EMF records name the slot.
  void setObjectCount(size_t count) { objects_.assign(std::min<size_t>(count, kMaxObjects), GdiObject{}); }
  void createObject(GdiObject object);
  void setObject(uint32_t index, GdiObject object);
  void selectObject(uint32_t index);
  void selectStockObject(uint32_t stock);
  void deleteObject(uint32_t index);

  // State stack. restoreDC(n): n < 0 goes back -n saved states, n > 0 to the n-th.
  void saveDC();
  void restoreDC(int n);

  // Clipping, in logical units (rectangles) or reference-device pixels (regions); none when
  // measuring, which takes the shapes whole.
  void intersectClip(const QRectF& logical);
  void excludeClip(const QRectF& logical);
  void setDeviceClip(const std::optional<QPainterPath>& device, int mode);

  // Shapes in logical units: filled with the brush and/or outlined with the pen, or added to
  // the path being built.
  void drawPath(const QPainterPath& path, bool fill, bool stroke);
  void moveTo(QPointF p);
  void lineTo(QPointF p);
  void polyline(const std::vector<QPointF>& points, bool fromCurrent);
  void polyBezier(const std::vector<QPointF>& points, bool fromCurrent);
  void polygons(const std::vector<std::vector<QPointF>>& polygons);
  void polylines(const std::vector<std::vector<QPointF>>& lines);
  void rectangle(const QRectF& r);
  void roundRect(const QRectF& r, QSizeF corner);
  void ellipse(const QRectF& r);
  enum class ArcKind { Arc, Chord, Pie, ArcTo };
  void arc(const QRectF& box, QPointF start, QPointF end, ArcKind kind);
  // Block transfers. The source part of an image (its pixels, top row first) drawn into a
  // logical rectangle, mirrored where one side of the two has a negative width or height,
  // and combined with what is there by the raster operation. Without a source the operation
  // combines the brush or a constant with the rectangle.
  void blit(const QImage& image, const QRectF& source, const QRectF& destination, uint32_t rop);
  void patternBlit(const QRectF& destination, uint32_t rop);
  void text(QPointF reference, const QString& text, const QRectF* opaqueBox);

  // Paths.
  void beginPath();
  void endPath() { building_ = false; }
  void abortPath();
  void closeFigure();
  void fillPath(bool fill, bool stroke);
  void selectClipPath(int mode);

  static constexpr size_t kMaxObjects = 65536;
  static constexpr size_t kMaxSavedStates = 4096;

 private:
  QTransform pageTransform() const;
  // The painter, or none when measuring: then the rectangle (target pixels) is noted as drawn.
  QPainter* paintOrNote(const QRectF& target);
  QRectF strokeBounds(const QPainterPath& shape, const QTransform& toTarget) const;
  QPen qtPen() const;
  QBrush qtBrush() const;
  void applyClip();
  QPainterPath toTarget(const QPainterPath& logical) const { return logicalToTarget().map(logical); }

  QPainter* painter_;  // none: measuring
  std::optional<QRectF> drawn_;
  QTransform deviceToTarget_;
  double pixelsPerMm_;
  DcState dc_;
  std::vector<DcState> saved_;
  std::vector<GdiObject> objects_;
  QPainterPath path_;  // logical units
  bool building_ = false;
};

}  // namespace vm
