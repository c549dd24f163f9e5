// A printer that records its document: the job's events and every drawing with the pixels it
// was given. It can refuse to start a document, like a printer that is missing.
#pragma once

#include <string>
#include <vector>

#include "print/printer.h"

namespace vm::test {

class RecordingPrinter : public TIEPrinter, public TIEPrintCanvas {
 public:
  struct Drawing {
    int page;
    TIERect source, dest;
    TIEBitmap pixels;  // the source part, as drawn
  };

  RecordingPrinter(int pageWidth, int pageHeight, int dpi) : width_(pageWidth), height_(pageHeight), dpi_(dpi) {}

  bool refuseStart = false;
  std::string title;
  std::vector<std::string> events;
  std::vector<Drawing> drawings;
  int pages = 0;

  void SetTitle(const std::string& Title) override { title = Title; }
  bool BeginDoc() override {
    events.push_back(refuseStart ? "refused" : "begin");
    if (!refuseStart) pages = 1;
    return !refuseStart;
  }
  bool NewPage() override {
    events.push_back("page");
    ++pages;
    return true;
  }
  bool EndDoc() override {
    events.push_back("end");
    return true;
  }
  TIEPrintCanvas& Canvas() override { return *this; }
  int PageWidth() const override { return width_; }
  int PageHeight() const override { return height_; }
  int XDpi() const override { return dpi_; }
  int YDpi() const override { return dpi_; }

  void StretchDraw(const TIEBitmap& Image, const TIERect& Source, const TIERect& Dest) override {
    events.push_back("draw");
    drawings.push_back({pages - 1, Source, Dest, TIEBitmap(Image, Source)});
  }

 private:
  int width_, height_, dpi_;
};

}  // namespace vm::test
