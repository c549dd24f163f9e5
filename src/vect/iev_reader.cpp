// Reading an objects block: the header and pictures from the stream, then the inflated body
// record by record, each field behind the version that introduced it.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "io/file_types.h"
#include "io/image_io.h"
#include "io/stream_reader.h"
#include "vect/iev_block.h"
#include "vect/iev_format.h"

namespace vm {

namespace {

// The fewest bytes any record takes (the rectangle, kind, name length, ID, pen, brush and
// style of the oldest version): counts of records are checked against it.
constexpr size_t kMinRecordBytes = 40;
constexpr size_t kInflateChunk = 64 * 1024;
constexpr size_t kBmpFileHeaderBytes = 14;

// Fields start cleared; those with a value of their own for versions that lack them get it.
TIEVObject clearedRecord() {
  TIEVObject o;
  o.x2 = o.y2 = 0;
  o.ShapeWidth = o.ShapeHeight = 0;
  o.LabelBrushColor = 0;
  o.LabelPosition = ielBegin;
  o.LabelBorder = ielNone;
  o.PenColor = o.BrushColor = o.MemoBorderColor = 0;
  o.PenWidth = 0;
  o.BrushStyle = bsSolid;
  o.a2 = 0;
  o.FontLocked = false;
  o.CurvedCharRot = 0;
  o.CurvedStretch = false;
  o.Style = {};
  o.RulerType = iertRuler;
  o.AnglePoints = {};
  o.LogFont.reset();
  return o;  // Transparency 255, TextEditable, the shadow and MemoCharsBrushStyle keep theirs
}

TIELogFont arialOf(int height) {
  TIELogFont f;
  f.Height = height;
  f.FaceName = QStringLiteral("Arial");
  return f;
}

// Inflates the zlib stream at the stream's position, leaving the stream just after it.
bool inflateBody(TIEStream& stream, std::vector<uint8_t>& body, std::string& why) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return why = "cannot start the inflater", false;
  std::vector<uint8_t> input(kInflateChunk);
  int status = Z_OK;
  while (status == Z_OK) {
    if (z.avail_in == 0) {
      z.avail_in = uInt(stream.Read(input.data(), input.size()));
      z.next_in = input.data();
      if (z.avail_in == 0) break;
    }
    const size_t before = body.size();
    if (before >= kMaxBodyBytes) break;
    body.resize(std::min(before + kInflateChunk, kMaxBodyBytes));
    z.next_out = body.data() + before;
    z.avail_out = uInt(body.size() - before);
    status = inflate(&z, Z_NO_FLUSH);
    body.resize(body.size() - z.avail_out);
    if (status == Z_BUF_ERROR) status = Z_OK;  // no progress this round: more input or room follows
  }
  const int64_t unused = z.avail_in;
  inflateEnd(&z);
  if (status != Z_STREAM_END)
    return why = body.size() >= kMaxBodyBytes ? "the objects take too much room"
                                              : "the objects' compressed data is damaged",
           false;
  stream.Seek(stream.Position() - unused);
  return true;
}

class RecordReader {
 public:
  RecordReader(IevBytesIn& in, int version, size_t pictures, std::vector<TIEVObject>& out)
      : in_(in), v_(version), pictures_(pictures), out_(out) {}

  // One record (and, for iekNONE, the records nested in it); false once anything failed.
  bool read(int depth) {
    TIEVObject o = clearedRecord();
    readCommon(o);
    if (!in_.ok()) return false;
    if (o.Kind == iekNONE) return readNested(depth);
    readKindFields(o);
    o.TextEditable = v_ >= 74 ? in_.flag() : true;
    readLateKindFields(o);
    if (!in_.ok()) return false;
    normaliseRect(o);
    out_.push_back(std::move(o));
    return true;
  }

 private:
  int coordinate() {
    const int32_t c = in_.i32();
    if (c < -kMaxCoordinate || c > kMaxCoordinate) in_.fail();
    return c;
  }
  TPoint point() {
    const int x = coordinate();
    return TPoint{x, coordinate()};
  }
  double finite() {
    const double d = in_.f64();
    if (!std::isfinite(d)) in_.fail();
    return d;
  }
  double margin() {
    const double d = finite();
    if (d < 0 || d > 100) in_.fail();
    return d;
  }
  bool wide() const { return v_ >= 85; }
  QString text() { return readIevText(in_, wide()); }
  std::optional<TIELogFont> font() {
    if (!in_.flag()) return std::nullopt;
    return readLogFont(in_, wide());
  }
  int pictureIndex() {
    const int32_t idx = in_.i32();
    if (idx < -1 || (idx >= 0 && size_t(idx) >= pictures_)) in_.fail();
    return idx;
  }

  // Items 1 to 12: every record has them.
  void readCommon(TIEVObject& o) {
    if (v_ >= 60) in_.i32();  // the handle it had when written
    o.x1 = coordinate();
    o.y1 = coordinate();
    o.x2 = coordinate();
    o.y2 = coordinate();
    o.Kind = in_.enumeration(iekEXTENDED);
    if (v_ >= 77) o.AspectRatio = in_.flag();
    // Blend operations other than ielNormal are kept as they stand: nothing indexes by them.
    if (v_ >= 82) o.BlendOperation = TIERenderOperation(in_.u8());
    if (v_ >= 83) o.Layer = in_.i32();
    if (v_ >= 86) o.GroupIndex = in_.i32();
    if (v_ >= 61) {
      o.softShadow.Enabled = in_.flag();
      o.softShadow.Radius = finite();
      o.softShadow.OffsetX = coordinate();
      o.softShadow.OffsetY = coordinate();
    }
    if (v_ >= 79) {
      o.softShadow.Intensity = in_.i32();
      const std::span<const uint8_t> bgr = in_.bytes(3);
      if (in_.ok()) o.softShadow.ShadowColor = TColor(bgr[2]) | TColor(bgr[1]) << 8 | TColor(bgr[0]) << 16;
    }
    const std::span<const uint8_t> name = in_.bytes(in_.count(in_.i32(), 1));
    o.Name = fromSystemCodePage(name).toStdString();
    o.ID = in_.i32();
    o.PenColor = in_.u32();
    o.PenStyle = in_.enumeration(psAlternate);
    o.PenWidth = in_.i32();
    o.BrushColor = in_.u32();
    o.BrushStyle = in_.enumeration(bsDiagCross);
    o.Style = styleFromBits(in_.u8());
    if (v_ >= 61) o.Transparency = std::clamp(in_.i32(), 0, 255);
    if (v_ >= 64) o.BoxHighlight = in_.flag();
    if (v_ >= 81) o.FontQuality = in_.enumeration(iefqProof);
    if (v_ >= 73) {
      const int32_t n = in_.i32();  // nothing follows a length of 0 or less
      if (n > 0) {
        const std::span<const uint8_t> data = in_.bytes(in_.count(n, 1));
        o.UserData.assign(data.begin(), data.end());
      }
    }
  }

  static TIEVStyle styleFromBits(uint8_t bits) {
    TIEVStyle s;
    for (TIEVStyleItems i : {ievsSelectable, ievsMoveable, ievsSizeable, ievsVisible, ievsHideGrips})
      if (bits & (1u << unsigned(i))) s.include(i);
    return s;
  }

  bool readNested(int depth) {
    const size_t n = in_.count(in_.i32(), kMinRecordBytes);
    if (v_ >= 74) in_.flag();  // the container's own TextEditable: it makes no object
    if (depth + 1 > kMaxNesting) in_.fail();
    for (size_t i = 0; i < n && in_.ok(); ++i) read(depth + 1);
    return in_.ok();
  }

  // Item 13.
  void readKindFields(TIEVObject& o) {
    const TIEVObjectKind k = o.Kind;
    if (k == iekLINELABEL && v_ >= 80) {
      o.LabelBrushColor = in_.u32();
      o.LabelBrushStyle = in_.enumeration(bsDiagCross);
      o.LabelPosition = in_.enumeration(ielEnd);
      o.LabelBorder = in_.enumeration(ielEllipse);
    }
    if (k == iekLINE || k == iekLINELABEL) {
      o.BeginShape = in_.enumeration(iesOutArrow);
      o.EndShape = in_.enumeration(iesOutArrow);
      o.ShapeWidth = in_.i32();
      o.ShapeHeight = in_.i32();
    }
    if (k == iekARC) {
      o.a1 = finite();
      o.a2 = finite();
    }
    if (k == iekBITMAP) {
      o.BitmapIdx = pictureIndex();
      if (v_ >= 66) o.BitmapBorder = in_.flag();
      if (v_ >= 70) o.Text = text();
    }
    if (k == iekTEXT || k == iekLINELABEL || k == iekEXTENDED) readTextFields(o);
    if (k == iekMEMO) readMemoFields(o);
  }

  void readTextFields(TIEVObject& o) {
    if (v_ >= 52) o.TextAlign = in_.enumeration(iejJustify);
    if (v_ >= 57) o.TextAutoSize = in_.flag();
    o.Text = text();
    o.LogFont = font();
    if (v_ >= 63) {
      const int32_t n = in_.i32();  // the curve's fields follow only a length above 0
      if (n > 0) {
        o.CurvedPos.resize(in_.count(n, 16));
        for (TDPoint& p : o.CurvedPos) p = TDPoint{finite(), finite()};
        o.CurvedCharRot = in_.i32();
        if (v_ >= 87) o.CurvedStretch = in_.flag();
      }
    }
    if (v_ >= 84) o.MaintainTextAlignmentOnRotate = in_.flag();
  }

  void readMemoFields(TIEVObject& o) {
    o.Text = text();
    o.LogFont = font();
    const bool hasRefs = v_ >= 67 ? in_.flag() : true;
    if (hasRefs) {
      o.TextFormatRef.resize(in_.count(int32_t(o.Text.size()), 4));
      for (int& r : o.TextFormatRef) r = in_.i32();
    }
    o.TextFormat.resize(in_.count(in_.i32(), kCharInfoBytes));
    for (TIECharInfo& info : o.TextFormat) {
      info = readCharInfo(in_);
      info.refcount = 0;  // a file's counts are not used: the memo counts its own
    }
    checkFormatRefs(o);
    o.FontLocked = in_.flag();
    o.TextAutoSize = in_.flag();
    o.LineSpace = in_.i32();
    o.MemoBorderColor = in_.u32();
    o.MemoBorderStyle = in_.enumeration(psAlternate);
    o.TextAlign = in_.enumeration(iejJustify);
    o.MemoFixedHeight = in_.i32();
    if (v_ >= 73) {
      o.MemoHasBitmap = in_.flag();
      if (o.MemoHasBitmap) {
        o.BitmapIdx = pictureIndex();
        o.BitmapBorder = in_.flag();
      }
    }
    if (v_ >= 72) {
      o.MemoMarginLeft = margin();
      o.MemoMarginTop = margin();
      o.MemoMarginRight = margin();
      o.MemoMarginBottom = margin();
    }
    o.MemoCharsBrushStyle = v_ >= 76 ? in_.enumeration(bsDiagCross) : bsSolid;
  }

  // References name a record of the memo's own formats. A memo without formats has no use
  // for references (old files store them regardless): they are dropped.
  void checkFormatRefs(TIEVObject& o) {
    if (o.TextFormat.empty()) return o.TextFormatRef.clear();
    for (int r : o.TextFormatRef)
      if (r < 0 || size_t(r) >= o.TextFormat.size()) return in_.fail();
  }

  // Item 15.
  void readLateKindFields(TIEVObject& o) {
    switch (o.Kind) {
      case iekRULER:
        if (v_ >= 53) {
          o.RulerUnit = in_.enumeration(ieuMillimeters);
          o.RulerType = in_.enumeration(iertQuoteEnd);
        }
        if (v_ >= 65) o.LogFont = font();
        if (!o.LogFont) o.LogFont = arialOf(12);
        break;
      case iekPOLYLINE:
        if (v_ < 56) break;
        o.PolyPoints.resize(in_.count(in_.i32(), 8));
        for (TPoint& p : o.PolyPoints) p = point();
        o.PolyBaseX1 = coordinate();
        o.PolyBaseY1 = coordinate();
        o.PolyBaseX2 = coordinate();
        o.PolyBaseY2 = coordinate();
        if (v_ >= 59) o.PolyClosed = in_.flag();
        break;
      case iekANGLE:
        if (v_ >= 58)
          for (TPoint& p : o.AnglePoints) p = point();
        if (v_ >= 75) o.LogFont = font();
        if (!o.LogFont) o.LogFont = arialOf(10);
        break;
      case iekEXTENDED:
        // This viewer has no plug-in objects: one that carries plug-in data cannot be read.
        if (v_ >= 78 && in_.flag()) in_.fail();
        break;
      default:
        break;
    }
  }

  IevBytesIn& in_;
  const int v_;
  const size_t pictures_;
  std::vector<TIEVObject>& out_;
};

// A picture as the block stores it: a PNG file (a BMP file before version 51), then, in
// versions 55 to 60, its alpha rows deflated, bottom row first.
std::shared_ptr<TIEBitmap> readPicture(TIEStream& stream, int version, std::string& why) {
  auto picture = std::make_shared<TIEBitmap>();
  const int64_t start = stream.Position();
  TImageIO io(picture.get());
  if (!io.LoadFromStream(stream, version < 51 ? ioBMP : ioPNG))
    return why = "a picture is damaged: " + io.LastError(), nullptr;
  if (version < 51) {
    // The BMP reader may stop before the end of the file; its header says where that is.
    StreamReader header(stream);
    header.seek(start + 2);
    const uint32_t fileSize = header.u32le();
    if (!header.ok() || fileSize < kBmpFileHeaderBytes || int64_t(fileSize) > stream.Size() - start)
      return why = "a picture's length is damaged", nullptr;
    stream.Seek(start + fileSize);
  }
  if (version < 55 || version > 60) return picture;
  StreamReader in(stream);
  const int32_t length = in.i32le();
  if (!in.ok() || length < 0 || length > in.remaining()) return why = "a picture's alpha block is damaged", nullptr;
  std::vector<uint8_t> packed(size_t(length), 0);
  in.read(packed.data(), packed.size());
  const int w = picture->Width(), h = picture->Height();
  std::vector<uint8_t> rows(size_t(w) * size_t(h));
  uLongf produced = uLongf(rows.size());
  if (!in.ok() || uncompress(rows.data(), &produced, packed.data(), uLong(packed.size())) != Z_OK ||
      produced != rows.size())
    return why = "a picture's alpha block is damaged", nullptr;
  TIEBitmap* alpha = picture->AlphaChannel();
  for (int y = 0; y < h; ++y) std::memcpy(alpha->Scanline(h - 1 - y), rows.data() + size_t(y) * size_t(w), size_t(w));
  return picture;
}

bool readPictures(TIEStream& stream, int version, IevBlock& block, std::string& why) {
  StreamReader in(stream);
  const int32_t count = in.i32le();
  if (!in.ok() || count < 0 || count > in.remaining() / 4) return why = "the picture count is damaged", false;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t references = in.i32le();
    if (!in.ok()) return why = "the pictures are cut short", false;
    std::shared_ptr<TIEBitmap> picture;
    if (references > 0 && !(picture = readPicture(stream, version, why))) return false;
    block.Pictures.push_back(std::move(picture));
  }
  return true;
}

}  // namespace

bool readIevBlock(TIEStream& stream, IevBlock& block, std::string& why) {
  StreamReader in(stream);
  uint8_t magic[4];
  in.read(magic, 4);
  if (!in.ok() || std::memcmp(magic, "IEV", 3) != 0) return why = "not a vector objects block", false;
  const int version = magic[3];
  if (version < kIevOldestVersion || version > kIevVersion) return why = "unknown vector objects version", false;
  in.u32le();  // the block's length: the body runs to the end of the zlib stream
  if (version == kIevOldestVersion) {
    block.ScaleFactor = in.i32le();
  } else {
    const uint64_t bits = in.u64le();
    std::memcpy(&block.ScaleFactor, &bits, 8);
  }
  if (!in.ok()) return why = "the vector objects header is cut short", false;
  if (!std::isfinite(block.ScaleFactor) || block.ScaleFactor <= 0) return why = "the scale factor is damaged", false;
  if (!readPictures(stream, version, block, why)) return false;

  std::vector<uint8_t> body;
  if (!inflateBody(stream, body, why)) return false;
  IevBytesIn records(body);
  RecordReader reader(records, version, block.Pictures.size(), block.Objects);
  const size_t n = records.count(records.i32(), kMinRecordBytes);
  for (size_t i = 0; i < n && records.ok(); ++i) reader.read(0);
  if (!records.ok()) return why = "an object record is damaged", false;
  // An object naming a slot without a picture has none.
  for (TIEVObject& o : block.Objects)
    if (o.BitmapIdx >= 0 && !block.Pictures[size_t(o.BitmapIdx)]) o.BitmapIdx = -1;
  return true;
}

}  // namespace vm
