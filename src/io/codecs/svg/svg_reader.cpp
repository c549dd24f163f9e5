// Reads SVG drawings (and gzip-compressed ones) with QSvgRenderer onto a premultiplied ARGB
// raster, then copies it into the bitmap with its alpha, colours unpremultiplied.
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "image/checked_size.h"
#include "image/global_settings.h"
#include "io/codecs/common/embedded_metadata.h"
#include "io/codecs/drawing/gui_application.h"
#include "io/codecs/drawing/raster_size.h"
#include "io/codecs/svg/svg_format.h"
#include "io/file_types.h"
#include "io/format_registry.h"

namespace vm {
namespace {

// Text files of drawings are small; a larger one is refused before Qt parses it.
constexpr int64_t kMaxSvgBytes = int64_t(64) << 20;

// Turns Qt's premultiplied ARGB into straight colour with a separate alpha plane. Each channel is
// divided by the opacity, rounded to nearest, and capped at 255. For example, alpha 128 and
// premultiplied red 64 give (64*255+64)/128 = 128. Fully transparent pixels become white.
void toBitmap(const QImage& image, TIEBitmap& bitmap) {
  TIEBitmap* alpha = bitmap.AlphaChannel();
  alpha->SetFull(false);
  for (int y = 0; y < image.height(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    TRGB* dst = bitmap.GetPPixels_ie24RGB(0, y);
    uint8_t* a = alpha->Scanline(y);
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = src[x];
      const int opacity = qAlpha(p);
      const auto straight = [opacity](int c) { return uint8_t(opacity == 0 ? 255 : std::min(255, (c * 255 + opacity / 2) / opacity)); };
      dst[x] = TRGB{straight(qBlue(p)), straight(qGreen(p)), straight(qRed(p))};
      a[x] = uint8_t(opacity);
    }
  }
}

// Fills in the parameters before any rendering, so a preview gets them too. The size written is
// the raster size, with four 8-bit samples. The drawing's own size goes to OriginalWidth and
// OriginalHeight.
void describe(int width, int height, QSize own, TIOParams& params) {
  params.Width = width;
  params.Height = height;
  params.OriginalWidth = own.width();
  params.OriginalHeight = own.height();
  params.BitsPerSample = 8;
  params.SamplesPerPixel = 4;
  params.SetImageCount(1);
  params.SetDpiX(IEGlobalSettings().DefaultDPIX);
  params.SetDpiY(IEGlobalSettings().DefaultDPIY);
  // An SVG raster has no palette, so any colour map already held in the parameters is dropped.
  params.ColorMap.clear();
}

}  // namespace

void readSvg(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview) {
  // The size is checked on the bytes still to come, before the whole stream is read; 64 << 20 is
  // 67,108,864 bytes.
  if (Stream.Remaining() > kMaxSvgBytes) return Progress.fail("the SVG file is larger than 64 MiB");
  const auto data = readWholeStream(Stream, Progress);
  if (!data) return;
  ensureGuiApplication();
  // fromRawData does not copy, so the renderer reads the bytes held by data. data is declared
  // first, so it is destroyed after the renderer.
  QSvgRenderer renderer(QByteArray::fromRawData(reinterpret_cast<const char*>(data->data()), qsizetype(data->size())));
  if (!renderer.isValid()) return Progress.fail("not an SVG drawing, or a damaged one");
  // The drawing's size: its width and height, else its view box.
  QSize own = renderer.defaultSize();
  // When the drawing gives no width and height, the view box size is used, rounded to whole
  // pixels.
  if (own.isEmpty()) own = renderer.viewBoxF().size().toSize();
  if (own.isEmpty()) return Progress.fail("the SVG drawing has no size");
  // Keeps the bound at 1 or more, even when the setting is zero or negative.
  const int maxSide = std::max(1, IEGlobalSettings().MaxImageEMFSize);
  const auto [w, h] = drawingRasterSize(own.width(), own.height(), IOParams.SVG_Width, IOParams.SVG_Height, maxSide);
  if (!withinPixelBudget(w, h)) return Progress.failOverLimit(w, h);
  describe(w, h, own, IOParams);
  if (Preview) return;
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  // A failure to allocate either the Qt image or the bitmap is reported as an over-limit size.
  if (image.isNull() || !Bitmap.Allocate(w, h, ie24RGB)) return Progress.failOverLimit(w, h);
  // A new QImage holds undefined pixels. Clearing it makes every area the drawing leaves alone
  // alpha 0, which toBitmap turns into white.
  image.fill(Qt::transparent);
  {
    // The painter lives only inside this block. It has finished painting before toBitmap reads the
    // image.
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // The drawing is scaled to fill the whole w by h raster.
    renderer.render(&painter, QRectF(0, 0, w, h));
  }
  Progress.report(90);
  toBitmap(image, Bitmap);
  Progress.report(100);
}

void installSvgImport() {
  // Does nothing when the registry has no ioSVG row. Calling it again just stores the same
  // function.
  if (auto* row = IEFileFormats().byCode(ioSVG)) row->ReadFunction = readSvg;
}

}  // namespace vm
