/*
 * Lays out a memo's text for drawing and editing. ensure() measures every character not yet in
 * fChars, then lays lines with layLine from the end of the kept lines, each one placed below the
 * previous by its height plus lineSpace, and adds an empty line for an empty text or one ending in
 * a line feed. Every query that reads the layout (chars, lines, textHeight, lineOf, caretAfter,
 * positionAt) calls ensure first, so changes only drop cached state: invalidateFrom trims both
 * caches, setSize drops the lines, setSettings drops lines and measurements. Font metrics are
 * cached by name, height and style.
 */
#include "vect/memo_layout.h"

#include <algorithm>
#include <cmath>

#include "vect/text_format.h"

namespace vm {

namespace {

constexpr QChar kLineFeed(10);
constexpr QChar kSpace(32);
constexpr int kRightGap = 2;  // a character ending this close to the area's right edge wraps
// Caps the estimated height before it is converted to int and counted up from; 1 << 24 is
// 16777216.
constexpr double kMaxFittingHeight = 1 << 24;

bool sameFont(const TIECharInfo& a, const TIECharInfo& b) {
  // Colour, background and alignment do not change metrics, so formats differing only in those
  // share one cached entry.
  return a.name == b.name && a.height == b.height && a.style == b.style;
}

}  // namespace

MemoSettings MemoSettings::of(const TIEVObject& o) {
  MemoSettings s;
  s.defaultFormat = defaultCharInfo(o);
  s.fontLocked = o.FontLocked;
  // Values from files may be anything: sizes stay within what a memo can show, margins within
  // 0 to 100 per cent (a non-finite margin counts as none).
  s.fixedHeight = std::clamp(o.MemoFixedHeight, 0, kMaxMemoLineMetric);
  s.lineSpace = std::clamp(o.LineSpace, -kMaxMemoLineMetric, kMaxMemoLineMetric);
  // NaN and infinities become 0.
  const auto margin = [](double m) { return std::isfinite(m) ? std::clamp(m, 0.0, 100.0) : 0.0; };
  s.marginLeft = margin(o.MemoMarginLeft);
  s.marginTop = margin(o.MemoMarginTop);
  s.marginRight = margin(o.MemoMarginRight);
  s.marginBottom = margin(o.MemoMarginBottom);
  s.background = o.BrushColor;
  s.backgroundStyle = o.BrushStyle;
  s.borderColor = o.MemoBorderColor;
  s.borderStyle = o.MemoBorderStyle;
  return s;
}

MemoLayout::MemoLayout(const MemoSettings& settings, const QString& text, const std::vector<TIECharInfo>& formats,
                       const std::vector<int>& refs)
    : fSettings(settings), fText(text), fFormats(formats), fRefs(refs) {}

void MemoLayout::setSize(int width, int height) {
  // Measurements do not depend on the size, so only the lines are dropped.
  if (width == fWidth && height == fHeight) return;
  fWidth = width;
  fHeight = height;
  fLines.clear();
  fComplete = false;
}

void MemoLayout::setSettings(const MemoSettings& settings) {
  fSettings = settings;
  // Font lock, default format and fixed height all change measurements, so the characters are
  // measured again; cached metrics stay, being keyed by font.
  fChars.clear();
  fLines.clear();
  fComplete = false;
}

void MemoLayout::invalidateFrom(int pos) {
  pos = std::max(pos, 0);
  if (size_t(pos) < fChars.size()) fChars.resize(size_t(pos));
  // The line before pos's line may now take the start of pos's line.
  size_t keep = 0;
  while (keep < fLines.size() && fLines[keep].next <= pos && fLines[keep].next > fLines[keep].start) ++keep;
  // keep counts the leading non-empty lines that end at or before pos, and one more is dropped:
  // lines [0,5), [5,10), [10,15) with pos 12 give keep 2, so lines are laid again from 5.
  fLines.resize(keep > 0 ? keep - 1 : 0);
  fComplete = false;
}

QRect MemoLayout::textArea() const {
  const double w = fWidth, h = fHeight;
  const int left = int(std::trunc(w * fSettings.marginLeft / 100)) + 1;
  const int top = int(std::trunc(h * fSettings.marginTop / 100)) + 1;
  // Width 200 with left margin 10 and right margin 5: left is 20 + 1 = 21 and width is 200 - 10 -
  // 20 - 2 = 168.
  const int width = int(std::trunc(w - w * fSettings.marginRight / 100 - w * fSettings.marginLeft / 100)) - 2;
  const int height = int(std::trunc(h - h * fSettings.marginBottom / 100 - h * fSettings.marginTop / 100)) - 2;
  return QRect(left, top, width, height);
}

const TIECharInfo& MemoLayout::formatOf(int pos) const {
  // A locked font ignores the per-character references.
  if (fSettings.fontLocked) return fSettings.defaultFormat;
  return formatAt(fFormats, fRefs, pos, fSettings.defaultFormat);
}

const QFontMetrics& MemoLayout::metricsOf(const TIECharInfo& f) {
  for (const CachedMetrics& c : fMetrics)
    if (sameFont(c.font, f)) return c.metrics;
  fMetrics.push_back({f, QFontMetrics(qFontOf(f))});
  return fMetrics.back().metrics;
}

void MemoLayout::measure(int pos) {
  const QFontMetrics& fm = metricsOf(formatOf(pos));
  // A control character takes a space's width; the low half of a pair gets an empty glyph and
  // width 0, while the high half carries the pair's width.
  const QString glyph = fText[pos].unicode() < 32 ? QString(kSpace) : glyphText(pos);
  MemoCharBox box;
  box.width = glyph.isEmpty() ? 0 : fm.horizontalAdvance(glyph);
  box.ascent = fm.ascent();
  box.descent = fm.descent();
  // A fixed height replaces only the box's height; ascent and descent still come from the font.
  box.height = fSettings.fixedHeight != 0 ? fSettings.fixedHeight : fm.ascent() + fm.descent();
  fChars.push_back(box);
}

QString MemoLayout::glyphText(int pos) const {
  const QChar c = fText[pos];
  if (c.unicode() < 32) return QString();
  if (c.isHighSurrogate() && pos + 1 < fText.size() && fText[pos + 1].isLowSurrogate()) return fText.mid(pos, 2);
  if (c.isLowSurrogate() && pos > 0 && fText[pos - 1].isHighSurrogate()) return QString();
  return QString(c);
}

MemoLine MemoLayout::emptyLine(int start, int top) {
  // After a closing line feed the caret's line is as high as that line feed; in an empty
  // text as the default font.
  MemoLine line{start, start, top, 0, 0, 0, 1.0};
  if (start > 0) {
    // The previous character is the closing line feed, so the caret line matches its height.
    line.height = fChars[size_t(start - 1)].height;
    line.descent = fChars[size_t(start - 1)].descent;
  } else {
    const QFontMetrics& fm = metricsOf(fSettings.defaultFormat);
    line.height = fSettings.fixedHeight != 0 ? fSettings.fixedHeight : fm.ascent() + fm.descent();
    line.descent = fm.descent();
  }
  return line;
}

MemoLine MemoLayout::layLine(int start, int top) {
  const int n = int(fText.size());
  const int areaWidth = textArea().width();
  // next starts at the text's end, for a line that runs out of text without a break.
  MemoLine line{start, n, top, 0, 0, 0, 1.0};
  int x = 0, lastSpace = -1;
  for (int i = start; i < n; ++i) {
    MemoCharBox& box = fChars[size_t(i)];
    const QChar c = fText[i];
    if (c == kLineFeed) {
      box.x = x;
      // The line feed belongs to the line it closes.
      line.next = i + 1;
      break;
    }
    // i > start keeps at least one character on every line, so one wider than the area still moves
    // on; area 100, x 90, width 8: 90 + 8 + 2 reaches 100 and the character wraps.
    if (i > start && x + box.width + kRightGap >= areaWidth) {
      if (c == kSpace) {
        box.x = x;  // a space at the edge ends the line
        line.next = i + 1;
      } else {
        // Without a space, the break falls before the character that did not fit.
        line.next = lastSpace >= 0 ? lastSpace + 1 : i;
      }
      break;
    }
    box.x = x;
    x += box.width;
    if (c == kSpace) lastSpace = i;
  }
  for (int i = start; i < line.next; ++i) {
    MemoCharBox& box = fChars[size_t(i)];
    box.top = top;
    // A line is as high as its highest character, the closing line feed included.
    line.height = std::max(line.height, box.height);
    line.descent = std::max(line.descent, box.descent);
  }
  // The width counts to the last character, without a closing line feed and one trailing space.
  int last = line.next - 1;
  if (last >= start && fText[last] == kLineFeed) --last;
  if (last >= start && fText[last] == kSpace) --last;
  // Measured from positions relative to the line's left edge, before alignment is applied.
  const int lineWidth = last >= start ? fChars[size_t(last)].x + fChars[size_t(last)].width : 0;
  const bool lastOfParagraph = line.next >= n || fText[line.next - 1] == kLineFeed;
  align(line, lineWidth, lastOfParagraph);
  const int left = textArea().left();
  for (int i = start; i < line.next; ++i) {
    MemoCharBox& box = fChars[size_t(i)];
    // Final x: area left plus the line's offset plus the stretched relative x.
    box.x = left + line.offset + int(std::trunc(box.x * line.factor));
  }
  return line;
}

void MemoLayout::align(MemoLine& line, int lineWidth, bool lastOfParagraph) {
  const int areaWidth = textArea().width();
  // Alignment comes from the line's last character, the line feed for a closed paragraph.
  const TIEAlignment a = formatOf(line.next - 1).align;
  switch (a) {
    // Area 100 and line width 40 give 59 for right, 30 for centre.
    case iejRight: line.offset = areaWidth - lineWidth - 1; break;
    case iejCenter: line.offset = (areaWidth - lineWidth) / 2; break;
    case iejJustify:
      // Only positions stretch, not widths: area 100 and line width 49 give a factor of 2.0.
      if (!lastOfParagraph) line.factor = double(areaWidth) / (lineWidth + 1);
      break;
    default: break;
  }
}

void MemoLayout::ensure() {
  if (fComplete) return;
  const int n = int(fText.size());
  fChars.reserve(size_t(n));
  while (int(fChars.size()) < n) measure(int(fChars.size()));
  const QRect area = textArea();
  int start = 0, top = area.top();
  if (!fLines.empty()) {
    start = fLines.back().next;
    // Resumes below the kept lines rather than from the top.
    top = fLines.back().top + fLines.back().height + fSettings.lineSpace;
  }
  while (start < n) {
    fLines.push_back(layLine(start, top));
    start = fLines.back().next;
    top = fLines.back().top + fLines.back().height + fSettings.lineSpace;
  }
  if (n == 0 || fText[n - 1] == kLineFeed) {
    // At most one empty line is appended.
    if (fLines.empty() || fLines.back().next > fLines.back().start) fLines.push_back(emptyLine(n, top));
  }
  fComplete = true;
}

const std::vector<MemoCharBox>& MemoLayout::chars() {
  ensure();
  return fChars;
}

const std::vector<MemoLine>& MemoLayout::lines() {
  ensure();
  return fLines;
}

int MemoLayout::textHeight() {
  ensure();
  // ensure always leaves at least one line, so back() exists.
  const MemoLine& last = fLines.back();
  return last.top + last.height - textArea().top();
}

std::optional<int> MemoLayout::fittingHeight() {
  const double kept = 1 - (fSettings.marginTop + fSettings.marginBottom) / 100;
  if (kept <= 0) return std::nullopt;
  // The text's height does not depend on the memo's height; the area does, through the margins.
  const int needed = textHeight();
  // Inverts the area formula (trunc(h x kept) - 2 >= needed) and starts a little low so the loop
  // absorbs rounding: top and bottom margins 10, needed 98, kept 0.8: estimate 124 gives an area
  // of 97, 125 gives 98, so 125.
  const double estimate = std::floor((needed + 2) / kept) - 1;
  if (estimate > kMaxFittingHeight) return std::nullopt;
  // Never starts below 2, the least height whose area is not negative with no margins.
  for (int h = std::max(2, int(estimate));; ++h) {
    const double hd = h;
    const int area = int(std::trunc(hd - hd * fSettings.marginBottom / 100 - hd * fSettings.marginTop / 100)) - 2;
    if (area >= needed) return h;
  }
}

int MemoLayout::lineOf(int pos) {
  ensure();
  for (size_t i = 0; i < fLines.size(); ++i)
    if (pos < fLines[i].next) return int(i);
  // A position past every line's end, the text's length among them, falls on the last line.
  return int(fLines.size()) - 1;
}

MemoCaret MemoLayout::caretAfter(int pos) {
  ensure();
  const int n = int(fText.size());
  pos = std::clamp(pos, 0, n);
  const MemoLine& line = fLines[size_t(lineOf(pos))];
  if (pos == 0 || fText[pos - 1] == kLineFeed) {
    // At the text's start or after a line feed the caret sits at the line's aligned left edge.
    return {textArea().left() + line.offset, line.top, line.height};
  }
  const MemoCharBox& before = fChars[size_t(pos - 1)];
  const MemoLine& beforeLine = fLines[size_t(lineOf(pos - 1))];
  // Otherwise it sits at the right edge of the previous character on that character's line, so at
  // a wrap it stays at the end of the upper line.
  return {before.x + before.width, before.top, beforeLine.height};
}

int MemoLayout::positionAt(QPoint p) {
  ensure();
  size_t li = 0;
  while (li + 1 < fLines.size() && fLines[li + 1].top <= p.y()) ++li;
  const MemoLine& line = fLines[li];
  int end = line.next;
  // The closing line feed is left out, so a point right of a closed line lands before it.
  if (end > line.start && fText[end - 1] == kLineFeed) --end;  // before the line feed
  for (int i = line.start; i < end; ++i) {
    const MemoCharBox& box = fChars[size_t(i)];
    if (p.x() < box.x + box.width / 2) return i;
  }
  return end;
}

std::optional<int> memoFittingHeight(const TIEVObject& o) {
  MemoLayout layout(MemoSettings::of(o), o.Text, o.TextFormat, o.TextFormatRef);
  // The same inclusive size the editor gives its layout, so both agree on the fitting height.
  layout.setSize(std::abs(o.x2 - o.x1) + 1, std::abs(o.y2 - o.y1) + 1);
  return layout.fittingHeight();
}

}  // namespace vm
