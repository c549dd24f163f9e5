// The character formats of a memo. TextFormat holds shared records; TextFormatRef gives each
// character (UTF-16 unit) the index of its record. A character that needs a format takes an
// existing record equal in everything but the reference count, else a new record is appended.
// Records no character uses are dropped and the indexes above them lowered.
//
// Fonts: a record's height is a logical-font height at zoom 1: negative = the character (em)
// height in pixels, positive = the cell height (ascent + descent), 0 = the default size.
#pragma once

#include <QFont>
#include <QString>
#include <vector>

#include "vect/vobject.h"

namespace vm {

// The em height in pixels of a logical height of 0.
inline constexpr int kDefaultEmPixels = 12;

// Whether two records format characters alike (the reference count is not compared).
bool sameFormat(const TIECharInfo& a, const TIECharInfo& b);
// The index of a record formatting like wanted, appended when there is none. Reference counts
// are left to the caller.
int shareFormat(std::vector<TIECharInfo>& formats, const TIECharInfo& wanted);
// Gives character pos the format wanted, sharing records and keeping the counts.
void setCharFormat(std::vector<TIECharInfo>& formats, std::vector<int>& refs, int pos, const TIECharInfo& wanted);
// Drops the records no character refers to, lowers the indexes above them and sets every
// count to the number of characters using the record.
void removeUnusedFormats(std::vector<TIECharInfo>& formats, std::vector<int>& refs);

// The format a memo's characters have without formatting of their own: the object's font,
// PenColor, BrushColor with MemoCharsBrushStyle, and TextAlign.
TIECharInfo defaultCharInfo(const TIEVObject& o);
// One entry per character and every entry naming a record.
bool formattingConsistent(const QString& text, const std::vector<TIECharInfo>& formats, const std::vector<int>& refs);
// Makes a memo's formatting usable for editing: an unformatted memo gets one record, its
// default format, for all characters (none for an empty text); missing or bad entries of a
// damaged formatting take the default format.
void ensureFormatting(TIEVObject& o);
// The record of character pos, or fallback when the formatting does not name one.
const TIECharInfo& formatAt(const std::vector<TIECharInfo>& formats, const std::vector<int>& refs, int pos,
                            const TIECharInfo& fallback);

// The Qt font of a face, logical height and styles; antialias chooses smoothed glyphs.
QFont qFontOf(const QString& name, int logicalHeight, TFontStyles style, bool antialias = true);
inline QFont qFontOf(const TIECharInfo& f, bool antialias = true) {
  return qFontOf(f.name, f.height, f.style, antialias);
}
// The logical height (negative, the em height) and styles of a Qt font, taken into a record
// whose colours and alignment stay as they are.
void takeFont(TIECharInfo& f, const QFont& font);
// A logical height multiplied by a zoom, truncated; never 0, which would mean the default size.
int scaledLogicalHeight(int logicalHeight, double zoom);

}  // namespace vm
