// The line layout of a memo, in bitmap pixels at zoom 1 with (0, 0) the memo's top left pixel.
// Drawing multiplies the result by the zoom; the in-place editor shares the text and
// formatting buffers with the object and uses the same layout for its caret and hit tests.
//
// Every character is measured in its own font (all in the default font when the memo's font
// is locked), a control character as a space, a surrogate pair as one character on its first
// half. A line feed ends a line; a line that would
// reach the right edge of the text area breaks after its last space (which stays at the end
// of the line) or, without one, inside the word. Lines are aligned left, right, centred or
// justified; the last line of a paragraph or of the text stays left when justified.
//
// Measurements are cached per character. invalidateFrom(pos) re-measures from pos and
// re-positions from the line before pos's line (a shorter word may now fit there).
#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "vect/vobject.h"

namespace vm {

// The largest line height and line spacing a memo keeps, in pixels.
inline constexpr int kMaxMemoLineMetric = 4096;

// What the layout and the drawing take from a memo object.
struct MemoSettings {
  TIECharInfo defaultFormat;  // font, colour, character background and alignment
  bool fontLocked = true;     // every character in defaultFormat
  int fixedHeight = 0;        // line height for every character, 0 = by font
  int lineSpace = 0;          // extra pixels between lines
  double marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;  // per cent of W or H
  TColor background = 0xFFFFFF;
  TBrushStyle backgroundStyle = bsClear;
  TColor borderColor = 0xFFFFFF;  // clNone: no border
  TPenStyle borderStyle = psSolid;

  static MemoSettings of(const TIEVObject& o);
};

// A laid-out character. x and top are -1 until the character is laid out.
struct MemoCharBox {
  int x = -1;       // left edge, justification applied
  int top = -1;     // top of its line
  int width = 0;    // advance in its font
  int height = 0;   // full height in its font, or the fixed height
  int descent = 0;  // below the baseline in its font
  int ascent = 0;
};

struct MemoLine {
  int start = 0, next = 0;  // characters [start, next); next starts the following line
  int top = 0, height = 0, descent = 0;
  int offset = 0;       // alignment shift of the whole line
  double factor = 1.0;  // justification stretch of the characters' positions
  int baseline() const { return top + height - descent; }
};

struct MemoCaret {
  int x = 0, y = 0, height = 0;
};

class MemoLayout {
 public:
  // The buffers are shared, not copied: they must outlive the layout. After changing them,
  // call invalidateFrom with the first changed character.
  MemoLayout(const MemoSettings& settings, const QString& text, const std::vector<TIECharInfo>& formats,
             const std::vector<int>& refs);
  // The memo's size in bitmap pixels (x2 - x1 + 1 by y2 - y1 + 1).
  void setSize(int width, int height);
  int width() const { return fWidth; }
  int height() const { return fHeight; }
  void setSettings(const MemoSettings& settings);
  const MemoSettings& settings() const { return fSettings; }
  const QString& text() const { return fText; }
  void invalidateFrom(int pos);

  // Where the text goes: margins taken off, one pixel inside on each side.
  QRect textArea() const;
  // The layout, computed on first use after a change.
  const std::vector<MemoCharBox>& chars();
  const std::vector<MemoLine>& lines();
  // The height the lines take from the top of the text area to the bottom of the last line.
  int textHeight();
  // The memo height that holds the text with the margins, for the current width; nullopt
  // when the top and bottom margins leave no room.
  std::optional<int> fittingHeight();
  // What is drawn for character pos: nothing for a control character or the second half of a
  // surrogate pair, the whole pair for its first half (which carries the pair's width).
  QString glyphText(int pos) const;
  // The format character pos is drawn in.
  const TIECharInfo& formatOf(int pos) const;
  // The line holding character pos (the last line for pos == text length).
  int lineOf(int pos);
  // The caret after character pos - 1 (at the start for 0), with its line's height.
  MemoCaret caretAfter(int pos);
  // The cursor position for a point: before the character under it, after it when the point is
  // in its right half; the end of the line right of the line.
  int positionAt(QPoint p);
  // Metrics of a format's font at zoom 1.
  const QFontMetrics& metricsOf(const TIECharInfo& f);

 private:
  void ensure();
  void measure(int pos);
  MemoLine layLine(int start, int top);
  void align(MemoLine& line, int lineWidth, bool lastOfParagraph);
  MemoLine emptyLine(int start, int top);

  MemoSettings fSettings;
  const QString& fText;
  const std::vector<TIECharInfo>& fFormats;
  const std::vector<int>& fRefs;
  int fWidth = 0, fHeight = 0;
  std::vector<MemoCharBox> fChars;  // measured characters, a prefix of the text
  std::vector<MemoLine> fLines;     // laid-out lines, a prefix of the layout
  bool fComplete = false;           // fLines covers the whole text
  struct CachedMetrics {
    TIECharInfo font;
    QFontMetrics metrics;
  };
  std::deque<CachedMetrics> fMetrics;  // a deque: references stay valid as it grows
};

// The height (y2 - y1 + 1) at which a memo object holds its laid-out text with its margins at
// its current width; nullopt when the margins leave no room.
std::optional<int> memoFittingHeight(const TIEVObject& o);

}  // namespace vm
