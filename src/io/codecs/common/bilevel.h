// 1-bit images in the palette formats (BMP, PCX, Targa): how a reader shows a two-entry
// palette, and the two-colour reduction every 1-bit writer starts from.
#pragma once

#include <memory>

#include "image/bitmap.h"

namespace vm {

// A black-and-white palette reads into ie1g (inverted when entry 0 is white); any other pair
// of colours is shown in those colours.
enum class BilevelPalette { BlackWhite, WhiteBlack, Colours };
BilevelPalette classifyBilevelPalette(TRGB entry0, TRGB entry1);

// Inverts the first `width` bits of each row of an ie1g bitmap.
void invertBits(TIEBitmap& bitmap);

// The grey level the 1-bit writers compare colours by: Round((21 r + 71 g + 8 b) / 100) with
// the engine's grey weights, ties to even.
int roundedGrey(TRGB colour);

// A 1-bit version of a bitmap and its two palette colours. A bitmap of exactly two colours
// maps the darker one (the first met on a tie) to 0 and keeps both colours; an ie1g bitmap is
// used as it is and any other goes through the bitmap's own conversion to ie1g, both with the
// palette black, white.
class BilevelImage {
 public:
  explicit BilevelImage(const TIEBitmap& source);
  const TIEBitmap& bits() const { return converted_ ? *converted_ : source_; }
  TRGB colour0() const { return colour0_; }
  TRGB colour1() const { return colour1_; }

 private:
  const TIEBitmap& source_;
  std::unique_ptr<TIEBitmap> converted_;
  TRGB colour0_{0, 0, 0};
  TRGB colour1_{255, 255, 255};
};

}  // namespace vm
