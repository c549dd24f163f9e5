// GifComposer: the picture an animated GIF shows at a frame, built by drawing its frames one
// after another over the logical screen.
//
// Before a frame is drawn, the previous frame's disposal is applied (its rectangle cleared to
// the background, fully transparent; or the canvas put back as it was before that frame);
// then, when the new frame will be restored later, the canvas is kept. The frame is drawn
// through its transparency, clipped to the canvas, and the canvas alpha becomes opaque where
// it drew. Keeping one composer between frames is what lets a player decode every frame once.
#pragma once

#include <memory>

#include "image/bitmap.h"
#include "io/codecs/gif/gif_format.h"

namespace vm {

class GifComposer {
 public:
  // Forgets the canvas: the next frame starts a new one.
  void reset();
  // Draws a frame (its width x height indices, display row order; none for an empty frame)
  // over the canvas. False when the canvas cannot be allocated.
  bool draw(const GifScreen& screen, const GifFrame& frame, const uint8_t* indices);
  // ie24RGB with an alpha plane, the logical screen's size (at least the first frame's).
  const TIEBitmap& canvas() const { return canvas_; }
  // How many frames were drawn since the last reset.
  int framesDrawn() const { return framesDrawn_; }

 private:
  bool start(const GifScreen& screen, const GifFrame& frame);
  void disposePrevious();

  TIEBitmap canvas_;
  std::unique_ptr<TIEBitmap> saved_;  // the canvas before the previous frame, to restore
  TRGB background_{};
  int previousDisposal_ = ioGIF_None;
  TIERect previousRect_{};
  int framesDrawn_ = 0;
};

}  // namespace vm
