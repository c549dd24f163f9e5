// A QImage over a rectangle of a TIEBitmap, for drawing objects into the bitmap with a
// QPainter. The image holds the region as RGB32, or as ARGB32 when the bitmap has an alpha
// plane (drawing then composes over it); store() writes back only the pixels that changed, in
// the bitmap's own format, so untouched pixels keep every bit they had.
#pragma once

#include <QImage>
#include <QRect>

#include "image/bitmap.h"

namespace vm {

class BitmapCanvas {
 public:
  // region is clipped to the bitmap.
  BitmapCanvas(TIEBitmap& bitmap, const QRect& region);
  QImage& image() { return fImage; }
  // The region's top left corner in the bitmap.
  QPoint origin() const { return fRegion.topLeft(); }
  bool isEmpty() const { return fImage.isNull(); }
  void store();

 private:
  void storePixel(int x, int y, QRgb c);

  TIEBitmap& fBitmap;
  QRect fRegion;
  QImage fOriginal;
  QImage fImage;
};

}  // namespace vm
