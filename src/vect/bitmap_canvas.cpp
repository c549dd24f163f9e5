/*
 * Copies the clipped region of the bitmap into a QImage on construction and keeps a second copy as
 * the baseline. store compares the two pixel by pixel, writes back only the differing pixels
 * through storePixel, then takes the image as the new baseline so that a later store writes only
 * newer changes.
 */
#include "vect/bitmap_canvas.h"

#include "proc/plane.h"

namespace vm {

BitmapCanvas::BitmapCanvas(TIEBitmap& bitmap, const QRect& region)
    : fBitmap(bitmap), fRegion(region & QRect(0, 0, bitmap.Width(), bitmap.Height())) {
  // An empty region or bitmap leaves fImage null, so isEmpty is true and store does nothing.
  if (fRegion.isEmpty() || bitmap.IsEmpty()) return;
  const TIEBitmap* alpha = bitmap.AlphaChannelOpt();
  fImage = QImage(fRegion.size(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (fImage.isNull()) return;
  for (int y = 0; y < fRegion.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(fImage.scanLine(y));
    const int by = fRegion.top() + y;
    for (int x = 0; x < fRegion.width(); ++x) {
      const int bx = fRegion.left() + x;
      const TRGB c = bitmap.GetPixels(bx, by);
      // Without an alpha plane every pixel gets opaque alpha 255.
      row[x] = qRgba(c.r, c.g, c.b, alpha ? alpha->Scanline(by)[bx] : 255);
    }
  }
  fOriginal = fImage.copy();
}

void BitmapCanvas::storePixel(int x, int y, QRgb c) {
  const TRGB rgb{uint8_t(qBlue(c)), uint8_t(qGreen(c)), uint8_t(qRed(c))};
  if (fBitmap.PixelFormat() == ie8p) {
    fBitmap.Scanline(y)[x] = pixelOfColour(fBitmap, rgbToColor(rgb))[0];  // the nearest entry
  } else {
    fBitmap.SetPixels(x, y, rgb);
  }
  if (TIEBitmap* alpha = fBitmap.AlphaChannelOpt()) alpha->Scanline(y)[x] = uint8_t(qAlpha(c));
}

void BitmapCanvas::store() {
  if (fImage.isNull()) return;
  bool changed = false;
  for (int y = 0; y < fRegion.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(fImage.constScanLine(y));
    const auto* was = reinterpret_cast<const QRgb*>(fOriginal.constScanLine(y));
    for (int x = 0; x < fRegion.width(); ++x) {
      if (row[x] == was[x]) continue;
      storePixel(fRegion.left() + x, fRegion.top() + y, row[x]);
      changed = true;
    }
  }
  fOriginal = fImage.copy();
  if (changed) fBitmap.Changed();
}

}  // namespace vm
