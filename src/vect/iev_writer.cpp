// Writing an objects block in the current version: header, the pictures the objects use, and
// the records deflated into the body.
#include <zlib.h>

#include <map>

#include "io/file_types.h"
#include "io/image_io.h"
#include "vect/iev_block.h"
#include "vect/iev_format.h"

namespace vm {

namespace {

// The view's picture indexes the objects use, renumbered in the order of first use.
class PictureTable {
 public:
  // Keeps a reference to pictureOf, so the function must outlive the table; writeIevBlock builds
  // the table from its own parameter.
  explicit PictureTable(const std::function<TIEBitmap*(int)>& pictureOf) : pictureOf_(pictureOf) {}

  // Returns the block slot for a view index, or -1 for a negative index or one whose picture is
  // null. Objects using view indexes 5, 2, 5 get slots 0, 1, 0; order becomes 5, 2, and index 5
  // counts two references.
  int use(int viewIndex) {
    if (viewIndex < 0 || !pictureOf_(viewIndex)) return -1;
    const auto [at, added] = slots_.emplace(viewIndex, int(order_.size()));
    if (added) order_.push_back(viewIndex);
    ++references_[viewIndex];
    return at->second;
  }
  const std::vector<int>& order() const { return order_; }
  // at() throws for an index never passed to use, so only indexes from order() may be asked.
  int references(int viewIndex) const { return references_.at(viewIndex); }
  TIEBitmap* picture(int viewIndex) const { return pictureOf_(viewIndex); }

 private:
  const std::function<TIEBitmap*(int)>& pictureOf_;
  std::map<int, int> slots_;
  std::map<int, int> references_;
  std::vector<int> order_;
};

void writeFont(IevBytesOut& out, const std::optional<TIELogFont>& font) {
  out.flag(font.has_value());
  if (font) writeLogFont(out, *font);
}

void writePoint(IevBytesOut& out, TPoint p) {
  out.i32(p.x);
  out.i32(p.y);
}

// Formatting references are written only when the reader can take them: one per character,
// each naming one of the memo's formats.
bool formatRefsUsable(const TIEVObject& o) {
  if (o.TextFormat.empty() || o.TextFormatRef.size() != size_t(o.Text.size())) return false;
  for (int r : o.TextFormatRef)
    if (r < 0 || size_t(r) >= o.TextFormat.size()) return false;
  return true;
}

class RecordWriter {
 public:
  RecordWriter(IevBytesOut& out, PictureTable& pictures) : out_(out), pictures_(pictures) {}

  // position becomes the record's handle field. Fields follow the current version's layout, with
  // TextEditable between the kind fields and the late kind fields, the order the reader takes them
  // in.
  void write(const TIEVObject& o, int position) {
    writeCommon(o, position);
    if (o.Kind == iekNONE) {
      // A record of kind iekNONE is a container: it is written holding no records.
      out_.i32(0);
      out_.flag(o.TextEditable);
      return;
    }
    writeKindFields(o);
    out_.flag(o.TextEditable);
    writeLateKindFields(o);
  }

 private:
  void writeCommon(const TIEVObject& o, int position) {
    out_.i32(position);  // the handle field: the record's place in the block
    out_.i32(o.x1);
    out_.i32(o.y1);
    out_.i32(o.x2);
    out_.i32(o.y2);
    out_.u8(o.Kind);
    out_.flag(o.AspectRatio);
    out_.u8(o.BlendOperation);
    out_.i32(o.Layer);
    out_.i32(o.GroupIndex);
    const TIEVSoftShadow& s = o.softShadow;
    out_.flag(s.Enabled);
    out_.f64(s.Radius);
    out_.i32(s.OffsetX);
    out_.i32(s.OffsetY);
    out_.i32(s.Intensity);
    // Bits 16..23 go first: the reader puts the first of the three bytes back into those bits.
    out_.u8(uint8_t(s.ShadowColor >> 16));
    out_.u8(uint8_t(s.ShadowColor >> 8));
    out_.u8(uint8_t(s.ShadowColor));
    // Latin-1 bytes after a byte count, the form the reader decodes names from.
    const std::string name = toSystemCodePage(QString::fromStdString(o.Name));
    out_.i32(int32_t(name.size()));
    out_.bytes({reinterpret_cast<const uint8_t*>(name.data()), name.size()});
    out_.i32(o.ID);
    out_.u32(o.PenColor);
    out_.u8(o.PenStyle);
    out_.i32(o.PenWidth);
    out_.u32(o.BrushColor);
    out_.u8(o.BrushStyle);
    out_.u8(uint8_t(o.Style.bits()));
    out_.i32(o.Transparency);
    out_.flag(o.BoxHighlight);
    out_.u8(o.FontQuality);
    out_.i32(int32_t(o.UserData.size()));
    out_.bytes(o.UserData);
  }

  void writeKindFields(const TIEVObject& o) {
    const TIEVObjectKind k = o.Kind;
    if (k == iekLINELABEL) {
      out_.u32(o.LabelBrushColor);
      out_.u8(o.LabelBrushStyle);
      out_.u8(o.LabelPosition);
      out_.u8(o.LabelBorder);
    }
    if (k == iekLINE || k == iekLINELABEL) {
      out_.u8(o.BeginShape);
      out_.u8(o.EndShape);
      out_.i32(o.ShapeWidth);
      out_.i32(o.ShapeHeight);
    }
    if (k == iekARC) {
      out_.f64(o.a1);
      out_.f64(o.a2);
    }
    if (k == iekBITMAP) {
      // The view's index is replaced by the block slot, which also registers the picture so the
      // block stores it.
      out_.i32(pictures_.use(o.BitmapIdx));
      out_.flag(o.BitmapBorder);
      writeIevText(out_, o.Text);
    }
    if (k == iekTEXT || k == iekLINELABEL || k == iekEXTENDED) writeTextFields(o);
    if (k == iekMEMO) writeMemoFields(o);
  }

  void writeTextFields(const TIEVObject& o) {
    out_.u8(o.TextAlign);
    out_.flag(o.TextAutoSize);
    writeIevText(out_, o.Text);
    writeFont(out_, o.LogFont);
    // A count of 0 tells the reader that no curve fields follow.
    out_.i32(int32_t(o.CurvedPos.size()));
    if (!o.CurvedPos.empty()) {
      for (const TDPoint& p : o.CurvedPos) {
        out_.f64(p.x);
        out_.f64(p.y);
      }
      out_.i32(o.CurvedCharRot);
      out_.flag(o.CurvedStretch);
    }
    out_.flag(o.MaintainTextAlignmentOnRotate);
  }

  void writeMemoFields(const TIEVObject& o) {
    writeIevText(out_, o.Text);
    writeFont(out_, o.LogFont);
    // When the references would not pass the reader's checks, they and the formats are both left
    // out: the reader then reads no references and a format count of 0.
    const bool refs = formatRefsUsable(o);
    out_.flag(refs);
    if (refs) {
      // One reference per character and no count: the reader takes their number from the text's
      // length.
      for (int r : o.TextFormatRef) out_.i32(r);
      out_.i32(int32_t(o.TextFormat.size()));
      for (const TIECharInfo& info : o.TextFormat) writeCharInfo(out_, info);
    } else {
      out_.i32(0);
    }
    out_.flag(o.FontLocked);
    out_.flag(o.TextAutoSize);
    out_.i32(o.LineSpace);
    out_.u32(o.MemoBorderColor);
    out_.u8(o.MemoBorderStyle);
    out_.u8(o.TextAlign);
    out_.i32(o.MemoFixedHeight);
    out_.flag(o.MemoHasBitmap);
    if (o.MemoHasBitmap) {
      out_.i32(pictures_.use(o.BitmapIdx));
      out_.flag(o.BitmapBorder);
    }
    // The reader fails any margin that is not finite or lies outside 0..100.
    for (double m : {o.MemoMarginLeft, o.MemoMarginTop, o.MemoMarginRight, o.MemoMarginBottom}) out_.f64(m);
    out_.u8(o.MemoCharsBrushStyle);
  }

  void writeLateKindFields(const TIEVObject& o) {
    switch (o.Kind) {
      case iekRULER:
        out_.u8(o.RulerUnit);
        out_.u8(o.RulerType);
        writeFont(out_, o.LogFont);
        break;
      case iekPOLYLINE:
        out_.i32(int32_t(o.PolyPoints.size()));
        for (TPoint p : o.PolyPoints) writePoint(out_, p);
        for (int c : {o.PolyBaseX1, o.PolyBaseY1, o.PolyBaseX2, o.PolyBaseY2}) out_.i32(c);
        out_.flag(o.PolyClosed);
        break;
      case iekANGLE:
        // Written without a count: the reader reads back as many points as AnglePoints holds.
        for (TPoint p : o.AnglePoints) writePoint(out_, p);
        writeFont(out_, o.LogFont);
        break;
      case iekEXTENDED:
        out_.flag(false);  // no plug-in data
        break;
      default:
        break;
    }
  }

  IevBytesOut& out_;
  PictureTable& pictures_;
};

// compressBound gives the worst-case size; compress2 lowers packedSize to the bytes actually
// produced, and only those are written.
bool deflateTo(TIEStream& stream, const std::vector<uint8_t>& body) {
  uLongf packedSize = compressBound(uLong(body.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, body.data(), uLong(body.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return false;
  return stream.WriteAll(packed.data(), packedSize);
}

// Four little-endian bytes, the form of the header's integer fields.
bool writeLE32(TIEStream& stream, uint32_t v) {
  IevBytesOut out;
  out.u32(v);
  return stream.WriteAll(out.data().data(), 4);
}

}  // namespace

// Builds the whole body first, so every picture the objects use is known before the header's
// picture count is written. Then writes the header, the pictures and the deflated body, and
// finally goes back to store the length.
bool writeIevBlock(TIEStream& stream, double scaleFactor, std::span<const TIEVObject* const> objects,
                   const std::function<TIEBitmap*(int)>& pictureOf) {
  PictureTable pictures(pictureOf);
  IevBytesOut body;
  body.i32(int32_t(objects.size()));
  RecordWriter records(body, pictures);
  for (size_t i = 0; i < objects.size(); ++i) records.write(*objects[i], int(i));

  // The stored length runs from here to the end of the deflated body, header included.
  const int64_t start = stream.Position();
  IevBytesOut header;
  header.bytes({reinterpret_cast<const uint8_t*>("IEV"), 3});
  header.u8(kIevVersion);
  header.u32(0);  // the length, filled in at the end
  header.f64(scaleFactor);
  header.i32(int32_t(pictures.order().size()));
  if (!stream.WriteAll(header.data().data(), header.data().size())) return false;
  for (int viewIndex : pictures.order()) {
    // Every stored slot has a reference count above 0, so the reader reads the picture that
    // follows it.
    if (!writeLE32(stream, uint32_t(pictures.references(viewIndex)))) return false;
    TImageIO io(pictures.picture(viewIndex));
    if (!io.SaveToStream(stream, ioPNG)) return false;
  }
  if (!deflateTo(stream, body.data())) return false;
  const int64_t end = stream.Position();
  // Patches the length at offset 4, after the three magic bytes and the version, then returns the
  // stream to the block's end.
  return stream.Seek(start + 4) && writeLE32(stream, uint32_t(end - start)) && stream.Seek(end);
}

}  // namespace vm
