// Memo characters on the clipboard: plain text with CR LF line ends, and our own block that
// keeps every character's format.
//
// The block for n characters is 282 x n + 2 bytes: the n UTF-16 units, a 16-bit zero, then one
// 280-byte record per unit, little-endian:
//   0 reference count (4, ignored on paste)   4 face-name length (1)   5 face name (255, UTF-8)
//   260 height (4, signed)   264 style bits (1: bold, italic, underline, strike-out)
//   268 colour (4)   272 background colour (4)   276 background brush style (1)
//   277 alignment (1); the other bytes are zero.
// Any program can put data under our name, so a block is checked whole before it is used.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "vect/vobject.h"

namespace vm {

inline constexpr char kMemoCharsMime[] = "application/x-vuemark-memo-chars";
inline constexpr int kMemoCharRecordSize = 280;  // the object files' character-format record

struct MemoChars {
  QString text;
  std::vector<TIECharInfo> formats;  // one per UTF-16 unit of text
};

QByteArray encodeMemoChars(const MemoChars& chars);
// nullopt for a block that is too short, lacks its terminator or holds an unknown brush style
// or alignment.
std::optional<MemoChars> decodeMemoChars(const QByteArray& block);

// Line feeds as CR LF, for other programs.
QString toClipboardText(const QString& text);
// Pasted text without its carriage returns.
QString fromClipboardText(const QString& text);

}  // namespace vm
