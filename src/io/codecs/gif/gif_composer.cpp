/*
 * Keeps one canvas across frames and updates it frame by frame. draw allocates the canvas on the
 * first frame; on later frames it first undoes the previous frame through disposePrevious, using
 * the disposal and clipped rectangle it recorded. It saves a copy of the canvas when the new frame
 * asks to be restored, then paints the frame's indices through its colour table. reset drops the
 * canvas and the saved copy, so the next draw starts a new canvas.
 */
#include "io/codecs/gif/gif_composer.h"

#include <algorithm>

namespace vm {

void GifComposer::reset() {
  canvas_.FreeImage(true);
  saved_.reset();
  previousDisposal_ = ioGIF_None;
  previousRect_ = TIERect{};
  framesDrawn_ = 0;
}

bool GifComposer::start(const GifScreen& screen, const GifFrame& frame) {
  background_ = screen.background();
  const int width = std::max(screen.width, frame.width), height = std::max(screen.height, frame.height);
  if (!canvas_.Allocate(width, height, rgbToColor(background_), 0)) return false;
  // The alpha plane is required, because both disposal and drawing write through AlphaChannel().
  return canvas_.HasAlphaChannel();
}

void GifComposer::disposePrevious() {
  if (previousDisposal_ == ioGIF_RestorePrev && saved_) {
    canvas_.Assign(*saved_);
  } else if (previousDisposal_ == ioGIF_DrawBackground) {
    const TIERect& r = previousRect_;
    // A frame clipped away entirely leaves nothing to clear.
    if (r.Width() <= 0 || r.Height() <= 0) return;
    for (int y = r.Top; y < r.Bottom; ++y) {
      std::fill_n(canvas_.GetPPixels_ie24RGB(r.Left, y), r.Width(), background_);
      std::fill_n(canvas_.AlphaChannel()->Scanline(y) + r.Left, r.Width(), uint8_t(0));
    }
  }
}

bool GifComposer::draw(const GifScreen& screen, const GifFrame& frame, const uint8_t* indices) {
  if (framesDrawn_ == 0) {
    if (!start(screen, frame)) return false;
  } else {
    disposePrevious();
  }
  if (frame.disposal == ioGIF_RestorePrev) {
    if (!saved_) saved_ = std::make_unique<TIEBitmap>();
    saved_->Assign(canvas_);
  }
  // The part of the frame on the canvas.
  const TIERect r{std::min(frame.left, canvas_.Width()), std::min(frame.top, canvas_.Height()),
                  std::min(frame.left + frame.width, canvas_.Width()), std::min(frame.top + frame.height, canvas_.Height())};
  if (indices && r.Width() > 0 && r.Height() > 0) {
    const auto colors = frame.table(screen).lookup();
    // -1 matches no uint8_t index, so without transparency every pixel is drawn.
    const int transparent = frame.transparent ? frame.transparentIndex : -1;
    TIEBitmap& alpha = *canvas_.AlphaChannel();
    for (int y = r.Top; y < r.Bottom; ++y) {
      // Rows of indices keep the frame's full width as their stride, even when the frame is
      // clipped.
      const uint8_t* src = indices + size_t(y - frame.top) * size_t(frame.width);
      TRGB* dst = canvas_.GetPPixels_ie24RGB(r.Left, y);
      uint8_t* a = alpha.Scanline(y) + r.Left;
      for (int x = 0; x < r.Width(); ++x) {
        const uint8_t index = src[x];
        if (index == transparent) continue;
        dst[x] = colors[index];
        a[x] = 255;
      }
    }
  }
  previousDisposal_ = frame.disposal;
  // The clipped rectangle is kept, so the next disposal clears only pixels on the canvas.
  previousRect_ = r;
  ++framesDrawn_;
  return true;
}

}  // namespace vm
