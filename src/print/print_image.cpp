/*
 * Places an image on printer pages or on a preview bitmap. resolveLayout fills any -1 resolution
 * or page size from the device and asks LayoutPrintImage for tiles. PrintImageEx walks those
 * tiles, starting a new printer page between them when printing, and PrintImagePosEx maps each
 * tile to device pixels and renders it. PrintImage, PrintImagePos and PreviewPrintImage take the
 * bitmap and options from a TImageIO, and PrintLog appends the steps to the optional log file.
 */
#include "print/print_image.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>

#include "print/bitmap_canvas.h"

namespace vm {

namespace {

constexpr TColor kWhite = 0xFFFFFF;
constexpr TRGB kSilver{192, 192, 192};

struct ResolvedLayout {
  double dpix, dpiy;
  TPrintLayout layout;
};

// The layout with -1 resolutions and page sides taken from the device.
std::optional<ResolvedLayout> resolveLayout(const TIEBitmap& bitmap, const TIEPrinter* device, double dpix,
                                            double dpiy, double pagewidth, double pageheight,
                                            const TPrintPageArgs& args, int previewPage,
                                            const TPrintOptions& options) {
  // A -1 argument means "ask the device", so a null device is accepted only when all four values
  // are given.
  const bool needsDevice = dpix == -1 || dpiy == -1 || pagewidth == -1 || pageheight == -1;
  if (needsDevice && !device) return std::nullopt;
  if (dpix == -1) dpix = device->XDpi();
  if (dpiy == -1) dpiy = device->YDpi();
  // Page sides become inches: the device's page pixels divided by the resolution resolved just
  // above.
  if (pagewidth == -1) pagewidth = device->PageWidth() / dpix;
  if (pageheight == -1) pageheight = device->PageHeight() / dpiy;

  TPrintLayoutRequest request;
  request.BitmapWidth = bitmap.Width();
  request.BitmapHeight = bitmap.Height();
  request.DpiX = dpix;
  request.DpiY = dpiy;
  request.PageWidth = pagewidth;
  request.PageHeight = pageheight;
  request.ImageDpiX = options.ImageDpiX;
  request.ImageDpiY = options.ImageDpiY;
  request.MarginLeft = args.MarginLeft;
  request.MarginTop = args.MarginTop;
  request.MarginRight = args.MarginRight;
  request.MarginBottom = args.MarginBottom;
  request.VerticalPos = args.VerticalPos;
  request.HorizontalPos = args.HorizontalPos;
  request.Size = args.Size;
  request.SpecWidth = args.SpecWidth;
  request.SpecHeight = args.SpecHeight;
  request.MaintainAR = options.MaintainAR;
  request.PreviewPage = previewPage;
  auto layout = LayoutPrintImage(request);
  if (!layout) return std::nullopt;
  return ResolvedLayout{dpix, dpiy, std::move(*layout)};
}

// A position on the preview page; margins typed far off the page (or not numbers) stay
// within int.
int previewPixel(double v) { return std::isnan(v) ? 0 : int(std::clamp(v, -1e9, 1e9)); }

// An IO with no bitmap, or an empty one, has nothing to print.
bool hasImage(const TImageIO& io) { return io.IEBitmap() && !io.IEBitmap()->IsEmpty(); }

}  // namespace

// Gathers the IO's printing switches and the image's own resolution into the options that every
// printing function passes down.
TPrintOptions PrintOptionsOf(const TImageIO& IO) {
  TPrintOptions options;
  options.FilterOnSubsampling = IO.PrintingFilterOnSubsampling;
  options.MaintainAR = IO.PrintingMaintainAR;
  options.ImageDpiX = IO.Params().DpiX();
  options.ImageDpiY = IO.Params().DpiY();
  options.LogFile = IO.PrintLogFile;
  return options;
}

bool PrintImagePosEx(const TIEBitmap& PrintBMP, TIEPrintCanvas& PrtCanvas, double dpix, double dpiy, double x,
                     double y, double Width, double Height, double GammaCorrection, const TPrintOptions& Options) {
  // An empty bitmap draws nothing and counts as success.
  if (PrintBMP.IsEmpty()) return true;
  const auto rect = DeviceRect(dpix, dpiy, x, y, Width, Height);
  if (!rect) return false;
  // A filter is used only when shrinking across: a 2000-pixel-wide bitmap in a 1000-pixel
  // rectangle gives 0.5 < 1, while a ratio of 1 or more passes rfNone.
  const bool smaller = double(rect->width) / PrintBMP.Width() < 1;
  const TResampleFilter filter = Options.FilterOnSubsampling != rfNone && smaller ? Options.FilterOnSubsampling : rfNone;
  PrintLog(Options.LogFile, "placing " + std::to_string(PrintBMP.Width()) + "x" + std::to_string(PrintBMP.Height()) +
                                " at " + std::to_string(rect->x) + "," + std::to_string(rect->y) + " size " +
                                std::to_string(rect->width) + "x" + std::to_string(rect->height));
  return RenderToCanvas(PrintBMP, PrtCanvas, rect->x, rect->y, rect->width, rect->height, filter, GammaCorrection,
                        kWhite, false, Options.Strips);
}

bool PrintImageEx(const TIEBitmap& PrintBMP, TIEPrintCanvas& PrtCanvas, TIEPrinter* Device, double dpix, double dpiy,
                  double pagewidth, double pageheight, const TPrintPageArgs& Args, bool bPrinting, int PreviewPage,
                  const TPrintOptions& Options) {
  const auto resolved = resolveLayout(PrintBMP, Device, dpix, dpiy, pagewidth, pageheight, Args, PreviewPage, Options);
  if (!resolved) {
    PrintLog(Options.LogFile, "layout refused");
    return false;
  }
  bool first = true;
  for (const TPrintTile& tile : resolved->layout.Tiles) {
    // Every tile after the first starts a new printer page; with no device, or when NewPage fails,
    // the job stops with false.
    if (bPrinting && !first && (!Device || !Device->NewPage())) return false;
    first = false;
    const TIERect& src = tile.Source;
    // A tile with an empty source still counted as a page above, so that page stays blank.
    if (src.Width() <= 0 || src.Height() <= 0) continue;
    const bool whole = src.Width() == PrintBMP.Width() && src.Height() == PrintBMP.Height();
    // The whole bitmap is passed as it is; a smaller tile is drawn from a bitmap built from its
    // Source rectangle.
    const TIEBitmap part = whole ? TIEBitmap() : TIEBitmap(PrintBMP, src);
    if (!PrintImagePosEx(whole ? PrintBMP : part, PrtCanvas, resolved->dpix, resolved->dpiy, tile.X, tile.Y, tile.Width,
                         tile.Height, Args.GammaCorrection, Options))
      return false;
  }
  return true;
}

bool PreviewPrintImageEx(const TIEBitmap& PrintBMP, TIEBitmap& DestBitmap, int MaxBitmapWidth, int MaxBitmapHeight,
                         const TIEPrinter& PrinterObj, const TPrintPageArgs& Args, int PreviewPage,
                         const TPrintOptions& Options) {
  DestBitmap.Clear();
  const double pw = PrinterObj.PageWidth(), ph = PrinterObj.PageHeight();
  if (pw <= 0 || ph <= 0 || PrinterObj.XDpi() <= 0 || PrinterObj.YDpi() <= 0) return false;
  // Zoom, in percent, that fits the page into the maximum size less 5 pixels: a 5000x6000 page in
  // 505x705 gives min(500/50, 700/60) = 10, so k is 0.1 and the bitmap is 500x600.
  const double zoom = std::min((MaxBitmapWidth - 5) / (pw / 100), (MaxBitmapHeight - 5) / (ph / 100));
  const double k = zoom / 100;
  const double width = std::trunc(pw * k), height = std::trunc(ph * k);
  if (!(width >= 1 && height >= 1)) return false;
  // The printer's resolution is scaled the same way, so 600 dpi becomes 60 preview dpi.
  const double dpix = std::trunc(PrinterObj.XDpi() * k), dpiy = std::trunc(PrinterObj.YDpi() * k);
  // The page is allocated and filled white before the resolution check, so a preview too small for
  // 1 dpi still shows a blank page while returning false.
  if (!DestBitmap.Allocate(int(width), int(height), ie24RGB)) return false;
  DestBitmap.Fill(kWhite);
  if (dpix < 1 || dpiy < 1) return false;

  TIEBitmapCanvas canvas(DestBitmap, Options.Display);
  // Page sides are given in inches from the preview bitmap itself, so the layout fits its pixels;
  // with no device and no printing, every tile lands on this one bitmap.
  const bool laid = PrintImageEx(PrintBMP, canvas, nullptr, dpix, dpiy, width / dpix, height / dpiy, Args, false,
                                 PreviewPage, Options);
  // The margin frame is drawn after the image, on top of it, even when the layout was refused.
  canvas.DottedRectangle(previewPixel(Args.MarginLeft * dpix), previewPixel(Args.MarginTop * dpiy),
                         previewPixel(width - Args.MarginRight * dpix), previewPixel(height - Args.MarginBottom * dpiy),
                         kSilver);
  return laid;
}

bool PrintImage(TImageIO& IO, TIEPrinter& Printer, const std::string& Title, const TPrintPageArgs& Args) {
  if (!hasImage(IO)) return false;
  const TPrintOptions options = PrintOptionsOf(IO);
  const TIEBitmap& bitmap = *IO.IEBitmap();
  // The layout is tried before BeginDoc, so a refused layout never starts a printer document.
  if (!resolveLayout(bitmap, &Printer, -1, -1, -1, -1, Args, -1, options)) {
    PrintLog(options.LogFile, "layout refused, nothing printed");
    return false;
  }
  Printer.SetTitle(Title);
  if (!Printer.BeginDoc()) {
    PrintLog(options.LogFile, "the document could not be started");
    return false;
  }
  PrintLog(options.LogFile, "document started");
  const bool drawn = PrintImageEx(bitmap, Printer.Canvas(), &Printer, -1, -1, -1, -1, Args, true, -1, options);
  // EndDoc runs even after a failed drawing, so a document once begun is always ended.
  const bool ended = Printer.EndDoc();
  PrintLog(options.LogFile, drawn && ended ? "document printed" : "the document failed");
  return drawn && ended;
}

// Prints at a given position and size, at the printer's own resolution, without the page layout;
// only a failed start is logged.
bool PrintImagePos(TImageIO& IO, TIEPrinter& Printer, const std::string& Title, double x, double y, double Width,
                   double Height, double GammaCorrection) {
  if (!hasImage(IO)) return false;
  const TPrintOptions options = PrintOptionsOf(IO);
  Printer.SetTitle(Title);
  if (!Printer.BeginDoc()) {
    PrintLog(options.LogFile, "the document could not be started");
    return false;
  }
  const bool drawn = PrintImagePosEx(*IO.IEBitmap(), Printer.Canvas(), Printer.XDpi(), Printer.YDpi(), x, y, Width,
                                     Height, GammaCorrection, options);
  const bool ended = Printer.EndDoc();
  return drawn && ended;
}

bool PreviewPrintImage(TImageIO& IO, TIEBitmap& DestBitmap, int MaxBitmapWidth, int MaxBitmapHeight,
                       const TIEPrinter& PrinterObj, const TPrintPageArgs& Args, int PreviewPage,
                       const DisplayTransform* Display) {
  if (!hasImage(IO)) return false;
  TPrintOptions options = PrintOptionsOf(IO);
  // The preview's copy of the options carries the display transform on to TIEBitmapCanvas.
  options.Display = Display;
  return PreviewPrintImageEx(*IO.IEBitmap(), DestBitmap, MaxBitmapWidth, MaxBitmapHeight, PrinterObj, Args,
                             PreviewPage, options);
}

void PrintLog(const std::filesystem::path& LogFile, const std::string& Message) {
  // With no log file given, nothing is logged.
  if (LogFile.empty()) return;
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  // The file is opened in append mode for each message, so each line is written out when out
  // closes.
  std::ofstream out(LogFile, std::ios::app);
  out << stamp << " : " << Message << '\n';
}

}  // namespace vm
