/*
 * Moves images between TIEBitmap and the system clipboard through Qt's QMimeData. Copy stores the
 * program's encoded dump under its own format name, together with a QImage for other programs.
 * Paste tries the own format, then PNG, then the BMP types, then any image data, and stops at the
 * first that decodes. bitmapToQImage and qimageToBitmap convert between the two pixel layouts and
 * carry alpha as a separate plane.
 */
#include "view/view_clipboard.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImageReader>
#include <QMimeData>

#include "image/checked_size.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "view/clipboard_format.h"

namespace vm {
namespace {

// Decodes PNG or BMP bytes with the engine's own codec; while a format has none, through Qt,
// refusing images beyond the pixel budget before decoding.
bool decodeImageData(const QByteArray& data, int fileType, const char* format, TIEBitmap& bitmap) {
  // When the engine has a reader for this type, the bytes reach it through a stream view. Decoding
  // goes into a local bitmap, so `bitmap` changes only on success.
  const TIEFileFormatInfo* codec = IEFileFormats().byCode(fileType);
  if (codec && codec->ReadFunction) {
    TIEBitmap decoded;
    TImageIO io(&decoded);
    TIEMemoryStream stream =
        TIEMemoryStream::View({reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())});
    if (!io.LoadFromStreamFormat(stream, fileType)) return false;
    bitmap.Assign(std::move(decoded));
    return true;
  }
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  // The reader gets the size from the header alone, so an oversized image is refused before its
  // pixels are decoded. An unreadable header gives an invalid size and fails.
  const QSize size = reader.size();
  if (!size.isValid() || !withinPixelBudget(size.width(), size.height())) return false;
  QImage image;
  return reader.read(&image) && qimageToBitmap(image, bitmap);
}

}  // namespace

QImage bitmapToQImage(const TIEBitmap& bitmap) {
  const TIEBitmap* alpha = bitmap.AlphaChannelOpt();
  // The alpha plane is used only when its size matches the image; otherwise the result is opaque
  // RGB32.
  const bool withAlpha = alpha && alpha->Width() == bitmap.Width() && alpha->Height() == bitmap.Height();
  QImage image(bitmap.Width(), bitmap.Height(), withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  // A QImage that cannot be allocated is null and is returned as it is.
  if (image.isNull()) return image;
  for (int y = 0; y < bitmap.Height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const uint8_t* a = withAlpha ? alpha->Scanline(y) : nullptr;
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TRGB c = bitmap.GetPixels(x, y);
      row[x] = qRgba(c.r, c.g, c.b, a ? a[x] : 255);
    }
  }
  return image;
}

bool qimageToBitmap(const QImage& image, TIEBitmap& bitmap) {
  if (image.isNull() || !withinPixelBudget(image.width(), image.height())) return false;
  // Converting to a 32-bit format lets every row be read as QRgb values, whatever the source's
  // format.
  const QImage source = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  TIEBitmap result(source.width(), source.height(), ie24RGB);
  if (result.IsEmpty()) return false;
  TIEBitmap* alpha = source.hasAlphaChannel() ? result.AlphaChannel() : nullptr;
  for (int y = 0; y < source.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    auto* out = reinterpret_cast<TRGB*>(result.Scanline(y));
    for (int x = 0; x < source.width(); ++x) {
      // The TRGB fields are filled blue, green, red in that order.
      out[x] = TRGB{uint8_t(qBlue(row[x])), uint8_t(qGreen(row[x])), uint8_t(qRed(row[x]))};
      if (alpha) alpha->Scanline(y)[x] = uint8_t(qAlpha(row[x]));
    }
  }
  // The target is replaced only once the whole conversion has succeeded.
  bitmap.Assign(std::move(result));
  return true;
}

void copyToSystemClipboard(const TIEBitmap& bitmap) {
  // Once setMimeData is called, the clipboard owns this object.
  auto* data = new QMimeData;
  const std::vector<uint8_t> dump = encodeClipboardBitmap(bitmap);
  data->setData(kClipboardFormatName, QByteArray(reinterpret_cast<const char*>(dump.data()), qsizetype(dump.size())));
  // The platform offers this image to other programs as PNG and BMP.
  data->setImageData(bitmapToQImage(bitmap));
  QApplication::clipboard()->setMimeData(data);
}

bool pasteFromSystemClipboard(TIEBitmap& bitmap) {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data) return false;
  if (data->hasFormat(kClipboardFormatName)) {
    const QByteArray raw = data->data(kClipboardFormatName);
    // A dump that fails to decode does not end the paste; the standard formats are tried next.
    if (decodeClipboardBitmap(reinterpret_cast<const uint8_t*>(raw.constData()), size_t(raw.size()), bitmap)) return true;
  }
  if (data->hasFormat("image/png") && decodeImageData(data->data("image/png"), ioPNG, "png", bitmap)) return true;
  // Both BMP MIME names are checked, in this order.
  for (const char* bmp : {"image/bmp", "image/x-bmp"})
    if (data->hasFormat(bmp) && decodeImageData(data->data(bmp), ioBMP, "bmp", bitmap)) return true;
  // An image another part of this program put there without the own format.
  if (data->hasImage()) return qimageToBitmap(qvariant_cast<QImage>(data->imageData()), bitmap);
  return false;
}

}  // namespace vm
