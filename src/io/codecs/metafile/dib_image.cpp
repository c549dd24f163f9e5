/*
 * Turns the DIBs of metafile records into Qt images. The bitmap reader decodes header and rows,
 * the result is brought to 24-bit RGB and copied pixel by pixel into an RGB32 image. Packed DIBs
 * are first split at their rows offset, and dibSourceRect turns source rectangles of bottom-up
 * DIBs into top-down image rows.
 */
#include "io/codecs/metafile/dib_image.h"

#include <string>

#include "image/bitmap.h"
#include "io/codecs/bmp/bmp_format.h"
#include "io/codecs/common/little_endian.h"

namespace vm {

QImage dibImage(std::span<const uint8_t> header, std::span<const uint8_t> rows, uint32_t usage) {
  // Palette-index DIBs give a null image because the logical palette is not kept.
  if (usage != kDibRgbColors) return {};
  TIEBitmap bitmap;
  std::string why;
  if (!readDib(header, rows, bitmap, why)) return {};
  // Conversion lets every row be read as TRGB below.
  if (bitmap.PixelFormat() != ie24RGB) bitmap.SetPixelFormat(ie24RGB);
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
  if (image.isNull()) return {};
  for (int y = 0; y < bitmap.Height(); ++y) {
    const TRGB* src = bitmap.GetPPixels_ie24RGB(0, y);
    QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < bitmap.Width(); ++x) dst[x] = qRgb(src[x].r, src[x].g, src[x].b);
  }
  return image;
}

QImage packedDibImage(std::span<const uint8_t> packed, uint32_t usage) {
  const size_t rowsAt = packedDibRowsOffset(packed);
  // A zero offset is taken as an unreadable header.
  if (rowsAt == 0) return {};
  return dibImage(packed.first(rowsAt), packed.subspan(rowsAt), usage);
}

QRectF dibSourceRect(std::span<const uint8_t> header, int imageHeight, QPointF origin, QSizeF size) {
  // The core header (12 bytes) has an unsigned height; the others a signed one at offset 8.
  const bool bottomUp = header.size() >= 12 && (loadLE32(header.data()) == 12 || int32_t(loadLE32(header.data() + 8)) > 0);
  if (!bottomUp) return QRectF(origin, size);
  // For example, image height 100, origin y 10 and height 20 give a top of 70, covering rows 70 to
  // 90.
  return QRectF(origin.x(), imageHeight - origin.y() - size.height(), size.width(), size.height());
}

}  // namespace vm
