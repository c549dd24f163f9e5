/*
 * Renders a metafile from a stream into a 24-bit bitmap, with an alpha plane when asked.
 * renderMetafile parses the drawing, picks a raster size within the EMF side limit and the pixel
 * budget, and fills Params through describe. Unless previewing, it paints with draw and copies the
 * result with toBitmap. Plain WMF/EMF with alpha are painted over the key colour, so untouched
 * pixels can be found afterwards; EMF+ drawings are painted over transparency and keep their own
 * alpha. installMetafileImport connects renderMetafile to the engine's renderer hook and
 * readMetafile to the WMF and EMF registry rows.
 */
#include "io/codecs/metafile/metafile_import.h"

#include <algorithm>

#include <QImage>
#include <QPainter>

#include "image/checked_size.h"
#include "image/global_settings.h"
#include "io/codecs/drawing/gui_application.h"
#include "io/codecs/metafile/metafile.h"
#include "io/file_types.h"
#include "io/format_registry.h"
#include "io/image_io.h"

namespace vm {
namespace {

constexpr TColor kDefaultBackground = 0xFFFFFF;

// TColor holds red in the low byte, green next and blue in bits 16 to 23, so 0x0000FF gives
// qRgb(255, 0, 0).
QRgb qtColor(TColor c) { return qRgb(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

// The drawing on a raster filled with `fill`: opaque RGB, or premultiplied ARGB for the
// EMF+ kinds, whose own alpha is kept.
QImage draw(const TIEMetafile& metafile, int w, int h, bool keepDrawingAlpha, QRgb fill) {
  QImage image(w, h, keepDrawingAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  if (image.isNull()) return image;
  // With alpha kept, `fill` is ignored, so the only opaque pixels are the ones the drawing paints.
  image.fill(keepDrawingAlpha ? QColor(Qt::transparent) : QColor::fromRgb(fill));
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  metafile.Draw(painter, w, h);
  return image;
}

// Copies the raster into the bitmap. keyed: pixels of exactly the key colour become the
// background colour and transparent, others opaque. Otherwise the raster's own alpha.
void toBitmap(const QImage& image, bool keyed, bool withAlpha, TColor background, TIEBitmap& bitmap) {
  const TRGB back = colorToRGB(background);
  TIEBitmap* alpha = withAlpha ? bitmap.AlphaChannel() : nullptr;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    TRGB* dst = bitmap.GetPPixels_ie24RGB(0, y);
    uint8_t* a = alpha ? alpha->Scanline(y) : nullptr;
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = src[x];
      TRGB c{uint8_t(qBlue(p)), uint8_t(qGreen(p)), uint8_t(qRed(p))};
      int opacity = 255;
      if (keyed) {
        // Only exact matches count: antialiased edges blended with the key stay opaque, in their
        // blended colour.
        if (c == kMetafileKeyColor) c = back, opacity = 0;
      } else if (image.hasAlphaChannel()) {
        opacity = qAlpha(p);
        if (opacity == 0) {
          c = back;
        } else if (opacity < 255) {
          // Un-premultiplies the colour: blue 64 at opacity 128 gives 64 * 255 / 128 = 127.
          // Premultiplied channels never exceed the alpha, so the result stays within 255.
          c = TRGB{uint8_t(c.b * 255 / opacity), uint8_t(c.g * 255 / opacity), uint8_t(c.r * 255 / opacity)};
        }
      }
      dst[x] = c;
      if (a) a[x] = uint8_t(opacity);
    }
  }
}

void describe(const TIEMetafile& metafile, int w, int h, TIOParams& params) {
  params.FileName.clear();
  params.FileType = metafile.IsWmf() ? ioWMF : ioEMF;
  params.BitsPerSample = 8;
  params.SamplesPerPixel = 3;
  params.Width = params.OriginalWidth = w;
  params.Height = params.OriginalHeight = h;
  params.SetImageCount(1);
  params.SetDpiX(IEGlobalSettings().DefaultDPIX);
  params.SetDpiY(IEGlobalSettings().DefaultDPIY);
  params.ColorMap.clear();
}

}  // namespace

void renderMetafile(TIEStream& Stream, int Width, int Height, bool WithAlpha, TColor Background, TIEBitmap& Bitmap,
                    TIOParams& Params, TProgressRec& Progress, bool Preview) {
  ensureGuiApplication();
  const TIEMetafile metafile(Stream);
  if (metafile.GetWidth() <= 0 || metafile.GetHeight() <= 0) return Progress.fail("not a metafile, or an empty drawing");
  if (Width == 0 && Height == 0) return Progress.fail("no raster size asked for");
  Params.ResetInfo();
  // Keeps the side limit at least 1 even when the setting is 0 or negative.
  const int maxSide = std::max(1, IEGlobalSettings().MaxImageEMFSize);
  const auto [w, h] = drawingRasterSize(metafile.GetWidth(), metafile.GetHeight(), Width, Height, maxSide);
  if (!withinPixelBudget(w, h)) return Progress.failOverLimit(w, h);
  describe(metafile, w, h, Params);
  // A preview leaves Params filled and the bitmap untouched.
  if (Preview) return;
  const bool plus = metafile.IsEmfPlus();
  // The fill qRgb(255, 254, 253) is kMetafileKeyColor, because TRGB stores blue first.
  const QImage image = draw(metafile, w, h, plus && WithAlpha, WithAlpha && !plus ? qRgb(255, 254, 253) : qtColor(Background));
  // A raster that could not be created is reported the same way as a bitmap that could not be
  // allocated.
  if (image.isNull() || !Bitmap.Allocate(w, h, ie24RGB)) return Progress.failOverLimit(w, h);
  Bitmap.RemoveAlphaChannel(false);
  // Without WithAlpha no alpha plane is written, and the RGB32 raster leaves every opacity at 255.
  toBitmap(image, WithAlpha && !plus, WithAlpha, Background, Bitmap);
  Progress.report(100);
}

void readMetafile(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& Params, TProgressRec& Progress, bool Preview) {
  renderMetafile(Stream, -1, -1, true, kDefaultBackground, Bitmap, Params, Progress, Preview);
}

void installMetafileImport() {
  // Assigning the hook replaces any earlier one, so repeated installs leave one renderer.
  MetafileRenderer() = [](TIEStream& stream, int width, int height, bool withAlpha, TIEBitmap& bitmap,
                          TIOParams& params, TProgressRec& progress) {
    renderMetafile(stream, width, height, withAlpha, kDefaultBackground, bitmap, params, progress);
  };
  // Formats missing from the registry are skipped.
  for (int code : {ioWMF, ioEMF})
    if (auto* row = IEFileFormats().byCode(code)) row->ReadFunction = readMetafile;
}

}  // namespace vm
