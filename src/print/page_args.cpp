/*
 * Turns the print dialog's stored values into layout arguments and counts the preview pages.
 * Out-of-range position and size values are clamped rather than rejected.
 */
#include "print/page_args.h"

#include <algorithm>
#include <cmath>

namespace vm {

TPrintPageArgs PageArgsOf(const TIOPrintPreviewParams& Params, TIEDialogsMeasureUnit Unit) {
  const double f = MeasureUnitFactor(Unit);
  TPrintPageArgs args;
  args.MarginLeft = Params.MarginLeft / f;
  args.MarginTop = Params.MarginTop / f;
  args.MarginRight = Params.MarginRight / f;
  args.MarginBottom = Params.MarginBottom / f;
  // Position 0 to 8 reads row by row: 5 gives vertical 1 and horizontal 2.
  const int position = std::clamp(int(Params.Position), 0, 8);
  args.VerticalPos = TIEVerticalPos(position / 3);
  args.HorizontalPos = TIEHorizontalPos(position % 3);
  args.Size = TIESize(std::clamp(int(Params.Size), 0, int(iesMultiplePages)));
  if (args.Size == iesMultiplePages) {
    args.SpecWidth = Params.Width;
    args.SpecHeight = Params.Height;
  } else {
    args.SpecWidth = std::max(Params.Width / f, 0.001);
    args.SpecHeight = std::max(Params.Height / f, 0.001);
  }
  args.GammaCorrection = Params.Gamma;
  return args;
}

int PreviewPageCount(const TPrintPageArgs& Args) {
  if (Args.Size != iesMultiplePages) return 1;
  const double pages = Args.SpecWidth * Args.SpecHeight;
  // A count the layout refuses still shows one (blank) page.
  if (!(pages >= 1) || pages > 10000) return 1;
  return int(std::nearbyint(pages));
}

}  // namespace vm
