// The printer service: a device that takes documents of pages. Implementations print on the
// system's printers, write PDF files, or record what they are given (tests).
#pragma once

#include <string>

#include "print/print_canvas.h"

namespace vm {

class TIEPrinter {
 public:
  virtual ~TIEPrinter() = default;
  // The job's title, set before the document begins.
  virtual void SetTitle(const std::string& Title) = 0;
  // False when no document can be started (no printer, an output that cannot be written).
  virtual bool BeginDoc() = 0;
  virtual bool NewPage() = 0;
  // False when the document could not be finished.
  virtual bool EndDoc() = 0;
  // The current page, valid between BeginDoc and EndDoc.
  virtual TIEPrintCanvas& Canvas() = 0;
  // The printable area in device pixels and the device's resolution in dots per inch.
  virtual int PageWidth() const = 0;
  virtual int PageHeight() const = 0;
  virtual int XDpi() const = 0;
  virtual int YDpi() const = 0;
};

}  // namespace vm
