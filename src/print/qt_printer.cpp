/*
 * Adapts QPrinter to the printer service. The factories configure a system printer or a PDF file,
 * and BeginDoc starts a QPainter on it. The object is its own canvas: StretchDraw paints bitmap
 * rows through that painter, and EndDoc ends it. Calls go SetTitle, BeginDoc, drawing and NewPage,
 * then EndDoc; drawing outside a begun document does nothing.
 */
#include "print/qt_printer.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinterInfo>
#include <cstring>

namespace vm {

std::unique_ptr<TQtPrinter> TQtPrinter::SystemPrinter(const std::string& Name) {
  const QPrinterInfo info =
      Name.empty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(QString::fromStdString(Name));
  // A printer name that is not found leaves the object unavailable, so BeginDoc refuses it.
  std::unique_ptr<TQtPrinter> printer(new TQtPrinter(!info.isNull()));
  if (!info.isNull()) {
    printer->fPrinter.setOutputFormat(QPrinter::NativeFormat);
    printer->fPrinter.setPrinterName(info.printerName());
  }
  return printer;
}

std::unique_ptr<TQtPrinter> TQtPrinter::PdfPrinter(const std::filesystem::path& FileName, double PageWidth,
                                                   double PageHeight, int Dpi) {
  std::unique_ptr<TQtPrinter> printer(new TQtPrinter(true));
  QPrinter& p = printer->fPrinter;
  p.setOutputFormat(QPrinter::PdfFormat);
  p.setOutputFileName(QString::fromStdString(FileName.string()));
  p.setResolution(Dpi);
  // Zero margins make the paint rectangle the whole page.
  p.setPageLayout(QPageLayout(QPageSize(QSizeF(PageWidth, PageHeight), QPageSize::Inch), QPageLayout::Portrait,
                              QMarginsF(0, 0, 0, 0), QPageLayout::Inch));
  return printer;
}

void TQtPrinter::SetTitle(const std::string& Title) { fPrinter.setDocName(QString::fromStdString(Title)); }

bool TQtPrinter::BeginDoc() {
  // A second BeginDoc while a document is open is refused.
  if (!fAvailable || fPainter.isActive()) return false;
  if (!fPainter.begin(&fPrinter)) return false;
  fPainter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  return true;
}

bool TQtPrinter::NewPage() { return fPainter.isActive() && fPrinter.newPage(); }

bool TQtPrinter::EndDoc() {
  if (!fPainter.isActive()) return false;
  // Success needs both the painter to end and the printer to report no error state.
  return fPainter.end() && fPrinter.printerState() != QPrinter::Error;
}

// The paintable area in pixels at the same resolution XDpi reports, so pixels / dpi gives inches.
int TQtPrinter::PageWidth() const { return fPrinter.pageLayout().paintRectPixels(fPrinter.resolution()).width(); }
int TQtPrinter::PageHeight() const { return fPrinter.pageLayout().paintRectPixels(fPrinter.resolution()).height(); }
int TQtPrinter::XDpi() const { return fPrinter.resolution(); }
int TQtPrinter::YDpi() const { return fPrinter.resolution(); }

void TQtPrinter::StretchDraw(const TIEBitmap& Image, const TIERect& Source, const TIERect& Dest) {
  if (!fPainter.isActive() || Source.Width() <= 0 || Source.Height() <= 0) return;
  // Only the source rows go to the device: a strip is sent as a strip.
  QImage rows(Source.Width(), Source.Height(), QImage::Format_BGR888);
  if (rows.isNull()) return;
  // Rows are copied byte for byte, Width x 3 bytes from Source.Left, so the QImage format must
  // match the ie24RGB row layout.
  for (int y = 0; y < Source.Height(); ++y)
    std::memcpy(rows.scanLine(y), Image.GetPPixels_ie24RGB(Source.Left, Source.Top + y), size_t(Source.Width()) * 3);
  fPainter.drawImage(QRect(Dest.Left, Dest.Top, Dest.Width(), Dest.Height()), rows);
}

}  // namespace vm
