// The layout arguments of a print job, and how the dialog's settings (in the dialog's unit)
// become them (in inches).
#pragma once

#include "io/print_preview_params.h"
#include "print/print_layout.h"

namespace vm {

// Margins and the specified size in inches; for a poster, SpecWidth and SpecHeight are the
// pages across and down.
struct TPrintPageArgs {
  double MarginLeft = 1, MarginTop = 1, MarginRight = 1, MarginBottom = 1;
  TIEVerticalPos VerticalPos = ievpCenter;
  TIEHorizontalPos HorizontalPos = iehpCenter;
  TIESize Size = iesFitToPage;
  double SpecWidth = 0, SpecHeight = 0;
  double GammaCorrection = 1;
};

// Margins divided by the unit's factor, the position split into its vertical and horizontal
// parts, a specified size of at least 0.001 inches, a poster's pages as given.
TPrintPageArgs PageArgsOf(const TIOPrintPreviewParams& Params, TIEDialogsMeasureUnit Unit);

// The pages the dialog offers to preview: pages across x down for a poster (those past the
// printed image stay blank), else 1.
int PreviewPageCount(const TPrintPageArgs& Args);

}  // namespace vm
