// The pattern painted under and around the image: a solid colour, or the chessboard of 16 x 16
// squares anchored at the client's top-left corner (it does not move with the image). The
// chessboard's first colour is the bitwise complement of the background colour reference,
// resolved like any colour, so the button face gives RGB (240, 255, 255) squares and black
// gives plain black. Pixels are 32-bit 0xFFRRGGBB values, the back buffer's layout.
#pragma once

#include <cstdint>
#include <vector>

#include "image/pixel_format.h"
#include "view/view_types.h"

namespace vm {

inline constexpr int kChessboardSquare = 16;

inline uint32_t toPixel32(TColor rgb) {
  return 0xFF000000u | (rgb & 0xFFu) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 0xFFu);
}

class ViewBackground {
 public:
  // With a width, rows of that width are prepared: fast fills and rowFor().
  ViewBackground(TIEBackgroundStyle style, TColor background, int width = 0);

  // The colour at client pixel (x, y).
  uint32_t at(int x, int y) const {
    if (!chessboard_) return second_;
    return ((x / kChessboardSquare + y / kChessboardSquare) & 1) ? second_ : first_;
  }
  // Writes the background of client pixels x0 .. x1 - 1 of row y to dst[0 .. x1 - x0 - 1].
  void fillSpan(uint32_t* dst, int y, int x0, int x1) const;
  // The background of client row y, from x = 0 to the width given at construction.
  const uint32_t* rowFor(int y) const { return bands_[chessboard_ && ((y / kChessboardSquare) & 1)].data(); }
  // Whether every row of a square band looks the same (rows y and y' with the same band).
  bool isChessboard() const { return chessboard_; }
  uint32_t firstColor() const { return first_; }
  uint32_t secondColor() const { return second_; }

 private:
  bool chessboard_;
  uint32_t first_, second_;
  std::vector<uint32_t> bands_[2];  // a row of each kind of square band (alike when solid)
};

}  // namespace vm
