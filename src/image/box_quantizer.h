// Colour reduction by a variance-based split of a 5-bit colour histogram. Used by TIEQuantizer
// for its method 1.
//
// Pixels are counted into 32 x 32 x 32 cells (the top five bits of red, green and blue). Boxes
// of cells start as one box over the whole cube; the box with the largest variance is cut in
// two along the channel whose cut leaves the smallest total variance, until there are as many
// boxes as colours or no box can be cut. Each box's mean colour is a palette entry and a
// lookup is one table access from cell to box.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "image/pixel_format.h"

namespace vm {

class TIEBitmap;

class BoxQuantizer {
 public:
  // Splits the colours of an ie24RGB bitmap into at most `colours` (1..256) boxes.
  BoxQuantizer(const TIEBitmap& src, int colours);

  int boxCount() const { return int(boxes_.size()); }
  // Entry i (for each box i): the box's mean in each channel, rounded, times 8.
  void palette(std::span<TRGB> out) const;
  int index(TRGB c) const { return cellBox_[cellOf(c)]; }

 private:
  static constexpr int kBins = 32;
  enum Channel { Red, Green, Blue };

  struct Box {
    double score = 0;
    std::array<double, 3> mean{};
    uint64_t weight = 0;
    std::array<std::array<uint64_t, kBins>, 3> histogram{};
    std::array<int, 3> lo{};  // inclusive
    std::array<int, 3> hi{};  // exclusive
  };

  static int cellOf(TRGB c) { return (c.r >> 3) * 1024 + (c.g >> 3) * 32 + (c.b >> 3); }
  static int cellOf(int r5, int g5, int b5) { return r5 * 1024 + g5 * 32 + b5; }

  void countPixels(const TIEBitmap& src);
  void measure(Box& box) const;
  bool cut(const Box& box, int channel, Box& lower, Box& upper) const;
  bool split(Box& box, Box& upper) const;
  void recount(Box& box) const;
  void buildTable();

  std::vector<uint32_t> cells_;  // pixel count per cell
  std::vector<Box> boxes_;
  std::vector<uint8_t> cellBox_;
  double pixels_ = 0;
};

}  // namespace vm
