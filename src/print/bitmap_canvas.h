// A canvas on an ie24RGB bitmap: the page of the print preview.
#pragma once

#include "image/color_management.h"
#include "print/print_canvas.h"

namespace vm {

class TIEBitmapCanvas : public TIEPrintCanvas {
 public:
  // Images drawn pass through Display when given (the preview on a screen); the page itself
  // and what is drawn on it keep their colours.
  explicit TIEBitmapCanvas(TIEBitmap& Target, const DisplayTransform* Display = nullptr)
      : fTarget(Target), fDisplay(Display) {}
  // Nearest-pixel stretch, clipped to the bitmap.
  void StretchDraw(const TIEBitmap& Image, const TIERect& Source, const TIERect& Dest) override;
  // A 1-pixel unfilled rectangle, corners inclusive, with every other pixel set.
  void DottedRectangle(int x1, int y1, int x2, int y2, TRGB Color);

 private:
  void dot(int x, int y, TRGB color);
  TIEBitmap& fTarget;
  const DisplayTransform* fDisplay;
};

}  // namespace vm
