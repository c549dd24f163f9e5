// The annotation layer's object record (TIEVObject) and its enumerations. An object is a plain
// value: it owns its text, font, formatting, name and user data, so copying a record copies all
// of them. The operations here are the record-level rules of the object store: the default
// properties, what a new object takes from its source, and rectangle normalisation.
#pragma once

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "vect/graphic_styles.h"
#include "view/selection.h"

namespace vm {

enum TIEVObjectKind : uint8_t {
  iekNONE,
  iekLINE,
  iekBOX,
  iekELLIPSE,
  iekARC,
  iekBITMAP,
  iekTEXT,
  iekRULER,
  iekPOLYLINE,
  iekANGLE,
  iekMEMO,
  iekLINELABEL,
  iekEXTENDED,
};

enum TIEVArrowShape : uint8_t { iesNone, iesInArrow, iesOutArrow };

enum TIEVStyleItems { ievsSelectable, ievsMoveable, ievsSizeable, ievsVisible, ievsHideGrips };
using TIEVStyle = TIESet<TIEVStyleItems>;

enum TIELabelPos : uint8_t { ielBegin, ielEnd };
enum TIELabelBorder : uint8_t { ielNone, ielRectangle, ielRoundRect, ielEllipse };
enum TIEAlignment : uint8_t { iejLeft, iejRight, iejCenter, iejJustify };
enum TIEFontQuality : uint8_t {
  iefqAntialiased,
  iefqClearType,
  iefqClearTypeNatural,
  iefqDefault,
  iefqDraft,
  iefqNonAntialiased,
  iefqProof,
};
enum TIEVRulerType : uint8_t { iertRuler, iertQuoteBegin, iertQuoteCenter, iertQuoteEnd };
enum TIEUnits : uint8_t { ieuPixels, ieuInches, ieuCentimeters, ieuMillimeters };
// How an object is merged over the image. Values above ielNormal name blend operations that
// this layer keeps but does not draw.
enum TIERenderOperation : uint8_t { ielNormal };
enum TIEVUndoMode : uint8_t { ieumSeparated, ieumShared };

// One character format of a memo: records are shared by the characters that use them.
struct TIECharInfo {
  int refcount = 0;
  QString name;  // face name, at most 255 characters
  int height = 0;  // logical-font height at zoom 1 (negative: character height in pixels)
  TFontStyles style;
  TColor color = 0;
  TColor brushColor = 0xFFFFFF;
  TBrushStyle brushStyle = bsClear;
  TIEAlignment align = iejLeft;
  friend bool operator==(const TIECharInfo&, const TIECharInfo&) = default;
};

struct TDPoint {
  double x = 0, y = 0;
  friend bool operator==(const TDPoint&, const TDPoint&) = default;
};

// An object's four coordinates as stored: not normalised, right and bottom inclusive.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

struct TIEVSoftShadow {
  bool Enabled = false;
  double Radius = 3.0;
  int OffsetX = 2, OffsetY = 2;
  int Intensity = 100;
  TColor ShadowColor = 0;
  friend bool operator==(const TIEVSoftShadow&, const TIEVSoftShadow&) = default;
};

// Member initialisers give what a new view's template starts with.
struct TIEVObject {
  int x1 = 0, y1 = 0, x2 = 63, y2 = 63;  // lines keep their direction; other kinds x1 <= x2, y1 <= y2
  TIEVObjectKind Kind = iekNONE;
  int Transparency = 255;  // 255 opaque
  std::vector<uint8_t> UserData;
  bool AspectRatio = false;
  TIERenderOperation BlendOperation = ielNormal;
  int Layer = 0;
  TIEVArrowShape BeginShape = iesNone, EndShape = iesNone;
  int ShapeWidth = 10, ShapeHeight = 20;  // arrow head across and along the line
  TColor LabelBrushColor = 0xFFFFFF;
  TBrushStyle LabelBrushStyle = bsSolid;
  TIELabelPos LabelPosition = ielEnd;
  TIELabelBorder LabelBorder = ielRectangle;
  TColor PenColor = 0xFFFFFF;  // outline; the font colour of text kinds
  TPenStyle PenStyle = psSolid;
  int PenWidth = 1;
  TColor BrushColor = 0xFFFFFF;
  TBrushStyle BrushStyle = bsClear;
  bool BoxHighlight = false;
  double a1 = 0, a2 = 2 * std::numbers::pi;  // arc angles, radians
  int BitmapIdx = -1;
  bool BitmapBorder = false;
  QString Text;  // no carriage returns; line feeds end paragraphs
  std::optional<TIELogFont> LogFont;
  TIEFontQuality FontQuality = iefqAntialiased;
  TIEAlignment TextAlign = iejLeft;
  bool TextAutoSize = false;
  bool FontLocked = true;
  std::vector<TDPoint> CurvedPos;
  int CurvedCharRot = -10;
  bool CurvedStretch = true;
  bool TextEditable = true;
  bool MaintainTextAlignmentOnRotate = false;
  std::vector<int> TextFormatRef;        // memo: per character, its index in TextFormat
  std::vector<TIECharInfo> TextFormat;  // memo: the shared formatting records
  int LineSpace = 0;
  TColor MemoBorderColor = 0xFFFFFF;
  TPenStyle MemoBorderStyle = psSolid;
  int MemoFixedHeight = 0;
  bool MemoHasBitmap = false;
  double MemoMarginLeft = 0, MemoMarginTop = 0, MemoMarginRight = 0, MemoMarginBottom = 0;  // per cent
  TBrushStyle MemoCharsBrushStyle = bsSolid;
  std::string Name;
  int ID = 0;
  TIEVStyle Style{ievsSelectable, ievsMoveable, ievsSizeable, ievsVisible};
  TIEUnits RulerUnit = ieuPixels;
  TIEVRulerType RulerType = iertQuoteCenter;
  std::vector<TPoint> PolyPoints;
  int PolyBaseX1 = 0, PolyBaseY1 = 0, PolyBaseX2 = 0, PolyBaseY2 = 0;
  bool PolyClosed = false;
  std::array<TPoint, 3> AnglePoints{TPoint{0, 0}, TPoint{50, 0}, TPoint{50, 50}};
  TIEVSoftShadow softShadow;
  int GroupIndex = 0;  // objects with the same non-zero value are selected together
};

// Kinds that carry text, and kinds that carry a font.
bool kindHasText(TIEVObjectKind kind);
bool kindHasFont(TIEVObjectKind kind);
// Lines, rulers, polylines and line labels keep the direction they were drawn in.
bool kindKeepsDirection(TIEVObjectKind kind);

// Gives the properties that a reset restores their defaults; the others keep their values.
void applyDefaultProperties(TIEVObject& o);
// The record a new object starts as when it is made from source: nothing its kind does not
// use is carried over (text, font, formatting, curve, picture index, user data).
TIEVObject newObjectFrom(const TIEVObject& source);
// Changes the kind; a kind that carries a font gets a copy of templateFont when it has none.
void setKind(TIEVObject& o, TIEVObjectKind kind, const std::optional<TIELogFont>& templateFont);
// Swaps the corners so that x1 <= x2 and y1 <= y2, unless the kind keeps its direction.
void normaliseRect(TIEVObject& o);
// The smallest rectangle (right and bottom inclusive) holding every object's corners;
// {0, 0, -1, -1} for none.
template <class Range, class Get>
TRect extentsOf(const Range& objects, Get get) {
  bool any = false;
  TRect r{0, 0, -1, -1};
  for (const auto& item : objects) {
    const TIEVObject& o = get(item);
    const TRect c{std::min(o.x1, o.x2), std::min(o.y1, o.y2), std::max(o.x1, o.x2), std::max(o.y1, o.y2)};
    r = any ? TRect{std::min(r.Left, c.Left), std::min(r.Top, c.Top), std::max(r.Right, c.Right), std::max(r.Bottom, c.Bottom)} : c;
    any = true;
  }
  return r;
}

}  // namespace vm
