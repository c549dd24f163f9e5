// TImageView: painting. Everything goes through a back buffer of the client's size that is
// redrawn only when marked; a pure scroll shifts the old frame and draws only the strips that
// came into view. The selection outline and its grips are drawn over the buffer on the screen.
#include <QPaintEvent>
#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>

#include "platform/qt_color.h"
#include "view/image_view.h"

namespace vm {

// Bundles the view's background style, background colour and alpha flag. paintSource and PaintToEx
// each take this as a starting point and add their own fields.
RenderOptions TImageView::renderOptions() const {
  RenderOptions options;
  options.backgroundStyle = fBackgroundStyle;
  options.background = fBackground;
  options.enableAlpha = fEnableAlphaChannel;
  return options;
}

// Captures every input that changes what the back buffer holds: both zooms and offsets, client
// size, screen-table sizes and the snapped views. renderBackBuffer skips drawing while this stays
// equal to fBufferKey. drawSelection also uses it to decide whether the cached outline is still
// valid.
TImageView::BufferKey TImageView::currentBufferKey() const {
  const ViewGeometry& g = fGeometry;
  return {g.zoomX(), g.zoomY(), g.offsetX(), g.offsetY(), g.clientWidth(), g.clientHeight(),
          g.xAxis().screenTable().size(), g.yAxis().screenTable().size(), g.xAxis().snappedView(),
          g.yAxis().snappedView()};
}

// Rebuilds the transform when it is marked stale or the global display-colour generation has moved
// on. The prepared display copy is dropped only when a different transform object comes back.
const DisplayTransform* TImageView::DisplayTransformInUse() {
  if (fDisplayTransformStale || fDisplayColorGeneration != displayColorGeneration()) {
    std::shared_ptr<const DisplayTransform> transform = displayTransformFor(image());
    if (transform != fDisplayTransform) fDisplayCopy.drop();
    fDisplayTransform = std::move(transform);
    fDisplayTransformSource = image().ColorProfile();
    fDisplayTransformStale = false;
    // The generations are compared before the next line stores the new one. Only a generation
    // change forces a redraw; a stale flag alone does not.
    fBackBufferDirty |= fDisplayColorGeneration != displayColorGeneration();
    fDisplayColorGeneration = displayColorGeneration();
  }
  return fDisplayTransform.get();
}

// Returns the prepared display copy when it matches the image and transform; the copy is already
// converted, so no transform is set and alpha is read from the image. Otherwise it returns the
// image with the transform, so pixels are converted during rendering, and a background copy is
// queued.
const TIEBitmap& TImageView::paintSource(RenderOptions& options) {
  const DisplayTransform* transform = DisplayTransformInUse();
  if (const TIEBitmap* copy = fDisplayCopy.readyFor(image(), transform)) {
    options.alphaSource = &image();
    return *copy;
  }
  options.transform = transform;
  // The copy is started after this paint, so that the image shows first.
  if (transform && !fDisplayCopyAsked && !fDisplayCopy.covers(image(), transform)) {
    // The flag lets at most one zero-delay timer be pending at a time; the timer clears it when it
    // runs.
    fDisplayCopyAsked = true;
    QTimer::singleShot(0, this, [this] {
      fDisplayCopyAsked = false;
      // The transform and image are checked again because either may have changed between this
      // paint and the timer firing.
      if (DisplayTransformInUse() && isDrawable(image())) fDisplayCopy.start(image(), fDisplayTransform);
    });
  }
  return image();
}

void TImageView::renderBackBuffer() {
  RenderOptions options = renderOptions();
  const TIEBitmap& source = paintSource(options);
  const int cw = fGeometry.clientWidth(), ch = fGeometry.clientHeight();
  // A size change allocates a new image whose pixels are not yet drawn, so a full redraw is
  // forced.
  if (fBackBuffer.width() != cw || fBackBuffer.height() != ch) {
    fBackBuffer = QImage(cw, ch, QImage::Format_RGB32);
    fBackBufferDirty = true;
  }
  const BufferKey key = currentBufferKey();
  // Nothing moved and nothing was marked, so the previous frame is still valid.
  if (!fBackBufferDirty && key == fBufferKey) return;
  // The target carries the buffer's current rotation. The scrolled render may move these origins
  // instead of shifting pixels, so they are read back afterwards.
  RenderTarget target{fBackBuffer.bits(), fBackBuffer.bytesPerLine(), cw, ch, fBackBufferOrigin.y(),
                      fBackBufferOrigin.x()};

  // A scroll at the same zoom and layout moves the image; the background stays. The layers
  // above the image are drawn again only where the image was.
  std::vector<ClientRect> strips;
  // The shift is the difference in view position; for example, viewX going from 100 to 130 gives
  // 30. renderScrolled can decline the shift, and then the full render below runs. On success,
  // strips receives only the newly exposed areas.
  const bool scrolled = !fBackBufferDirty && key.sameLayout(fBufferKey) && LayersInsideImage() &&
                        renderScrolled(source, fGeometry, options, target, key.viewX - fBufferKey.viewX,
                                       key.viewY - fBufferKey.viewY, &strips);
  if (!scrolled) {
    // A full render starts from an unrotated buffer, so client pixel (0,0) is stored at (0,0).
    target.rowOrigin = target.colOrigin = 0;
    renderView(source, fGeometry, options, target, {0, 0, cw, ch});
    strips = {{0, 0, cw, ch}};
  }
  fBackBufferOrigin = QPoint(target.colOrigin, target.rowOrigin);
  // Layers drawn over the image work in client order.
  if (fDrawsOverImage && !fBackBufferOrigin.isNull()) {
    uint8_t* bits = fBackBuffer.bits();
    const qsizetype stride = fBackBuffer.bytesPerLine();
    std::rotate(bits, bits + fBackBufferOrigin.y() * stride, bits + fBackBuffer.sizeInBytes());
    for (int y = 0; y < ch; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(fBackBuffer.scanLine(y));
      std::rotate(row, row + fBackBufferOrigin.x(), row + cw);
    }
    fBackBufferOrigin = QPoint();
  }
  // Layers are redrawn only in the strips rendered now; after a full render that is the whole
  // client.
  for (const ClientRect& r : strips)
    LayerPainted(0, fBackBuffer, QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  // The key is recorded and the dirty mark cleared only after the buffer is complete.
  fBufferKey = key;
  fBackBufferDirty = false;
}

// This only schedules a repaint through Qt, and does nothing while painting is locked.
void TImageView::Paint() {
  if (fLockPaint == 0) QWidget::update();
}

void TImageView::PaintRect(const QRect& rc) {
  // Client rectangles are offset by the frame width to get widget coordinates.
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
  // The frame is already drawn, but with an empty client there is no buffer to show.
  if (fGeometry.clientWidth() <= 0 || fGeometry.clientHeight() <= 0) return;
  // While painting is locked the last frame is shown as it was.
  if (fLockPaint == 0 || fBackBuffer.isNull()) renderBackBuffer();
  const QPoint origin = clientOrigin();
  // The damaged area is clipped to the client and moved into buffer coordinates.
  const QRect dirty = (event->rect() & QRect(origin, fBackBuffer.size())).translated(-origin);
  // The back buffer's rows and columns are rotated by fBackBufferOrigin: up to four pieces.
  const int w = fBackBuffer.width(), h = fBackBuffer.height();
  // wrapX is the client column where stored columns wrap back to 0. With w=200 and origin.x=50,
  // client 0..149 reads stored 50..199 and client 150..199 reads stored 0..49.
  const int wrapX = w - fBackBufferOrigin.x(), wrapY = h - fBackBufferOrigin.y();
  for (const QRect& piece : {QRect(0, 0, wrapX, wrapY), QRect(wrapX, 0, w - wrapX, wrapY), QRect(0, wrapY, wrapX, h - wrapY),
                             QRect(wrapX, wrapY, w - wrapX, h - wrapY)}) {
    const QRect part = dirty & piece;
    if (part.isEmpty()) continue;
    // The modulo maps a client position to its stored position, e.g. (150+50)%200 = 0.
    const QPoint stored((part.x() + fBackBufferOrigin.x()) % w, (part.y() + fBackBufferOrigin.y()) % h);
    painter.drawImage(part.topLeft() + origin, fBackBuffer, QRect(stored, part.size()));
  }
  // The selection is drawn in client coordinates, clipped to the client so it never covers the
  // frame.
  painter.translate(origin);
  painter.setClipRect(QRect(QPoint(0, 0), fBackBuffer.size()));
  drawSelection(painter);
  if (OnPaint) OnPaint(this);
}

// Renders the view at client size into a caller's bitmap. A bitmap of another size, or not 24- or
// 32-bit RGB, is reallocated as 24-bit; if that allocation fails, the method returns without
// drawing.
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
  // UpdRect limits both the render and the layer pass; without it the whole client is drawn.
  if (UpdRect) clip = {UpdRect->Left, UpdRect->Top, UpdRect->Right, UpdRect->Bottom};
  RenderOptions options = renderOptions();
  options.drawBackground = drawBackground;
  // This reads image() directly, not paintSource, so no display copy or display transform is
  // involved.
  renderView(image(), fGeometry, options, RenderTarget{buffer.bits(), buffer.bytesPerLine(), cw, ch}, clip);
  LayerPainted(0, buffer, QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
  // The rendered pixels are written back into the bitmap's own layout, using a 3- or 4-byte step.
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
