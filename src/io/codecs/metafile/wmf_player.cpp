// Plays the records of a Windows metafile. Each record is its size in 16-bit words, a function
// number and the parameters, most of them in reverse order (y before x, bottom before top).
// The window (the placeable bounding box, or the window the records set) maps onto the
// reference device, whose frame maps onto the target.
#include <QPainter>

#include "io/codecs/metafile/dib_image.h"
#include "io/codecs/metafile/gdi_context.h"
#include "io/codecs/drawing/gui_application.h"
#include "io/codecs/metafile/metafile_player.h"
#include "io/codecs/metafile/record_reader.h"

namespace vm {
namespace {

enum WmfFunction : uint16_t {
  kEof = 0x0000,
  kSaveDC = 0x001E,
  kCreatePalette = 0x00F7,
  kSetBkMode = 0x0102,
  kSetPolyFillMode = 0x0106,
  kSetBkColor = 0x0201,
  kSetTextColor = 0x0209,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kLineTo = 0x0213,
  kMoveTo = 0x0214,
  kRestoreDC = 0x0127,
  kSelectObject = 0x012D,
  kSetTextAlign = 0x012E,
  kDibCreatePatternBrush = 0x0142,
  kDeleteObject = 0x01F0,
  kCreatePatternBrush = 0x01F9,
  kCreatePenIndirect = 0x02FA,
  kCreateFontIndirect = 0x02FB,
  kCreateBrushIndirect = 0x02FC,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kExcludeClipRect = 0x0415,
  kIntersectClipRect = 0x0416,
  kEllipse = 0x0418,
  kRectangle = 0x041B,
  kTextOut = 0x0521,
  kPolyPolygon = 0x0538,
  kRoundRect = 0x061C,
  kCreateRegion = 0x06FF,
  kArc = 0x0817,
  kPie = 0x081A,
  kChord = 0x0830,
  kExtTextOut = 0x0A32,
  kDibBitBlt = 0x0940,
  kDibStretchBlt = 0x0B41,
  kSetDibToDev = 0x0D33,
  kStretchDib = 0x0F43,
};

// A rectangle stored bottom, right, top, left.
QRectF reversedRect(RecordReader& in) {
  const int bottom = in.i16(), right = in.i16(), top = in.i16(), left = in.i16();
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QPointF reversedPoint(RecordReader& in) {
  const int y = in.i16(), x = in.i16();
  return QPointF(x, y);
}

class WmfPlayer {
 public:
  WmfPlayer(const MetafileHeader& header, QPainter& painter, int width, int height)
      : gdi_(painter, frameToTarget(header, width, height), kPixelsPerMm) {
    start(header);
  }
  // A player that measures what the records draw.
  explicit WmfPlayer(const MetafileHeader& header) : gdi_(kPixelsPerMm) { start(header); }

  const GdiContext& gdi() const { return gdi_; }

  // Plays one record (the reader starts at its parameters); false ends the drawing.
  bool play(uint16_t function, RecordReader& in) {
    auto& dc = gdi_.dc();
    switch (function) {
      case kEof: return false;
      case kSaveDC: gdi_.saveDC(); break;
      case kRestoreDC: gdi_.restoreDC(in.i16()); break;
      case kSetBkMode: dc.opaqueBackground = in.u16() == 2; break;
      case kSetPolyFillMode: dc.windingFill = in.u16() == 2; break;
      case kSetBkColor: dc.backgroundColor = colorFromRef(in.u32()); break;
      case kSetTextColor: dc.textColor = colorFromRef(in.u32()); break;
      case kSetTextAlign: dc.textAlign = in.u16(); break;
      case kSetWindowOrg: dc.windowOrg = reversedPoint(in); break;
      case kSetWindowExt: dc.windowExt = reversedPoint(in); break;
      case kMoveTo: gdi_.moveTo(reversedPoint(in)); break;
      case kLineTo: gdi_.lineTo(reversedPoint(in)); break;
      case kSelectObject: gdi_.selectObject(in.u16()); break;
      case kDeleteObject: gdi_.deleteObject(in.u16()); break;
      case kCreatePenIndirect: {
        const int style = in.u16(), width = in.i16();
        in.i16();
        gdi_.createObject(GdiPen{style, double(std::abs(width)), colorFromRef(in.u32())});
        break;
      }
      case kCreateBrushIndirect: {
        const int style = in.u16();
        const QColor color = colorFromRef(in.u32());
        gdi_.createObject(GdiBrush{style, color, in.u16()});
        break;
      }
      case kCreateFontIndirect: gdi_.createObject(readLogFont(in, false)); break;
      case kCreatePalette:
      case kCreatePatternBrush:
      case kDibCreatePatternBrush:
      case kCreateRegion: gdi_.createObject(GdiOther{}); break;
      case kPolyline: gdi_.polyline(readPoints(in, in.u16(), false), false); break;
      case kPolygon: gdi_.polygons({readPoints(in, in.u16(), false)}); break;
      case kPolyPolygon: polyPolygon(in); break;
      case kRectangle: gdi_.rectangle(reversedRect(in)); break;
      case kEllipse: gdi_.ellipse(reversedRect(in)); break;
      case kRoundRect: {
        const QPointF corner = reversedPoint(in);
        gdi_.roundRect(reversedRect(in), QSizeF(corner.x(), corner.y()));
        break;
      }
      case kArc:
      case kPie:
      case kChord: {
        const QPointF end = reversedPoint(in), start = reversedPoint(in);
        const auto kind = function == kArc ? GdiContext::ArcKind::Arc
                          : function == kPie ? GdiContext::ArcKind::Pie
                                             : GdiContext::ArcKind::Chord;
        gdi_.arc(reversedRect(in), start, end, kind);
        break;
      }
      case kIntersectClipRect: gdi_.intersectClip(reversedRect(in)); break;
      case kExcludeClipRect: gdi_.excludeClip(reversedRect(in)); break;
      case kTextOut: {
        const uint16_t count = in.u16();
        const auto bytes = in.bytes(count + (count & 1));
        const QPointF at = reversedPoint(in);
        if (in.ok()) gdi_.text(at, decodeAnsiText(bytes.first(count), dc.font.charset), nullptr);
        break;
      }
      case kExtTextOut: extTextOut(in); break;
      case kDibBitBlt:
      case kDibStretchBlt: dibBlit(function, in); break;
      case kStretchDib: stretchDib(in); break;
      case kSetDibToDev: setDibToDev(in); break;
      default: break;  // skipped by its size
    }
    return true;
  }

 private:
  static constexpr double kPixelsPerMm = 96 / 25.4;

  // The window maps onto the reference device; the records may move the window but not the
  // viewport.
  void start(const MetafileHeader& header) {
    auto& dc = gdi_.dc();
    dc.mapMode = MM_ANISOTROPIC;
    dc.viewportExt = QPointF(header.deviceWidth, header.deviceHeight);
    dc.windowOrg = QPointF(header.windowLeft, header.windowTop);
    dc.windowExt = QPointF(header.windowRight - header.windowLeft, header.windowBottom - header.windowTop);
    gdi_.setObjectCount(header.objectCount);
  }

  void polyPolygon(RecordReader& in) {
    const uint16_t polygonCount = in.u16();
    if (!in.fits(polygonCount, 2)) return;
    std::vector<uint16_t> counts(polygonCount);
    for (auto& c : counts) c = in.u16();
    std::vector<std::vector<QPointF>> list;
    for (uint16_t c : counts) {
      auto polygon = readPoints(in, c, false);
      if (polygon.size() != c) return;  // more points than the record holds
      list.push_back(std::move(polygon));
    }
    gdi_.polygons(list);
  }

  void extTextOut(RecordReader& in) {
    const QPointF at = reversedPoint(in);
    const uint16_t count = in.u16(), options = in.u16();
    QRectF box;
    const bool hasBox = options & 0x6;  // ETO_OPAQUE, ETO_CLIPPED
    if (hasBox) {
      const int left = in.i16(), top = in.i16(), right = in.i16(), bottom = in.i16();
      box = QRectF(QPointF(left, top), QPointF(right, bottom));
    }
    const auto bytes = in.bytes(count);
    if (!in.ok()) return;
    gdi_.text(at, decodeAnsiText(bytes, gdi_.dc().font.charset), (options & 0x2) ? &box : nullptr);
  }

  // DIBBitBlt and DIBStretchBlt: a packed DIB after the parameters, or none (a pattern blit,
  // whose parameters hold one more reserved word). Source coordinates count from the top row.
  void dibBlit(uint16_t function, RecordReader& in) {
    const bool stretch = function == kDibStretchBlt;
    // The record without a bitmap is (function >> 8) + 3 words long, 3 of them its size and
    // function.
    const bool withBitmap = in.remaining() != size_t(function >> 8) * 2;
    const uint32_t rop = in.u32();
    QPointF sourceSize;
    if (stretch) sourceSize = reversedPoint(in);
    const QPointF sourceOrigin = reversedPoint(in);
    if (!withBitmap) in.i16();
    const QPointF size = reversedPoint(in), origin = reversedPoint(in);
    if (!stretch) sourceSize = size;
    if (!in.ok()) return;
    const QRectF destination(origin, QSizeF(size.x(), size.y()));
    if (!withBitmap) return gdi_.patternBlit(destination, rop);
    const QImage image = packedDibImage(in.bytes(in.remaining()));
    gdi_.blit(image, QRectF(sourceOrigin, QSizeF(sourceSize.x(), sourceSize.y())), destination, rop);
  }

  // StretchDIB: source coordinates count from the bottom row of a bottom-up DIB.
  void stretchDib(RecordReader& in) {
    const uint32_t rop = in.u32();
    const uint16_t usage = in.u16();
    const QPointF sourceSize = reversedPoint(in), sourceOrigin = reversedPoint(in);
    const QPointF size = reversedPoint(in), origin = reversedPoint(in);
    if (!in.ok()) return;
    const auto packed = in.bytes(in.remaining());
    const QImage image = packedDibImage(packed, usage);
    gdi_.blit(image, dibSourceRect(packed, image.height(), sourceOrigin, QSizeF(sourceSize.x(), sourceSize.y())),
              QRectF(origin, QSizeF(size.x(), size.y())), rop);
  }

  void setDibToDev(RecordReader& in) {
    const uint16_t usage = in.u16();
    in.bytes(4);  // scan count and start scan: the rows given are the ones drawn
    const QPointF sourceOrigin = reversedPoint(in), size = reversedPoint(in), origin = reversedPoint(in);
    if (!in.ok()) return;
    const auto packed = in.bytes(in.remaining());
    const QImage image = packedDibImage(packed, usage);
    const QSizeF extent(size.x(), size.y());
    gdi_.blit(image, dibSourceRect(packed, image.height(), sourceOrigin, extent), QRectF(origin, extent), kSrcCopyRop);
  }

  GdiContext gdi_;
};

// Plays the records until the end record, or one that is damaged.
void playRecords(std::span<const uint8_t> data, const MetafileHeader& header, WmfPlayer& player) {
  size_t at = header.recordsStart;
  while (at + 6 <= data.size()) {
    RecordReader record(data, at);
    const uint64_t bytes = uint64_t(record.u32()) * 2;
    const uint16_t function = record.u16();
    // A record shorter than its own size field, or longer than the data, ends the drawing.
    if (bytes < 6 || bytes > data.size() - at) return;
    RecordReader params(data.first(at + size_t(bytes)), at + 6);
    if (!player.play(function, params)) return;
    at += size_t(bytes);
  }
}

}  // namespace

void playWmf(std::span<const uint8_t> data, const MetafileHeader& header, QPainter& painter, int width, int height) {
  WmfPlayer player(header, painter, width, height);
  playRecords(data, header, player);
}

std::optional<QRectF> measureWmf(std::span<const uint8_t> data, const MetafileHeader& header) {
  ensureGuiApplication();  // text is measured with the font database
  WmfPlayer player(header);
  playRecords(data, header, player);
  return player.gdi().drawnBounds();
}

}  // namespace vm
