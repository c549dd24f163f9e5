/*
 * Packs a memo's characters and per-character formats into one clipboard block and back. The
 * layout is the text as little-endian 16-bit units, a zero unit, then one fixed-size format record
 * per character. Also converts line ends between the memo's LF and the clipboard's CRLF.
 */
#include "vect/memo_clipboard.h"

#include <QtEndian>
#include <cstring>
#include <span>

#include "vect/iev_format.h"

namespace vm {

static_assert(kMemoCharRecordSize == kCharInfoBytes);

QByteArray encodeMemoChars(const MemoChars& chars) {
  const qsizetype n = chars.text.size();
  // n characters take 2n bytes of text, 2 for the terminator and n records; 3 characters with
  // R-byte records give 3×(2+R)+2.
  QByteArray block(n * (2 + kMemoCharRecordSize) + 2, '\0');
  char* p = block.data();
  for (qsizetype i = 0; i < n; ++i) qToLittleEndian<quint16>(chars.text[i].unicode(), p + 2 * i);
  IevBytesOut records;
  for (qsizetype i = 0; i < n; ++i) writeCharInfo(records, chars.formats[size_t(i)], FaceNameBytes::Utf8);
  std::memcpy(p + 2 * n + 2, records.data().data(), records.data().size());
  return block;
}

std::optional<MemoChars> decodeMemoChars(const QByteArray& block) {
  const qsizetype size = block.size();
  const char* p = block.constData();
  qsizetype n = 0;
  while (2 * n + 2 <= size && qFromLittleEndian<quint16>(p + 2 * n) != 0) ++n;
  if (2 * n + 2 > size) return std::nullopt;  // no terminator
  // Checks that n records fit by dividing, so the multiplication cannot overflow.
  if ((size - 2 * n - 2) / kMemoCharRecordSize < n) return std::nullopt;
  MemoChars chars;
  chars.text.reserve(n);
  for (qsizetype i = 0; i < n; ++i) chars.text.append(QChar(qFromLittleEndian<quint16>(p + 2 * i)));
  const auto* records = reinterpret_cast<const uint8_t*>(p + 2 * n + 2);
  IevBytesIn in(std::span(records, size_t(n) * kMemoCharRecordSize));
  for (qsizetype i = 0; i < n; ++i) chars.formats.push_back(readCharInfo(in, FaceNameBytes::Utf8));
  if (!in.ok()) return std::nullopt;  // an enumeration byte out of its range
  return chars;
}

QString toClipboardText(const QString& text) {
  QString out = text;
  // Each LF becomes CRLF.
  out.replace(QChar(10), QStringLiteral("\r\n"));
  return out;
}

QString fromClipboardText(const QString& text) {
  QString out = text;
  // Every CR is removed, including one that stands alone.
  out.remove(QChar(13));
  return out;
}

}  // namespace vm
