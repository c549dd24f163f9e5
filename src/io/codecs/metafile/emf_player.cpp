// Plays the records of an enhanced metafile. Each record is its type, its size in bytes (a
// multiple of 4) and its fields. The records draw on the reference device, whose frame maps
// onto the target. EMF+ records ride in comment records and are skipped with them.
#include <QPainter>

#include "io/codecs/metafile/dib_image.h"
#include "io/codecs/metafile/gdi_context.h"
#include "io/codecs/metafile/metafile_player.h"
#include "io/codecs/metafile/record_reader.h"

namespace vm {
namespace {

// Record type numbers, matched against each record's first field; any other type is skipped. poly
// relies on types 2..6 and 85..89 listing the same shapes in the same order.
enum EmfRecord : uint32_t {
  kPolyBezier = 2, kPolygon = 3, kPolyline = 4, kPolyBezierTo = 5, kPolylineTo = 6, kPolyPolyline = 7,
  kPolyPolygon = 8, kSetWindowExtEx = 9, kSetWindowOrgEx = 10, kSetViewportExtEx = 11, kSetViewportOrgEx = 12,
  kEof = 14, kSetMapMode = 17, kSetBkMode = 18, kSetPolyFillMode = 19, kSetTextAlign = 22, kSetTextColor = 24,
  kSetBkColor = 25, kMoveToEx = 27, kExcludeClipRect = 29, kIntersectClipRect = 30, kScaleViewportExtEx = 31,
  kScaleWindowExtEx = 32, kSaveDC = 33, kRestoreDC = 34, kSetWorldTransform = 35, kModifyWorldTransform = 36,
  kSelectObject = 37, kCreatePen = 38, kCreateBrushIndirect = 39, kDeleteObject = 40, kEllipse = 42,
  kRectangle = 43, kRoundRect = 44, kArc = 45, kChord = 46, kPie = 47, kLineTo = 54, kArcTo = 55,
  kSetArcDirection = 57, kBeginPath = 59, kEndPath = 60, kCloseFigure = 61, kFillPath = 62,
  kStrokeAndFillPath = 63, kStrokePath = 64, kSelectClipPath = 67, kAbortPath = 68, kExtSelectClipRgn = 75,
  kBitBlt = 76, kStretchBlt = 77, kSetDiBitsToDevice = 80, kStretchDiBits = 81, kExtCreateFontIndirectW = 82, kExtTextOutA = 83, kExtTextOutW = 84, kPolyBezier16 = 85,
  kPolygon16 = 86, kPolyline16 = 87, kPolyBezierTo16 = 88, kPolylineTo16 = 89, kPolyPolyline16 = 90,
  kPolyPolygon16 = 91, kCreateMonoBrush = 93, kCreateDibPatternBrushPt = 94, kExtCreatePen = 95,
  kCreatePalette = 49,
};

// The high bit of a SelectObject index marks a stock object, whose number is in the low bits;
// 0x80000005, for example, selects stock object 5.
constexpr uint32_t kStockObject = 0x80000000;

// Four signed 32-bit values: left, top, right, bottom. The rectangle is not normalised here, so
// callers that need it normalise.
QRectF rect(RecordReader& in) {
  const int left = in.i32(), top = in.i32(), right = in.i32(), bottom = in.i32();
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QPointF point(RecordReader& in) {
  const int x = in.i32(), y = in.i32();
  return QPointF(x, y);
}

// Six 32-bit floats in QTransform order. If any is NaN or infinite the sum is not finite and the
// identity is returned instead.
QTransform xform(RecordReader& in) {
  const double m11 = in.f32(), m12 = in.f32(), m21 = in.f32(), m22 = in.f32(), dx = in.f32(), dy = in.f32();
  const QTransform t(m11, m12, m21, m22, dx, dy);
  return std::isfinite(m11 + m12 + m21 + m22 + dx + dy) ? t : QTransform();
}

class EmfPlayer {
 public:
  // The context maps the reference device onto the width × height target through frameToTarget.
  // Its object table gets the header's object count.
  EmfPlayer(const MetafileHeader& header, QPainter& painter, int width, int height)
      : gdi_(painter, frameToTarget(header, width, height), header.pixelsPerMm) {
    gdi_.setObjectCount(header.objectCount);
  }

  // Plays one record (the reader starts after its type and size); false ends the drawing.
  bool play(uint32_t type, RecordReader& in) {
    // A reference into the current device context: fields set through it change that context in
    // place, and saveDC copies them.
    auto& dc = gdi_.dc();
    switch (type) {
      // Returning false makes playEmf stop reading records.
      case kEof: return false;
      case kPolyBezier:
      case kPolygon:
      case kPolyline:
      case kPolyBezierTo:
      case kPolylineTo:
      case kPolyBezier16:
      case kPolygon16:
      case kPolyline16:
      case kPolyBezierTo16:
      case kPolylineTo16: poly(type, in); break;
      case kPolyPolyline:
      case kPolyPolygon:
      case kPolyPolyline16:
      case kPolyPolygon16: polyPoly(type, in); break;
      case kSetWindowExtEx: dc.windowExt = point(in); break;
      case kSetWindowOrgEx: dc.windowOrg = point(in); break;
      case kSetViewportExtEx: dc.viewportExt = point(in); break;
      case kSetViewportOrgEx: dc.viewportOrg = point(in); break;
      case kScaleViewportExtEx:
      case kScaleWindowExtEx: {
        const int xNum = in.i32(), xDen = in.i32(), yNum = in.i32(), yDen = in.i32();
        // A short record or a zero denominator leaves the extent as it was. For example, a window
        // extent (1000, 500) scaled by 1/2 and 3/1 becomes (500, 1500).
        if (!in.ok() || xDen == 0 || yDen == 0) break;
        QPointF& ext = type == kScaleWindowExtEx ? dc.windowExt : dc.viewportExt;
        ext = QPointF(ext.x() * xNum / xDen, ext.y() * yNum / yDen);
        break;
      }
      case kSetMapMode: dc.mapMode = int(in.u32()); break;
      // The value 2 selects an opaque background here, and on the lines below winding fill and
      // clockwise arcs; any other value selects the other choice.
      case kSetBkMode: dc.opaqueBackground = in.u32() == 2; break;
      case kSetPolyFillMode: dc.windingFill = in.u32() == 2; break;
      case kSetTextAlign: dc.textAlign = int(in.u32()); break;
      case kSetTextColor: dc.textColor = colorFromRef(in.u32()); break;
      case kSetBkColor: dc.backgroundColor = colorFromRef(in.u32()); break;
      case kSetArcDirection: dc.clockwiseArcs = in.u32() == 2; break;
      case kMoveToEx: gdi_.moveTo(point(in)); break;
      case kLineTo: gdi_.lineTo(point(in)); break;
      case kExcludeClipRect: gdi_.excludeClip(rect(in)); break;
      case kIntersectClipRect: gdi_.intersectClip(rect(in)); break;
      case kExtSelectClipRgn: clipRegion(in); break;
      case kSaveDC: gdi_.saveDC(); break;
      case kRestoreDC: gdi_.restoreDC(in.i32()); break;
      case kSetWorldTransform: dc.world = xform(in); break;
      case kModifyWorldTransform: {
        const QTransform t = xform(in);
        // Any other mode leaves the transform alone. Since xform gives the identity for a bad
        // matrix, modes 2 and 3 then change nothing, while mode 4 resets the transform.
        const uint32_t mode = in.u32();
        // Left multiplication applies the new transform first.
        if (mode == 1) dc.world = QTransform();
        else if (mode == 2) dc.world = t * dc.world;
        else if (mode == 3) dc.world = dc.world * t;
        else if (mode == 4) dc.world = t;
        break;
      }
      case kSelectObject: {
        const uint32_t index = in.u32();
        if (index & kStockObject) gdi_.selectStockObject(index & ~kStockObject);
        else gdi_.selectObject(index);
        break;
      }
      case kDeleteObject: gdi_.deleteObject(in.u32()); break;
      case kCreatePen: {
        const uint32_t index = in.u32();
        const int style = int(in.u32()), width = in.i32();
        // Skips the y part of the width point; only x is used, made positive.
        in.i32();
        gdi_.setObject(index, GdiPen{style, double(std::abs(width)), colorFromRef(in.u32())});
        break;
      }
      case kExtCreatePen: {
        const uint32_t index = in.u32();
        in.bytes(16);  // the pattern bitmap's offsets and sizes
        // Style bits 0..3 hold the line style, 8..11 the end cap and 12..15 the join, as qtPen
        // reads them; bits 16..19 hold the pen type.
        const int style = int(in.u32());
        const double width = in.u32();
        in.u32();  // brush style
        // A cosmetic pen (type bits 0) is one pixel wide whatever its width.
        gdi_.setObject(index, GdiPen{style & 0xFFFF, (style & 0xF0000) ? width : 0, colorFromRef(in.u32())});
        break;
      }
      case kCreateBrushIndirect: {
        const uint32_t index = in.u32();
        const int style = int(in.u32());
        const QColor color = colorFromRef(in.u32());
        // Fields are style, colour and hatch, in that order.
        gdi_.setObject(index, GdiBrush{style, color, int(in.u32())});
        break;
      }
      case kCreatePalette:
      case kCreateMonoBrush:
      // These take their slot as GdiOther. A later delete frees the slot, and selectObject ignores
      // GdiOther, so selecting one keeps the current pen, brush and font.
      case kCreateDibPatternBrushPt: gdi_.setObject(in.u32(), GdiOther{}); break;
      case kExtCreateFontIndirectW: {
        const uint32_t index = in.u32();
        // The wide form reads 32-bit fields and a UTF-16 face name.
        gdi_.setObject(index, readLogFont(in, true));
        break;
      }
      case kEllipse: gdi_.ellipse(rect(in)); break;
      case kRectangle: gdi_.rectangle(rect(in)); break;
      case kRoundRect: {
        const QRectF r = rect(in);
        const QPointF corner = point(in);
        // The corner's width and height are ellipse diameters; roundRect halves them into radii.
        gdi_.roundRect(r, QSizeF(corner.x(), corner.y()));
        break;
      }
      case kArc:
      case kChord:
      case kPie:
      case kArcTo: {
        const QRectF box = rect(in);
        const QPointF start = point(in), end = point(in);
        const auto kind = type == kArc ? GdiContext::ArcKind::Arc
                          : type == kChord ? GdiContext::ArcKind::Chord
                          : type == kPie   ? GdiContext::ArcKind::Pie
                                           : GdiContext::ArcKind::ArcTo;
        // Nothing is drawn unless the record held all six points.
        if (in.ok()) gdi_.arc(box, start, end, kind);
        break;
      }
      case kBitBlt:
      case kStretchBlt: blockTransfer(type == kStretchBlt, in); break;
      case kSetDiBitsToDevice: setDiBitsToDevice(in); break;
      case kStretchDiBits: stretchDiBits(in); break;
      case kBeginPath: gdi_.beginPath(); break;
      case kEndPath: gdi_.endPath(); break;
      case kCloseFigure: gdi_.closeFigure(); break;
      case kAbortPath: gdi_.abortPath(); break;
      case kFillPath: gdi_.fillPath(true, false); break;
      case kStrokeAndFillPath: gdi_.fillPath(true, true); break;
      case kStrokePath: gdi_.fillPath(false, true); break;
      case kSelectClipPath: gdi_.selectClipPath(int(in.u32())); break;
      case kExtTextOutA:
      case kExtTextOutW: text(type == kExtTextOutW, in); break;
      default: break;  // skipped by its size (EMF+ comments among them)
    }
    return true;
  }

 private:
  void poly(uint32_t type, RecordReader& in) {
    in.bytes(16);  // bounds
    // The 32-bit types (2..6) read 8-byte points; the 16-bit types (85..89) read 4-byte points.
    const bool wide = type < kPolyBezier16;
    const uint32_t count = in.u32();
    const auto list = readPoints(in, count, wide);
    // A record too short for its count draws nothing.
    if (list.size() != count) return;
    // A 16-bit type is shifted down by 83 onto its 32-bit twin; for example, kPolygon16 (86)
    // becomes kPolygon (3).
    switch (wide ? type : type - (kPolyBezier16 - kPolyBezier)) {
      case kPolyBezier: gdi_.polyBezier(list, false); break;
      case kPolygon: gdi_.polygons({list}); break;
      case kPolyline: gdi_.polyline(list, false); break;
      case kPolyBezierTo: gdi_.polyBezier(list, true); break;
      case kPolylineTo: gdi_.polyline(list, true); break;
      default: break;
    }
  }

  void polyPoly(uint32_t type, RecordReader& in) {
    in.bytes(16);  // bounds
    const bool wide = type == kPolyPolyline || type == kPolyPolygon;
    const uint32_t groups = in.u32(), total = in.u32();
    // Asked before the counts vector is sized from groups, a value taken from the file.
    if (!in.fits(groups, 4)) return;
    std::vector<uint32_t> counts(groups);
    // Summed in 64 bits, so large counts cannot wrap around to match total. Two counts of
    // 0x80000000 sum to 2^32, not 0.
    uint64_t sum = 0;
    for (auto& c : counts) sum += (c = in.u32());
    // A mismatch drops the whole record, so a partial set of groups is never drawn.
    if (sum != total) return;
    std::vector<std::vector<QPointF>> list;
    for (uint32_t c : counts) {
      auto group = readPoints(in, c, wide);
      if (group.size() != c) return;
      list.push_back(std::move(group));
    }
    if (type == kPolyPolygon || type == kPolyPolygon16) gdi_.polygons(list);
    else gdi_.polylines(list);
  }

  // A region of rectangles in device pixels, or none (with RGN_COPY: no clipping).
  void clipRegion(RecordReader& in) {
    // Under 32 bytes there is no region header, so no region is passed on. With mode 5 this clears
    // the clip.
    const uint32_t size = in.u32(), mode = in.u32();
    if (size < 32) return gdi_.setDeviceClip(std::nullopt, int(mode));
    in.bytes(8);  // header size, type
    const uint32_t count = in.u32();
    in.bytes(20);  // region size, bounds
    // Each rectangle takes 16 bytes.
    if (!in.fits(count, 16)) return;
    QPainterPath region;
    for (uint32_t i = 0; i < count; ++i) region.addRect(rect(in).normalized());
    gdi_.setDeviceClip(region, int(mode));
  }

  // Where a record keeps its DIB: header and rows, each an offset from the record's start and
  // a size.
  struct DibPlace {
    uint32_t headerAt, headerSize, rowsAt, rowsSize;
    // A DIB with no header bytes or no row bytes counts as absent.
    bool empty() const { return headerSize == 0 || rowsSize == 0; }
  };
  static DibPlace readPlace(RecordReader& in) {
    const uint32_t headerAt = in.u32(), headerSize = in.u32(), rowsAt = in.u32(), rowsSize = in.u32();
    return {headerAt, headerSize, rowsAt, rowsSize};
  }
  // size bytes at offset from the record's start; empty when they run past its end.
  static std::span<const uint8_t> recordBytes(const RecordReader& in, size_t recordStart, uint32_t offset, uint32_t size) {
    // A copy, so seeking does not move the caller's position. It shares the record's bounds, so an
    // offset past the record's end leaves it not ok.
    RecordReader field(in);
    field.seek(recordStart + offset);
    const auto bytes = field.bytes(size);
    return field.ok() ? bytes : std::span<const uint8_t>{};
  }
  // The DIB and the source rectangle in its rows.
  static std::pair<QImage, QRectF> recordDib(const RecordReader& in, size_t recordStart, const DibPlace& place,
                                             uint32_t usage, QPointF origin, QSizeF size) {
    const auto header = recordBytes(in, recordStart, place.headerAt, place.headerSize);
    const auto rows = recordBytes(in, recordStart, place.rowsAt, place.rowsSize);
    // A missing part gives a null image and an empty rectangle, which blit ignores.
    if (header.empty() || rows.empty()) return {};
    QImage image = dibImage(header, rows, usage);
    const QRectF source = dibSourceRect(header, image.height(), origin, size);
    return {std::move(image), source};
  }

  // BitBlt and StretchBlt: from a bitmap (StretchBlt with a source size of its own), or with
  // no bitmap, the pattern operation alone. Source coordinates go through the source transform,
  // taken here as a plain offset and scale.
  void blockTransfer(bool stretch, RecordReader& in) {
    // Type and size were already read. DIB offsets count from the record's first byte, so the
    // start is eight bytes back.
    const size_t recordStart = in.position() - 8;
    in.bytes(16);  // bounds
    const QPointF destinationOrigin = point(in), destinationSize = point(in);
    const QRectF destination(destinationOrigin, QSizeF(destinationSize.x(), destinationSize.y()));
    const uint32_t rop = in.u32();
    const QPointF sourceOrigin = point(in);
    const QTransform sourceTransform = xform(in);
    in.u32();  // background colour of a monochrome source
    const uint32_t usage = in.u32(), headerAt = in.u32(), headerSize = in.u32();
    if (!in.ok()) return;
    // Without a bitmap the fields after its header size may be left out.
    if (headerSize == 0) return gdi_.patternBlit(destination, rop);
    const uint32_t rowsAt = in.u32(), rowsSize = in.u32();
    const DibPlace place{headerAt, headerSize, rowsAt, rowsSize};
    // BitBlt copies without scaling, so its source is as large as its destination.
    const QPointF sourceSize = stretch ? point(in) : destinationSize;
    if (!in.ok()) return;
    const auto header = recordBytes(in, recordStart, place.headerAt, place.headerSize);
    const auto rows = recordBytes(in, recordStart, place.rowsAt, place.rowsSize);
    // mapRect gives the bounding rectangle of the transformed source.
    const QRectF source = sourceTransform.mapRect(QRectF(sourceOrigin, QSizeF(sourceSize.x(), sourceSize.y())));
    if (!header.empty() && !rows.empty()) gdi_.blit(dibImage(header, rows, usage), source, destination, rop);
  }

  void setDiBitsToDevice(RecordReader& in) {
    // Always drawn as a plain source copy; the one extent serves as both source and destination
    // size.
    const size_t recordStart = in.position() - 8;
    in.bytes(16);  // bounds
    const QPointF destination = point(in), sourceOrigin = point(in), extent = point(in);
    const DibPlace place = readPlace(in);
    const uint32_t usage = in.u32();
    if (!in.ok()) return;
    // The scan range is left aside: the rows the record holds are the ones drawn.
    const QSizeF size(extent.x(), extent.y());
    const auto [image, source] = recordDib(in, recordStart, place, usage, sourceOrigin, size);
    gdi_.blit(image, source, QRectF(destination, size), kSrcCopyRop);
  }

  void stretchDiBits(RecordReader& in) {
    const size_t recordStart = in.position() - 8;
    in.bytes(16);  // bounds
    const QPointF destinationOrigin = point(in), sourceOrigin = point(in), sourceExtent = point(in);
    const DibPlace place = readPlace(in);
    const uint32_t usage = in.u32(), rop = in.u32();
    const QPointF destinationExtent = point(in);
    if (!in.ok()) return;
    const QRectF destination(destinationOrigin, QSizeF(destinationExtent.x(), destinationExtent.y()));
    // With no DIB, only the raster operation on the destination is applied.
    if (place.empty()) return gdi_.patternBlit(destination, rop);
    const auto [image, source] =
        recordDib(in, recordStart, place, usage, sourceOrigin, QSizeF(sourceExtent.x(), sourceExtent.y()));
    gdi_.blit(image, source, destination, rop);
  }

  void text(bool wide, RecordReader& in) {
    const size_t recordStart = in.position() - 8;
    // Skips 28 bytes.
    in.bytes(16 + 4 + 8);  // bounds, graphics mode, scales
    const QPointF reference = point(in);
    const uint32_t chars = in.u32(), offset = in.u32(), options = in.u32();
    const QRectF box = rect(in);
    // An offset below 8 would point into the record's type and size.
    if (!in.ok() || offset < 8) return;
    RecordReader string(in);
    string.seek(recordStart + offset);
    // The count is widened first, so doubling a large chars value cannot overflow 32 bits.
    const auto bytes = string.bytes(size_t(chars) * (wide ? 2 : 1));
    if (!string.ok()) return;
    QString value;
    if (wide) {
      // Little-endian UTF-16 code units.
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) value += QChar(char16_t(bytes[i] | bytes[i + 1] << 8));
    } else {
      // ANSI bytes are decoded with the character set of the selected font.
      value = decodeAnsiText(bytes, gdi_.dc().font.charset);
    }
    // Option 0x2 (opaque) fills the box with the background colour. An empty box is treated as no
    // box.
    const bool opaqueBox = (options & 0x2) && !box.isEmpty();
    gdi_.text(reference, value, opaqueBox ? &box : nullptr);
  }

  GdiContext gdi_;
};

}  // namespace

void playEmf(std::span<const uint8_t> data, const MetafileHeader& header, QPainter& painter, int width, int height) {
  EmfPlayer player(header, painter, width, height);
  size_t at = header.recordsStart;
  // Each record needs at least its 8-byte type and size to be read.
  while (at + 8 <= data.size()) {
    RecordReader record(data, at);
    const uint32_t type = record.u32(), size = record.u32();
    // A record shorter than its type and size, or longer than the data, ends the drawing.
    if (size < 8 || size > data.size() - at) return;
    // The reader ends where this record ends, so field reads never run into the next record.
    RecordReader fields(data.first(at + size), at + 8);
    if (!player.play(type, fields)) return;
    // size is at least 8, so every pass moves forward.
    at += size;
  }
}

}  // namespace vm
