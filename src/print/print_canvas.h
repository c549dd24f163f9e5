// What printing draws on: a printer page or a preview bitmap, in device pixels.
#pragma once

#include "image/bitmap.h"

namespace vm {

class TIEPrintCanvas {
 public:
  virtual ~TIEPrintCanvas() = default;
  // Draws the Source part of an ie24RGB image stretched onto Dest; where the device shrinks,
  // pixels are dropped, not blended.
  virtual void StretchDraw(const TIEBitmap& Image, const TIERect& Source, const TIERect& Dest) = 0;
};

}  // namespace vm
