/*
 * Draws a memo object: paintMemo clips to the target, paints the frame with paintFrame, then hands
 * the lines to MemoTextPainter, all inside one save/restore of the painter. MemoTextPainter makes
 * two passes over each laid-out line. The first fills character backgrounds and the second draws
 * the glyphs, so no later background can cover an earlier glyph. paintMemoObject builds and sizes
 * a MemoLayout from the object and draws it directly when opaque. Otherwise it draws into a
 * transparent layer the size of the visible area, then lays that layer over the painter at the
 * object's opacity.
 */
#include "vect/memo_painter.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPaintDevice>
#include <algorithm>
#include <cmath>

#include "platform/qt_color.h"
#include "vect/qt_styles.h"
#include "vect/text_format.h"

namespace vm {

namespace {

// The RGB value is complemented and masked to 24 bits, so a colour whose RGB is 0x0000FF becomes
// 0xFFFF00.
TColor inverted(TColor c) { return ~ColorToRGB(c) & 0xFFFFFF; }

// How one character is drawn: its format's font and the colours after the options.
struct CharLook {
  // Points at the layout's format for the character and must be set before sameAs is called. Fonts
  // are compared by name, height and style, so separate formats with equal fonts still join one
  // run.
  const TIECharInfo* font = nullptr;
  TColor color = 0, background = 0;
  TBrushStyle backgroundStyle = bsClear;
  bool sameAs(const CharLook& o) const {
    return font->name == o.font->name && font->height == o.font->height && font->style == o.font->style &&
           color == o.color && background == o.background && backgroundStyle == o.backgroundStyle;
  }
};

// Keeps references to the painter, the layout, and the layout's text and boxes, so the layout must
// outlive it and must not be laid out again while paint runs.
class MemoTextPainter {
 public:
  MemoTextPainter(QPainter& painter, MemoLayout& layout, const QRect& target, double zx, double zy,
                  const MemoPaintOptions& options)
      : fPainter(painter),
        fLayout(layout),
        fText(layout.text()),
        fBoxes(layout.chars()),
        fTarget(target),
        fZx(zx),
        fZy(zy),
        fOptions(options) {}

  void paint() {
    for (const MemoLine& line : fLayout.lines()) paintLine(line);
  }

 private:
  // The alpha colours replace the format's colours first and selection inverts the result. A
  // selected character therefore always gets a solid inverted background, even when its format's
  // background is clear.
  CharLook lookOf(int pos) const {
    const TIECharInfo& f = fLayout.formatOf(pos);
    const MemoSettings& s = fLayout.settings();
    CharLook look{&f, f.color, f.brushColor, f.brushStyle};
    if (fOptions.drawingAlpha) {
      look.color = s.defaultFormat.color;
      look.background = s.background;
    }
    // The range is half-open, so the default selStart == selStop == 0 selects nothing.
    if (pos >= fOptions.selStart && pos < fOptions.selStop) {
      look.color = inverted(look.color);
      look.background = inverted(look.background);
      look.backgroundStyle = bsSolid;
    }
    return look;
  }

  // Truncation, not rounding: with x = 10.7 and zx = 1.5, 16.05 gives target.left() + 16.
  int targetX(double x) const { return fTarget.left() + int(std::trunc(x * fZx)); }
  int targetY(double y) const { return fTarget.top() + int(std::trunc(y * fZy)); }

  QFont drawnFont(const CharLook& look) const {
    // The height scales by zy only; horizontal placement comes from the boxes.
    return qFontOf(look.font->name, scaledLogicalHeight(look.font->height, fZy), look.font->style, fOptions.antialias);
  }

  // Runs of characters drawn alike: [start, end) with one look.
  template <class Visit>
  void forEachRun(const MemoLine& line, bool glyphsOnly, Visit visit) const {
    int i = line.start;
    while (i < line.next) {
      // In the glyph pass, characters below 32 are skipped and also end a run, so "ab\tcd" with
      // one look gives runs "ab" and "cd".
      if (glyphsOnly && fText[i].unicode() < 32) {
        ++i;
        continue;
      }
      const CharLook look = lookOf(i);
      int end = i + 1;
      while (end < line.next && !(glyphsOnly && fText[end].unicode() < 32) && lookOf(end).sameAs(look)) ++end;
      visit(i, end, look);
      i = end;
    }
  }

  void paintLine(const MemoLine& line) {
    const int baseline = targetY(line.baseline());
    forEachRun(line, false, [&](int start, int end, const CharLook& look) {
      // Clear or clNone backgrounds are skipped for the whole run before any metrics are built.
      if (look.backgroundStyle == bsClear || look.background == clNone) return;
      const QFontMetrics fm(drawnFont(look));
      for (int i = start; i < end; ++i) {
        // A line feed gets no cell, but other control characters still get their background
        // filled.
        if (fText[i] == QChar(10)) continue;
        const MemoCharBox& box = fBoxes[size_t(i)];
        // The cell runs from ascent above to descent below the baseline; its right edge is the
        // pixel before the next box's scaled x, so neighbouring cells neither overlap nor leave
        // gaps.
        const QRect cell(QPoint(targetX(box.x), baseline - fm.ascent()),
                         QPoint(targetX(box.x + box.width) - 1, baseline + fm.descent() - 1));
        fPainter.fillRect(cell, QBrush(qColorOf(look.background), qBrushStyle(look.backgroundStyle)));
      }
    });
    forEachRun(line, true, [&](int start, int end, const CharLook& look) {
      if (look.color == clNone) return;
      const QFont font = drawnFont(look);
      fPainter.setFont(font);
      fPainter.setPen(qColorOf(look.color));
      const QString run = fText.mid(start, end - start);
      const MemoCharBox &first = fBoxes[size_t(start)], &last = fBoxes[size_t(end - 1)];
      // One call when Qt would place the glyphs where the layout did.
      if (fZx == 1 && fZy == 1 && line.factor == 1 &&
          QFontMetrics(font).horizontalAdvance(run) == last.x + last.width - first.x) {
        fPainter.drawText(QPoint(targetX(first.x), baseline), run);
        return;
      }
      for (int i = start; i < end; ++i) {
        const QString glyph = fLayout.glyphText(i);
        // An empty glyphText draws nothing, but its box still holds its place.
        if (!glyph.isEmpty()) fPainter.drawText(QPoint(targetX(fBoxes[size_t(i)].x), baseline), glyph);
      }
    });
  }

  QPainter& fPainter;
  MemoLayout& fLayout;
  const QString& fText;
  const std::vector<MemoCharBox>& fBoxes;
  QRect fTarget;
  double fZx, fZy;
  const MemoPaintOptions& fOptions;
};

void paintFrame(QPainter& painter, const MemoSettings& s, const QRect& target, double zoom, bool drawingAlpha) {
  const bool bordered = s.borderStyle != psClear && s.borderColor != clNone && s.defaultFormat.color != clNone;
  // The border width follows the vertical zoom, rounded up: zoom 1.5 gives a 2-pixel border. No
  // border is drawn when the default text colour is clNone.
  const int width = bordered ? int(std::ceil(zoom)) : 0;
  const bool filled = s.backgroundStyle != bsClear && s.background != clNone;
  if (width <= 0 && !filled) return;
  const QBrush brush = filled ? QBrush(qColorOf(s.background), qBrushStyle(s.backgroundStyle)) : QBrush();
  if (width <= 0) {
    painter.fillRect(target, brush);
    return;
  }
  const TColor borderColor = drawingAlpha ? s.defaultFormat.color : s.borderColor;
  QPen pen(qColorOf(borderColor), width, qPenStyle(s.borderStyle), Qt::SquareCap, Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(brush);
  // The pen runs inside the memo: its outer edge on the memo's outer edge.
  const double half = width / 2.0;
  // For a 2-pixel pen, the rectangle is inset by 1 on each side.
  painter.drawRect(QRectF(target).adjusted(half, half, -half, -half));
}

}  // namespace

void paintMemo(QPainter& painter, MemoLayout& layout, const QRect& target, double zx, double zy,
               const MemoPaintOptions& options) {
  // Nothing is saved or clipped when the call draws nothing.
  if (layout.width() <= 1 || layout.height() <= 1 || target.isEmpty()) return;
  painter.save();
  // IntersectClip keeps any clip the caller already set.
  painter.setClipRect(target, Qt::IntersectClip);
  painter.setRenderHint(QPainter::Antialiasing, options.antialias);
  painter.setRenderHint(QPainter::TextAntialiasing, options.antialias);
  // The frame goes first so that the text lies over the border and background.
  paintFrame(painter, layout.settings(), target, zy, options.drawingAlpha);
  MemoTextPainter(painter, layout, target, zx, zy, options).paint();
  painter.restore();
}

void paintMemoObject(QPainter& painter, const TIEVObject& o, const QRect& target, double zx, double zy, bool antialias) {
  // Transparency is clamped to 0..255 and used as opacity: 0 draws nothing, 255 draws directly.
  const int opacity = std::clamp(o.Transparency, 0, 255);
  if (opacity == 0) return;
  MemoLayout layout(MemoSettings::of(o), o.Text, o.TextFormat, o.TextFormatRef);
  // Corners are inclusive: x1 = 10, x2 = 20 gives a width of 11.
  layout.setSize(std::abs(o.x2 - o.x1) + 1, std::abs(o.y2 - o.y1) + 1);
  MemoPaintOptions options;
  options.antialias = antialias;
  if (opacity == 255) {
    paintMemo(painter, layout, target, zx, zy, options);
    return;
  }
  // Only the part that can show is composed: a zoomed memo may be far larger than the target.
  QRect visible = target & QRect(0, 0, painter.device()->width(), painter.device()->height());
  if (painter.hasClipping()) visible &= painter.clipBoundingRect().toAlignedRect();
  if (visible.isEmpty()) return;
  QImage layer(visible.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    QPainter layerPainter(&layer);
    // With this translation, paintMemo uses the same target coordinates as on the real painter.
    layerPainter.translate(-visible.topLeft());
    paintMemo(layerPainter, layout, target, zx, zy, options);
  }
  painter.save();
  painter.setOpacity(opacity / 255.0);
  painter.drawImage(visible.topLeft(), layer);
  painter.restore();
}

}  // namespace vm
