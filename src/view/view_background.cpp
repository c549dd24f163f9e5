/*
 * Paints the view's background into row spans. When the span lies within the rows prepared at
 * construction it copies from them; otherwise it fills square-sized runs computed on the spot.
 */
#include "view/view_background.h"

#include <algorithm>

#include "image/system_colors.h"

namespace vm {

// Styles other than the chessboard are painted as the solid background colour.
ViewBackground::ViewBackground(TIEBackgroundStyle style, TColor background, int width)
    : chessboard_(style == iebsChessboard),
      first_(toPixel32(ColorToRGB(~background))),
      second_(toPixel32(ColorToRGB(background))) {
  // With no width, no band rows exist, so fillSpan always takes the per-square loop for the
  // chessboard.
  if (width <= 0) return;
  for (int band = 0; band < 2; ++band) {
    bands_[band].resize(size_t(width));
    for (int x = 0; x < width; ++x) bands_[band][size_t(x)] = at(x, band * kChessboardSquare);
  }
}

void ViewBackground::fillSpan(uint32_t* dst, int y, int x0, int x1) const {
  if (x0 >= x1) return;
  if (!chessboard_) {
    std::fill(dst, dst + (x1 - x0), second_);
    return;
  }
  const bool oddBand = (y / kChessboardSquare) & 1;
  // For example, y = 20 falls in band 1, and rowFor(20) returns bands_[1].
  if (size_t(x1) <= bands_[oddBand].size()) {
    std::copy(rowFor(y) + x0, rowFor(y) + x1, dst);
    return;
  }
  for (int x = x0; x < x1;) {
    const int squareEnd = std::min((x / kChessboardSquare + 1) * kChessboardSquare, x1);
    // This matches at(): a square is odd when its column parity differs from the band's parity.
    const bool odd = ((x / kChessboardSquare) & 1) != oddBand;
    std::fill(dst + (x - x0), dst + (squareEnd - x0), odd ? second_ : first_);
    x = squareEnd;
  }
}

}  // namespace vm
