// The printer service on QPrinter: a printer of the system (CUPS) or a PDF file.
#pragma once

#include <QPainter>
#include <QPrinter>
#include <filesystem>
#include <memory>
#include <string>

#include "print/printer.h"

namespace vm {

class TQtPrinter : public TIEPrinter, private TIEPrintCanvas {
 public:
  // The named printer of the system, or its default printer for an empty name. A printer that
  // does not exist starts no document.
  static std::unique_ptr<TQtPrinter> SystemPrinter(const std::string& Name = {});
  // A PDF file of pages PageWidth x PageHeight inches at Dpi dots per inch; the whole page is
  // printable.
  static std::unique_ptr<TQtPrinter> PdfPrinter(const std::filesystem::path& FileName, double PageWidth,
                                                double PageHeight, int Dpi);

  // For the platform's set-up dialog.
  QPrinter& Printer() { return fPrinter; }

  void SetTitle(const std::string& Title) override;
  bool BeginDoc() override;
  bool NewPage() override;
  bool EndDoc() override;
  TIEPrintCanvas& Canvas() override { return *this; }
  int PageWidth() const override;
  int PageHeight() const override;
  int XDpi() const override;
  int YDpi() const override;

 private:
  explicit TQtPrinter(bool available) : fPrinter(QPrinter::HighResolution), fAvailable(available) {}
  void StretchDraw(const TIEBitmap& Image, const TIERect& Source, const TIERect& Dest) override;

  QPrinter fPrinter;
  QPainter fPainter;
  bool fAvailable;
};

}  // namespace vm
