// Printing an image: the layout run on a printer's page or on a preview bitmap, and the jobs
// of an I/O engine (its image, its printing settings).
#pragma once

#include <filesystem>
#include <string>

#include "image/color_management.h"
#include "io/image_io.h"
#include "print/page_args.h"
#include "print/print_layout.h"
#include "print/printer.h"
#include "print/render_to_canvas.h"

namespace vm {

// The engine's settings a layout runs with.
struct TPrintOptions {
  TResampleFilter FilterOnSubsampling = rfFastLinear;
  bool MaintainAR = true;
  // The image's own resolution (iesNormal); the device's when 1 or less.
  double ImageDpiX = 0, ImageDpiY = 0;
  std::filesystem::path LogFile;
  TStripLimits Strips;
  // The preview shows the image converted for the display (null: as it is); printing never does.
  const DisplayTransform* Display = nullptr;
};

TPrintOptions PrintOptionsOf(const TImageIO& IO);

// Places one bitmap at (x, y) with the size Width x Height, in inches at the given resolution;
// shrunk by the options' filter when it prints smaller than its pixels.
bool PrintImagePosEx(const TIEBitmap& PrintBMP, TIEPrintCanvas& PrtCanvas, double dpix, double dpiy, double x,
                     double y, double Width, double Height, double GammaCorrection, const TPrintOptions& Options);

// Lays the bitmap out on the canvas. -1 for a resolution or a page side takes the device's (the
// page in inches from its printable pixels). bPrinting starts a new device page before every
// poster tile but the first. PreviewPage: the one poster page to draw, negative for all.
// False when the layout is refused (see LayoutPrintImage) or a tile could not be drawn.
bool PrintImageEx(const TIEBitmap& PrintBMP, TIEPrintCanvas& PrtCanvas, TIEPrinter* Device, double dpix, double dpiy,
                  double pagewidth, double pageheight, const TPrintPageArgs& Args, bool bPrinting, int PreviewPage,
                  const TPrintOptions& Options);

// Renders one page as the printer would print it, scaled down to fit MaxBitmapWidth x
// MaxBitmapHeight, on white with the margins dotted in silver. DestBitmap stays empty when the
// space is too small for a page; false then and when the layout is refused.
bool PreviewPrintImageEx(const TIEBitmap& PrintBMP, TIEBitmap& DestBitmap, int MaxBitmapWidth, int MaxBitmapHeight,
                         const TIEPrinter& PrinterObj, const TPrintPageArgs& Args, int PreviewPage,
                         const TPrintOptions& Options);

// Jobs of an engine: a whole document on the printer, titled Title. False, with nothing
// reported as printed, when the engine has no image, the document cannot be started or
// finished, or the layout is refused.
bool PrintImage(TImageIO& IO, TIEPrinter& Printer, const std::string& Title, const TPrintPageArgs& Args);
// The image at a place and size in inches, at the device's resolution.
bool PrintImagePos(TImageIO& IO, TIEPrinter& Printer, const std::string& Title, double x, double y, double Width,
                   double Height, double GammaCorrection);
bool PreviewPrintImage(TImageIO& IO, TIEBitmap& DestBitmap, int MaxBitmapWidth, int MaxBitmapHeight,
                       const TIEPrinter& PrinterObj, const TPrintPageArgs& Args, int PreviewPage,
                       const DisplayTransform* Display = nullptr);

// Appends "<date> <time> : <Message>" to the log file; nothing when the path is empty.
void PrintLog(const std::filesystem::path& LogFile, const std::string& Message);

}  // namespace vm
