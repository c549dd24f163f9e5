// The drawing vocabulary of the annotation layer: pen and brush styles as the platform numbers
// them (object files store these bytes), the pens and brushes of the layer's own gadgets, and
// fonts: the font a caller hands over (TIEFont) and the logical-font record an object keeps
// (TIELogFont).
#pragma once

#include <QString>
#include <cstdint>

#include "image/pixel_format.h"
#include "view/view_types.h"

namespace vm {

// The colour reference meaning "no colour": nothing is drawn in it.
inline constexpr TColor clNone = 0x1FFFFFFF;

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };

enum TBrushStyle : uint8_t { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

// How a pen combines with what is under it (copy draws, not inverts).
enum TPenMode : uint8_t {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor,
};

struct TIEPen {
  TColor Color = 0;
  TPenStyle Style = psSolid;
  int Width = 1;
  TPenMode Mode = pmCopy;
  friend bool operator==(const TIEPen&, const TIEPen&) = default;
};

struct TIEBrush {
  TColor Color = 0xFFFFFF;
  TBrushStyle Style = bsSolid;
  friend bool operator==(const TIEBrush&, const TIEBrush&) = default;
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TIESet<TFontStyle>;

inline constexpr uint8_t DEFAULT_CHARSET = 1;

// A font as callers pass it: face, height in pixels (negative: the character height, positive:
// the cell height), styles, colour and character set.
struct TIEFont {
  QString Name;
  int Height = 0;
  TFontStyles Style;
  TColor Color = 0;
  uint8_t CharSet = DEFAULT_CHARSET;
};

// The logical-font record of a text object. The face name holds at most kMaxFaceName UTF-16
// units so that the platform's 32-unit field keeps its terminator.
struct TIELogFont {
  static constexpr int kMaxFaceName = 31;
  static constexpr int kNormalWeight = 400;
  static constexpr int kBoldWeight = 700;

  int Height = 0;
  int Weight = kNormalWeight;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  uint8_t CharSet = DEFAULT_CHARSET;
  uint8_t Quality = 0;
  QString FaceName;

  friend bool operator==(const TIELogFont&, const TIELogFont&) = default;

  static TIELogFont of(const TIEFont& font);
  static QString fittingFaceName(const QString& name) { return name.left(kMaxFaceName); }
  TFontStyles styles() const;
  void setStyles(TFontStyles s);
};

}  // namespace vm
