#include "vect/memo_clipboard.h"

#include <QtEndian>
#include <cstring>

namespace vm {

namespace {

constexpr int kMaxFaceBytes = 255;
enum RecordOffset {
  kRefCount = 0,
  kNameLength = 4,
  kName = 5,
  kHeight = 260,
  kStyle = 264,
  kColor = 268,
  kBrushColor = 272,
  kBrushStyle = 276,
  kAlign = 277,
};
constexpr uint8_t kStyleMask = 0x0F;

// The face name's UTF-8 bytes, cut at a character boundary to fit the field.
QByteArray faceBytes(const QString& name) {
  QByteArray bytes = name.toUtf8();
  int n = int(std::min<qsizetype>(bytes.size(), kMaxFaceBytes));
  while (n > 0 && n < bytes.size() && (uint8_t(bytes[n]) & 0xC0) == 0x80) --n;  // not inside a sequence
  return bytes.left(n);
}

void writeRecord(char* r, const TIECharInfo& f) {
  qToLittleEndian<qint32>(f.refcount, r + kRefCount);
  const QByteArray name = faceBytes(f.name);
  r[kNameLength] = char(name.size());
  std::memcpy(r + kName, name.constData(), size_t(name.size()));
  qToLittleEndian<qint32>(f.height, r + kHeight);
  r[kStyle] = char(f.style.bits() & kStyleMask);
  qToLittleEndian<quint32>(f.color, r + kColor);
  qToLittleEndian<quint32>(f.brushColor, r + kBrushColor);
  r[kBrushStyle] = char(f.brushStyle);
  r[kAlign] = char(f.align);
}

std::optional<TIECharInfo> readRecord(const char* r) {
  const uint8_t brushStyle = uint8_t(r[kBrushStyle]), align = uint8_t(r[kAlign]);
  if (brushStyle > bsDiagCross || align > iejJustify) return std::nullopt;
  TIECharInfo f;
  f.refcount = qFromLittleEndian<qint32>(r + kRefCount);
  f.name = QString::fromUtf8(r + kName, uint8_t(r[kNameLength]));
  f.height = qFromLittleEndian<qint32>(r + kHeight);
  f.style = TFontStyles::fromBits(uint8_t(r[kStyle]) & kStyleMask);
  f.color = qFromLittleEndian<quint32>(r + kColor);
  f.brushColor = qFromLittleEndian<quint32>(r + kBrushColor);
  f.brushStyle = TBrushStyle(brushStyle);
  f.align = TIEAlignment(align);
  return f;
}

}  // namespace

QByteArray encodeMemoChars(const MemoChars& chars) {
  const qsizetype n = chars.text.size();
  QByteArray block(n * (2 + kMemoCharRecordSize) + 2, '\0');
  char* p = block.data();
  for (qsizetype i = 0; i < n; ++i) qToLittleEndian<quint16>(chars.text[i].unicode(), p + 2 * i);
  char* records = p + 2 * n + 2;
  for (qsizetype i = 0; i < n; ++i) writeRecord(records + i * kMemoCharRecordSize, chars.formats[size_t(i)]);
  return block;
}

std::optional<MemoChars> decodeMemoChars(const QByteArray& block) {
  const qsizetype size = block.size();
  const char* p = block.constData();
  qsizetype n = 0;
  while (2 * n + 2 <= size && qFromLittleEndian<quint16>(p + 2 * n) != 0) ++n;
  if (2 * n + 2 > size) return std::nullopt;  // no terminator
  if ((size - 2 * n - 2) / kMemoCharRecordSize < n) return std::nullopt;
  MemoChars chars;
  chars.text.reserve(n);
  for (qsizetype i = 0; i < n; ++i) chars.text.append(QChar(qFromLittleEndian<quint16>(p + 2 * i)));
  const char* records = p + 2 * n + 2;
  for (qsizetype i = 0; i < n; ++i) {
    std::optional<TIECharInfo> f = readRecord(records + i * kMemoCharRecordSize);
    if (!f) return std::nullopt;
    chars.formats.push_back(std::move(*f));
  }
  return chars;
}

QString toClipboardText(const QString& text) {
  QString out = text;
  out.replace(QChar(10), QStringLiteral("\r\n"));
  return out;
}

QString fromClipboardText(const QString& text) {
  QString out = text;
  out.remove(QChar(13));
  return out;
}

}  // namespace vm
