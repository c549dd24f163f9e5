/*
 * Record-level rules for annotation objects: the kind predicates decide which fields a kind uses,
 * and newObjectFrom, setKind and normaliseRect rely on them to strip, fill or reorder those
 * fields. applyDefaultProperties takes its values from a freshly constructed record, so the
 * defaults it restores are the member initialisers of TIEVObject.
 */
#include "vect/vobject.h"

#include <utility>

namespace vm {

bool kindHasText(TIEVObjectKind kind) {
  return kind == iekTEXT || kind == iekLINELABEL || kind == iekEXTENDED || kind == iekMEMO;
}

// Rulers and angles carry a font but no text, so the font set is the text set widened by those two
// kinds.
bool kindHasFont(TIEVObjectKind kind) { return kindHasText(kind) || kind == iekRULER || kind == iekANGLE; }

bool kindKeepsDirection(TIEVObjectKind kind) {
  return kind == iekLINE || kind == iekRULER || kind == iekPOLYLINE || kind == iekLINELABEL;
}

void applyDefaultProperties(TIEVObject& o) {
  // A default-constructed record supplies the values; fields not copied below, such as Kind, Text,
  // Style, Name, ID and Transparency, keep the object's own values.
  const TIEVObject d;
  o.x1 = d.x1;
  o.y1 = d.y1;
  o.x2 = d.x2;
  o.y2 = d.y2;
  o.a1 = d.a1;
  o.a2 = d.a2;
  o.PenColor = d.PenColor;
  o.PenStyle = d.PenStyle;
  o.PenWidth = d.PenWidth;
  o.BrushColor = d.BrushColor;
  o.BrushStyle = d.BrushStyle;
  o.LabelBrushColor = d.LabelBrushColor;
  o.LabelBrushStyle = d.LabelBrushStyle;
  o.LabelPosition = d.LabelPosition;
  o.LabelBorder = d.LabelBorder;
  o.BeginShape = d.BeginShape;
  o.EndShape = d.EndShape;
  o.ShapeWidth = d.ShapeWidth;
  o.ShapeHeight = d.ShapeHeight;
  o.BoxHighlight = d.BoxHighlight;
  o.BitmapBorder = d.BitmapBorder;
  o.FontQuality = d.FontQuality;
  o.TextAlign = d.TextAlign;
  o.TextAutoSize = d.TextAutoSize;
  o.FontLocked = d.FontLocked;
  o.CurvedCharRot = d.CurvedCharRot;
  o.CurvedStretch = d.CurvedStretch;
  o.MaintainTextAlignmentOnRotate = d.MaintainTextAlignmentOnRotate;
  o.LineSpace = d.LineSpace;
  o.MemoBorderColor = d.MemoBorderColor;
  o.MemoBorderStyle = d.MemoBorderStyle;
  o.MemoFixedHeight = d.MemoFixedHeight;
  o.MemoHasBitmap = d.MemoHasBitmap;
  o.MemoMarginLeft = d.MemoMarginLeft;
  o.MemoMarginTop = d.MemoMarginTop;
  o.MemoMarginRight = d.MemoMarginRight;
  o.MemoMarginBottom = d.MemoMarginBottom;
  o.MemoCharsBrushStyle = d.MemoCharsBrushStyle;
  o.GroupIndex = d.GroupIndex;
}

TIEVObject newObjectFrom(const TIEVObject& source) {
  TIEVObject o = source;
  o.BitmapIdx = -1;
  o.UserData.clear();
  if (!kindHasText(o.Kind)) o.Text.clear();
  if (!kindHasFont(o.Kind)) o.LogFont.reset();
  // Only kinds that can lay text along a curve keep CurvedPos; a memo carries text but still drops
  // it.
  if (o.Kind != iekTEXT && o.Kind != iekLINELABEL && o.Kind != iekEXTENDED) o.CurvedPos.clear();
  if (o.Kind != iekMEMO || o.TextFormat.empty()) {
    o.TextFormat.clear();
    o.TextFormatRef.clear();
  } else {
    // resize keeps existing references and pads with 0, the first record: e.g. 3 references and a
    // 5-character text give the 3 plus two zeros; a shorter text truncates.
    o.TextFormatRef.resize(size_t(o.Text.size()), 0);  // one entry per character
  }
  normaliseRect(o);
  return o;
}

void setKind(TIEVObject& o, TIEVObjectKind kind, const std::optional<TIELogFont>& templateFont) {
  o.Kind = kind;
  // An existing font is kept, and a kind without a font keeps any LogFont it already had, since
  // nothing here clears it.
  if (kindHasFont(kind) && !o.LogFont) o.LogFont = templateFont;
}

void normaliseRect(TIEVObject& o) {
  // Directed kinds return untouched, because swapping would exchange their start and end points.
  if (kindKeepsDirection(o.Kind)) return;
  if (o.x1 > o.x2) std::swap(o.x1, o.x2);
  if (o.y1 > o.y2) std::swap(o.y1, o.y2);
}

}  // namespace vm
