/*
 * Keeps memo character formats as a shared table: each character's reference indexes a record,
 * shareFormat reuses an equal record, setCharFormat moves one character between records while
 * keeping counts, and removeUnusedFormats compacts the table and recounts. ensureFormatting
 * repairs a memo's table with the object's own default format before editing. The rest converts
 * between records and Qt fonts, capping heights at 4096 pixels and turning a positive cell height
 * into a pixel size by measuring the face at a reference size.
 */
#include "vect/text_format.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vm {

namespace {

// Heights come from files and zooms: beyond this a glyph is larger than any view.
constexpr int kMaxFontPixels = 4096;
constexpr double kReferenceEm = 256;  // large enough for the cell ratio to be exact to a pixel

// E.g. -5000 or 5000 give 4096, and -20 gives 20.
int clampedMagnitude(int logicalHeight) {
  // Compared before negating: -INT_MIN does not exist.
  if (logicalHeight < -kMaxFontPixels || logicalHeight > kMaxFontPixels) return kMaxFontPixels;
  return std::abs(logicalHeight);
}

// The em size whose cell (ascent + descent) is cell pixels high.
int emForCell(QFont font, int cell) {
  // Measured large and scaled down: for a face whose ascent plus descent is 1.2 em, a cell of 24
  // gives lround(24 / 1.2) = 20 pixels.
  font.setPixelSize(int(kReferenceEm));
  const QFontMetricsF fm(font);
  const double ratio = (fm.ascent() + fm.descent()) / kReferenceEm;
  // A face reporting no height keeps the cell as its em size.
  if (ratio <= 0) return cell;
  return std::clamp(int(std::lround(cell / ratio)), 1, kMaxFontPixels);
}

}  // namespace

bool sameFormat(const TIECharInfo& a, const TIECharInfo& b) {
  return a.name == b.name && a.height == b.height && a.style == b.style && a.color == b.color &&
         a.brushColor == b.brushColor && a.brushStyle == b.brushStyle && a.align == b.align;
}

int shareFormat(std::vector<TIECharInfo>& formats, const TIECharInfo& wanted) {
  const auto it = std::find_if(formats.begin(), formats.end(), [&](const TIECharInfo& f) { return sameFormat(f, wanted); });
  // The first equal record wins, so equal records already in the table are not merged here.
  if (it != formats.end()) return int(it - formats.begin());
  formats.push_back(wanted);
  // A new record starts at count 0 whatever wanted carried.
  formats.back().refcount = 0;
  return int(formats.size()) - 1;
}

void setCharFormat(std::vector<TIECharInfo>& formats, std::vector<int>& refs, int pos, const TIECharInfo& wanted) {
  // Positions outside the text are ignored.
  if (pos < 0 || size_t(pos) >= refs.size()) return;
  int& ref = refs[size_t(pos)];
  // The old count drops only when the reference names a record whose count is positive; the old
  // record stays in the table even at zero until removeUnusedFormats.
  if (ref >= 0 && size_t(ref) < formats.size() && formats[size_t(ref)].refcount > 0) --formats[size_t(ref)].refcount;
  ref = shareFormat(formats, wanted);
  ++formats[size_t(ref)].refcount;
}

void removeUnusedFormats(std::vector<TIECharInfo>& formats, std::vector<int>& refs) {
  std::vector<int> uses(formats.size(), 0);
  for (int r : refs)
    if (r >= 0 && size_t(r) < formats.size()) ++uses[size_t(r)];
  std::vector<int> newIndex(formats.size(), -1);
  std::vector<TIECharInfo> kept;
  for (size_t i = 0; i < formats.size(); ++i) {
    if (uses[i] == 0) continue;
    newIndex[i] = int(kept.size());
    kept.push_back(formats[i]);
    kept.back().refcount = uses[i];
  }
  // References that were already out of range are left as they are; the others take the record's
  // new index.
  for (int& r : refs)
    if (r >= 0 && size_t(r) < formats.size()) r = newIndex[size_t(r)];
  formats = std::move(kept);
}

TIECharInfo defaultCharInfo(const TIEVObject& o) {
  TIECharInfo f;
  if (o.LogFont) {
    f.name = o.LogFont->FaceName;
    f.height = o.LogFont->Height;
    f.style = o.LogFont->styles();
  }
  f.color = o.PenColor;
  f.brushColor = o.BrushColor;
  f.brushStyle = o.MemoCharsBrushStyle;
  f.align = o.TextAlign;
  return f;
}

bool formattingConsistent(const QString& text, const std::vector<TIECharInfo>& formats, const std::vector<int>& refs) {
  if (refs.size() != size_t(text.size())) return false;
  return std::all_of(refs.begin(), refs.end(), [&](int r) { return r >= 0 && size_t(r) < formats.size(); });
}

void ensureFormatting(TIEVObject& o) {
  // A consistent formatting is left alone, including an empty text with leftover records.
  if (formattingConsistent(o.Text, o.TextFormat, o.TextFormatRef) && (!o.TextFormat.empty() || o.Text.isEmpty())) return;
  const TIECharInfo fallback = defaultCharInfo(o);
  // Extra references are cut off and missing ones padded with -1, which the loop then replaces.
  o.TextFormatRef.resize(size_t(o.Text.size()), -1);
  int fallbackIndex = -1;
  for (int& r : o.TextFormatRef) {
    if (r >= 0 && size_t(r) < o.TextFormat.size()) continue;
    // The default record is shared or appended only when some entry needs it, and only once.
    if (fallbackIndex < 0) fallbackIndex = shareFormat(o.TextFormat, fallback);
    r = fallbackIndex;
  }
  // Drops records left unused and sets each count to its real use.
  removeUnusedFormats(o.TextFormat, o.TextFormatRef);
}

const TIECharInfo& formatAt(const std::vector<TIECharInfo>& formats, const std::vector<int>& refs, int pos,
                            const TIECharInfo& fallback) {
  // Any position or reference out of range gives fallback; the result refers into formats or to
  // fallback and is valid only while they are.
  if (pos < 0 || size_t(pos) >= refs.size()) return fallback;
  const int r = refs[size_t(pos)];
  return r >= 0 && size_t(r) < formats.size() ? formats[size_t(r)] : fallback;
}

QFont qFontOf(const QString& name, int logicalHeight, TFontStyles style, bool antialias) {
  QFont font(name);
  font.setBold(style.contains(fsBold));
  font.setItalic(style.contains(fsItalic));
  font.setUnderline(style.contains(fsUnderline));
  font.setStrikeOut(style.contains(fsStrikeOut));
  font.setStyleStrategy(antialias ? QFont::PreferAntialias : QFont::NoAntialias);
  const int magnitude = clampedMagnitude(logicalHeight);
  // Zero uses kDefaultEmPixels and a negative height is the em size directly; a positive one is a
  // cell height converted after the styles are set, so bold and italic metrics count.
  if (logicalHeight == 0)
    font.setPixelSize(kDefaultEmPixels);
  else if (logicalHeight < 0)
    font.setPixelSize(magnitude);
  else
    font.setPixelSize(emForCell(font, magnitude));
  return font;
}

void takeFont(TIECharInfo& f, const QFont& font) {
  // The face name is kept to at most 255 UTF-16 units.
  f.name = font.family().left(255);
  // Stored negative as an em height of at least 1 pixel, taken from the font Qt matched rather
  // than the one asked for.
  f.height = -std::max(1, QFontInfo(font).pixelSize());
  TFontStyles s;
  if (font.bold()) s.include(fsBold);
  if (font.italic()) s.include(fsItalic);
  if (font.underline()) s.include(fsUnderline);
  if (font.strikeOut()) s.include(fsStrikeOut);
  f.style = s;
}

int scaledLogicalHeight(int logicalHeight, double zoom) {
  // Zero counts as the default em height, so its result is negative.
  if (logicalHeight == 0) return scaledLogicalHeight(-kDefaultEmPixels, zoom);
  const double scaled = std::clamp(std::trunc(logicalHeight * zoom), double(-kMaxFontPixels), double(kMaxFontPixels));
  // E.g. -12 at zoom 1.5 gives -18, but at zoom 0.05 trunc(-0.6) is 0, so -1 is returned to keep
  // the sign and avoid the default size.
  if (scaled == 0) return logicalHeight < 0 ? -1 : 1;
  return int(scaled);
}

}  // namespace vm
