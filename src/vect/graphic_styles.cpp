/*
 * Converts between a caller's font and the logical-font record: bold becomes weight 700, any
 * weight at or above 700 reads back as bold, and the face name is cut to 31 units.
 */
#include "vect/graphic_styles.h"

namespace vm {

TIELogFont TIELogFont::of(const TIEFont& font) {
  TIELogFont f;
  f.Height = font.Height;
  f.CharSet = font.CharSet;
  f.FaceName = fittingFaceName(font.Name);
  f.setStyles(font.Style);
  return f;
}

TFontStyles TIELogFont::styles() const {
  TFontStyles s;
  if (Weight >= kBoldWeight) s.include(fsBold);
  if (Italic) s.include(fsItalic);
  if (Underline) s.include(fsUnderline);
  if (StrikeOut) s.include(fsStrikeOut);
  return s;
}

void TIELogFont::setStyles(TFontStyles s) {
  Weight = s.contains(fsBold) ? kBoldWeight : kNormalWeight;
  Italic = s.contains(fsItalic);
  Underline = s.contains(fsUnderline);
  StrikeOut = s.contains(fsStrikeOut);
}

}  // namespace vm
