// TImageView: painting. Everything goes through a back buffer of the client's size that is
// redrawn only when marked; a pure scroll shifts the old frame and draws only the strips that
// came into view. The selection outline and its grips are drawn over the buffer on the screen.
#include <QPaintEvent>
#include <QPainter>
#include <qdrawutil.h>
#include <cstring>

#include "platform/qt_color.h"
#include "view/image_view.h"

namespace vm {
namespace {

// Moves the pixels of `area` so that new (x, y) shows old (x + dx, y + dy); the part with no
// old pixel is left for the caller to draw.
void shiftArea(QImage& image, const QRect& area, int dx, int dy) {
  const int width = area.width() - std::abs(dx);
  if (width <= 0) return;
  const int dstX = area.left() + std::max(-dx, 0), srcX = area.left() + std::max(dx, 0);
  auto copyRow = [&](int y) {
    auto* dst = reinterpret_cast<uint32_t*>(image.scanLine(y)) + dstX;
    const auto* src = reinterpret_cast<const uint32_t*>(image.constScanLine(y + dy)) + srcX;
    std::memmove(dst, src, size_t(width) * 4);
  };
  const int top = area.top() + std::max(-dy, 0), bottom = area.bottom() - std::max(dy, 0);
  if (dy > 0)
    for (int y = top; y <= bottom; ++y) copyRow(y);
  else
    for (int y = bottom; y >= top; --y) copyRow(y);
}

}  // namespace

RenderOptions TImageView::renderOptions() const {
  RenderOptions options;
  options.backgroundStyle = fBackgroundStyle;
  options.background = fBackground;
  options.enableAlpha = fEnableAlphaChannel;
  return options;
}

TImageView::BufferKey TImageView::currentBufferKey() const {
  const ViewGeometry& g = fGeometry;
  return {g.zoomX(), g.zoomY(), g.offsetX(), g.offsetY(), g.clientWidth(), g.clientHeight(),
          g.xAxis().screenTable().size(), g.yAxis().screenTable().size(), g.xAxis().snappedView(),
          g.yAxis().snappedView()};
}

void TImageView::renderBackBuffer() {
  const int cw = fGeometry.clientWidth(), ch = fGeometry.clientHeight();
  if (fBackBuffer.width() != cw || fBackBuffer.height() != ch) {
    fBackBuffer = QImage(cw, ch, QImage::Format_RGB32);
    fBackBufferDirty = true;
  }
  const BufferKey key = currentBufferKey();
  if (!fBackBufferDirty && key == fBufferKey) return;
  const RenderTarget target{fBackBuffer.bits(), fBackBuffer.bytesPerLine(), cw, ch};
  const RenderOptions options = renderOptions();

  // A scroll at the same zoom and layout moves the image; the background stays. The shift is
  // exact because each screen column's bitmap column depends only on its zoomed position.
  const int64_t dx = key.viewX - fBufferKey.viewX, dy = key.viewY - fBufferKey.viewY;
  const QRect area(key.offsetX, key.offsetY, int(key.spanX), int(key.spanY));
  const bool seeThrough = fBitmap.HasAlphaChannel() && fEnableAlphaChannel && fBackgroundStyle == iebsChessboard;
  const bool shiftable = !fBackBufferDirty && key.sameLayout(fBufferKey) && !seeThrough &&
                         std::abs(dx) < area.width() && std::abs(dy) < area.height();
  if (shiftable) {
    shiftArea(fBackBuffer, area, int(dx), int(dy));
    const int l = area.left(), t = area.top(), r = area.right() + 1, b = area.bottom() + 1;
    if (dx > 0) renderView(fBitmap, fGeometry, options, target, {r - int(dx), t, r, b});
    if (dx < 0) renderView(fBitmap, fGeometry, options, target, {l, t, l - int(dx), b});
    if (dy > 0) renderView(fBitmap, fGeometry, options, target, {l, b - int(dy), r, b});
    if (dy < 0) renderView(fBitmap, fGeometry, options, target, {l, t, r, t - int(dy)});
    LayerPainted(0, fBackBuffer, area);
  } else {
    renderView(fBitmap, fGeometry, options, target, {0, 0, cw, ch});
    LayerPainted(0, fBackBuffer, QRect(0, 0, cw, ch));
  }
  fBufferKey = key;
  fBackBufferDirty = false;
}

void TImageView::Paint() {
  if (fLockPaint == 0) QWidget::update();
}

void TImageView::PaintRect(const QRect& rc) {
  if (fLockPaint == 0) QWidget::update(rc.translated(clientOrigin()));
}

QPoint TImageView::clientOrigin() const { return QPoint(FrameWidth(), FrameWidth()); }

void TImageView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const int b = FrameWidth();
  if (b > 0) {
    const QRect outer = rect();
    if (fCtl3D) {
      qDrawShadePanel(&painter, outer, palette(), true, b);
    } else {
      painter.setPen(qColorOf(clWindowFrame));
      painter.drawRect(outer.adjusted(0, 0, -1, -1));
    }
  }
  if (fGeometry.clientWidth() <= 0 || fGeometry.clientHeight() <= 0) return;
  // While painting is locked the last frame is shown as it was.
  if (fLockPaint == 0 || fBackBuffer.isNull()) renderBackBuffer();
  const QPoint origin = clientOrigin();
  const QRect client(origin, fBackBuffer.size());
  const QRect dirty = event->rect() & client;
  painter.drawImage(dirty.topLeft(), fBackBuffer, dirty.translated(-origin));
  painter.translate(origin);
  painter.setClipRect(QRect(QPoint(0, 0), fBackBuffer.size()));
  drawSelection(painter);
  if (OnPaint) OnPaint(this);
}

void TImageView::PaintToEx(TIEBitmap& ABitmap, const TIERect* UpdRect, bool drawBackground, bool drawGadgets) {
  const int cw = fGeometry.clientWidth(), ch = fGeometry.clientHeight();
  if (cw <= 0 || ch <= 0) return;
  const bool reuse = ABitmap.Width() == cw && ABitmap.Height() == ch &&
                     (ABitmap.PixelFormat() == ie24RGB || ABitmap.PixelFormat() == ie32RGB);
  if (!reuse && !ABitmap.Allocate(cw, ch, ie24RGB)) return;
  QImage buffer(cw, ch, QImage::Format_RGB32);
  // Parts not painted (no background) keep what the bitmap held.
  for (int y = 0; y < ch; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(buffer.scanLine(y));
    const uint8_t* src = ABitmap.Scanline(y);
    const int step = ABitmap.PixelFormat() == ie32RGB ? 4 : 3;
    for (int x = 0; x < cw; ++x, src += step) row[x] = 0xFF000000u | src[2] << 16 | src[1] << 8 | src[0];
  }
  ClientRect clip{0, 0, cw, ch};
  if (UpdRect) clip = {UpdRect->Left, UpdRect->Top, UpdRect->Right, UpdRect->Bottom};
  RenderOptions options = renderOptions();
  options.drawBackground = drawBackground;
  renderView(fBitmap, fGeometry, options, RenderTarget{buffer.bits(), buffer.bytesPerLine(), cw, ch}, clip);
  LayerPainted(0, buffer, QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
  for (int y = 0; y < ch; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(buffer.constScanLine(y));
    uint8_t* dst = ABitmap.Scanline(y);
    const int step = ABitmap.PixelFormat() == ie32RGB ? 4 : 3;
    for (int x = 0; x < cw; ++x, dst += step) {
      dst[0] = uint8_t(row[x]);
      dst[1] = uint8_t(row[x] >> 8);
      dst[2] = uint8_t(row[x] >> 16);
    }
  }
}

}  // namespace vm
