// Palette indices for the writers of palette formats (BMP, ICO, PCX, Targa): a TIEQuantizer
// built on the image fills the palette, and each row's pixels become indices into it.
//
// An ie8p image whose indices all fit the palette keeps them (the quantizer then takes the
// image's own palette); so does ie8g at 256 colours (a grey ramp). Any other image is
// quantized pixel by pixel; an ie8p image with indices beyond the palette is quantized from
// its colours.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "image/bitmap.h"
#include "image/quantizer.h"
#include "image/row_convert.h"

namespace vm {

class PaletteIndexer {
 public:
  PaletteIndexer(const TIEBitmap& source, int colours);
  ~PaletteIndexer();

  std::span<const TRGB> palette() const { return palette_; }
  // The indices of row y (Width() of them), each below the palette's size.
  void row(int y, uint8_t* indices);

 private:
  const TIEBitmap* source_;
  std::unique_ptr<TIEBitmap> colourCopy_;
  std::vector<TRGB> palette_;
  std::unique_ptr<TIEQuantizer> quantizer_;
  bool keepIndices_ = false;
  RowContext ctx_;
  std::vector<TRGB> rgb_;
};

}  // namespace vm
