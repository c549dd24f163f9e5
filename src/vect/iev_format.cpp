/*
 * Encodes and decodes the fixed records inside an objects block body: length-prefixed texts,
 * logical-font records and 280-byte character-format records. Each comes as a writer and reader
 * pair that must agree byte for byte. Writers append to an IevBytesOut. Readers pull from an
 * IevBytesIn; once its cursor fails they keep getting zeros, so a caller checks ok() once after a
 * whole record. Writers always produce UTF-16 texts and face names, while readers take a wide flag
 * so byte-coded data still loads.
 */
#include "vect/iev_format.h"

#include <algorithm>

namespace vm {

namespace {

constexpr int kFaceNameUnits = 32;
constexpr int kCharInfoNameBytes = 255;
constexpr int kMaxWeight = 1000;

// Bit n of the byte includes the style whose enumeration value is n; higher bits are ignored, and
// readCharInfo masks them off before calling.
TFontStyles stylesFromBits(uint8_t bits) {
  TFontStyles s;
  for (TFontStyle f : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
    if (bits & (1u << unsigned(f))) s.include(f);
  return s;
}

}  // namespace

// Each UTF-16 unit becomes one byte, so the byte count equals text.size().
std::string toSystemCodePage(const QString& text) { return text.toLatin1().toStdString(); }

QString fromSystemCodePage(std::span<const uint8_t> bytes) {
  return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Always writes the wide form: a unit count, then two little-endian bytes per UTF-16 unit, which
// is what readIevText expects with wide set.
void writeIevText(IevBytesOut& out, const QString& text) {
  out.i32(int32_t(text.size()));
  for (QChar c : text) {
    out.u8(uint8_t(c.unicode()));
    out.u8(uint8_t(c.unicode() >> 8));
  }
}

QString readIevText(IevBytesIn& in, bool wide) {
  // The count must fit in what is left: a count of 10 with wide set needs 20 bytes left, otherwise
  // the cursor fails and n is 0.
  const size_t n = in.count(in.i32(), wide ? 2 : 1);
  const std::span<const uint8_t> raw = in.bytes(wide ? n * 2 : n);
  // raw is empty after a failure, so nothing below may index it.
  if (!in.ok()) return {};
  if (!wide) return fromSystemCodePage(raw);
  QString text(qsizetype(n), Qt::Uninitialized);
  // Low byte first: bytes 0x41, 0x00 give U+0041.
  for (size_t i = 0; i < n; ++i) text[qsizetype(i)] = QChar(char16_t(raw[2 * i] | raw[2 * i + 1] << 8));
  return text;
}

void writeLogFont(IevBytesOut& out, const TIELogFont& font) {
  out.i32(font.Height);
  out.zeros(12);  // width, escapement, orientation
  out.i32(font.Weight);
  out.flag(font.Italic);
  out.flag(font.Underline);
  out.flag(font.StrikeOut);
  out.u8(font.CharSet);
  out.zeros(2);  // output and clipping precision
  out.u8(font.Quality);
  out.u8(0);  // pitch and family
  const QString face = TIELogFont::fittingFaceName(font.FaceName);
  for (int i = 0; i < kFaceNameUnits; ++i) {
    const char16_t c = i < face.size() ? face[i].unicode() : 0;
    out.u8(uint8_t(c));
    out.u8(uint8_t(c >> 8));
  }
}

// Reads 28 bytes of fixed fields, then a face name of 32 bytes (60 in all) or 64 bytes when wide
// (92 in all), the layout writeLogFont produces.
TIELogFont readLogFont(IevBytesIn& in, bool wide) {
  TIELogFont font;
  font.Height = in.i32();
  in.bytes(12);
  // Weights outside 0..1000 are pulled into range instead of failing the read.
  font.Weight = std::clamp(in.i32(), 0, kMaxWeight);
  font.Italic = in.flag();
  font.Underline = in.flag();
  font.StrikeOut = in.flag();
  font.CharSet = in.u8();
  in.bytes(2);
  font.Quality = in.u8();
  in.u8();
  const std::span<const uint8_t> face = in.bytes(wide ? kFaceNameUnits * 2 : kFaceNameUnits);
  // face is empty when the cursor failed; the partly filled font is returned for the caller to
  // reject through ok().
  if (!in.ok()) return font;
  QString name;
  for (int i = 0; i < kFaceNameUnits; ++i) {
    const char16_t c = wide ? char16_t(face[2 * i] | face[2 * i + 1] << 8) : char16_t(face[i]);
    if (c == 0) break;
    name += QChar(c);  // a byte of the system code page is the same Unicode character
  }
  font.FaceName = TIELogFont::fittingFaceName(name);
  return font;
}

namespace {

// Cuts the name to the 255-byte field. For UTF-8 the cut steps back past continuation bytes: if
// byte 255 continues a two-byte character starting at byte 254, n drops to 254 and that character
// is left out whole.
std::string faceNameBytes(const QString& name, FaceNameBytes encoding) {
  if (encoding == FaceNameBytes::SystemCodePage) {
    std::string bytes = toSystemCodePage(name);
    bytes.resize(std::min<size_t>(bytes.size(), kCharInfoNameBytes));
    return bytes;
  }
  const QByteArray utf8 = name.toUtf8();
  size_t n = std::min<size_t>(size_t(utf8.size()), kCharInfoNameBytes);
  while (n > 0 && n < size_t(utf8.size()) && (uint8_t(utf8[qsizetype(n)]) & 0xC0) == 0x80) --n;  // not inside a sequence
  return std::string(utf8.constData(), n);
}

}  // namespace

void writeCharInfo(IevBytesOut& out, const TIECharInfo& info, FaceNameBytes encoding) {
  out.i32(info.refcount);
  const std::string name = faceNameBytes(info.name, encoding);
  // The name is at most 255 bytes, so its length fits the byte, and the padding brings the field
  // to 255 bytes whatever the length.
  out.u8(uint8_t(name.size()));
  out.bytes({reinterpret_cast<const uint8_t*>(name.data()), name.size()});
  out.zeros(kCharInfoNameBytes - name.size());
  out.i32(info.height);
  out.u8(uint8_t(info.style.bits()));
  out.zeros(3);
  out.u32(info.color);
  out.u32(info.brushColor);
  out.u8(info.brushStyle);
  out.u8(info.align);
  out.zeros(2);
}

// Mirrors writeCharInfo's 280 bytes: 4 count, 1 length, 255 name, 4 height, 1 style, 3 padding, 4
// and 4 colours, 1 brush style, 1 alignment, 2 padding.
TIECharInfo readCharInfo(IevBytesIn& in, FaceNameBytes encoding) {
  TIECharInfo info;
  info.refcount = in.i32();
  const uint8_t nameLength = in.u8();
  const std::span<const uint8_t> name = in.bytes(kCharInfoNameBytes);
  if (in.ok()) {
    // A length byte can never exceed the 255-byte field, so first() stays in range.
    const std::span<const uint8_t> used = name.first(nameLength);
    info.name = encoding == FaceNameBytes::SystemCodePage
                    ? fromSystemCodePage(used)
                    : QString::fromUtf8(reinterpret_cast<const char*>(used.data()), qsizetype(used.size()));
  }
  info.height = in.i32();
  info.style = stylesFromBits(in.u8() & 0x0F);
  in.bytes(3);
  info.color = in.u32();
  info.brushColor = in.u32();
  // A byte above the last enumerator fails the cursor instead of giving an out-of-range value.
  info.brushStyle = in.enumeration(bsDiagCross);
  info.align = in.enumeration(iejJustify);
  in.bytes(2);
  return info;
}

}  // namespace vm
