#include "view/view_background.h"

#include <algorithm>

#include "image/system_colors.h"

namespace vm {

// Styles other than the chessboard are painted as the solid background colour.
ViewBackground::ViewBackground(TIEBackgroundStyle style, TColor background)
    : chessboard_(style == iebsChessboard),
      first_(toPixel32(ColorToRGB(~background))),
      second_(toPixel32(ColorToRGB(background))) {}

void ViewBackground::fillRow(uint32_t* row, int y, int x0, int x1) const {
  if (!chessboard_) {
    std::fill(row + x0, row + x1, second_);
    return;
  }
  const bool oddBand = (y / kChessboardSquare) & 1;
  for (int x = x0; x < x1;) {
    const int squareEnd = std::min((x / kChessboardSquare + 1) * kChessboardSquare, x1);
    const bool odd = ((x / kChessboardSquare) & 1) != oddBand;
    std::fill(row + x, row + squareEnd, odd ? second_ : first_);
    x = squareEnd;
  }
}

}  // namespace vm
