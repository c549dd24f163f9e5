/*
 * Turns mouse presses, drags and releases on the vector view into placing new objects, selecting,
 * dragging grips and selecting by range. buttonDown records the press, saves undo when asked,
 * picks the kind to put from the tools and, in select mode, the grip and the rectangles of the
 * selection; move then routes to insertingMove, grippingMove or rangeMove; buttonUp finishes the
 * action, normalises resized rectangles, fires click callbacks and drops the undo if nothing
 * changed. The press point, the applied offsets, the moved flag, the grip, the kind being put and
 * the start rectangles carry state between these calls, so buttonDown must come first and cancel
 * may abandon the action. Screen points become bitmap points through the view's zoom.
 */
#include "vect/vect_interaction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "vect/image_vect.h"
#include "vect/object_hit_test.h"

namespace vm {

namespace {

// Past this many pixels of difference between the axes, a constrained line snaps to the
// longer axis; below it, to 45 degrees.
constexpr int kAxisSnap = 30;

// Zero counts as positive, so a drag along one axis still squares towards down or right.
int signOf(int v) { return v < 0 ? -1 : 1; }

// Ctrl or Alt held snaps lines to an axis or diagonal and makes boxes and ellipses square.
bool keepsAspect(Qt::KeyboardModifiers mods) { return mods & (Qt::ControlModifier | Qt::AltModifier); }

bool isLineKind(TIEVObjectKind k) { return k == iekLINE || k == iekRULER || k == iekLINELABEL; }

// The kinds whose text is edited in place.
bool editsText(TIEVObjectKind k) { return k == iekTEXT || k == iekMEMO; }

// The kind a put mode creates, checked in this order.
TIEVObjectKind kindToPut(TIEMouseInteractVt tools) {
  // When the tools hold several put modes, the first in this list wins.
  static constexpr std::pair<TIEMouseInteractVtItems, TIEVObjectKind> kPutModes[] = {
      {miPutLine, iekLINE},     {miPutLineLabel, iekLINELABEL}, {miPutRuler, iekRULER},
      {miPutBox, iekBOX},       {miPutEllipse, iekELLIPSE},     {miPutBitmap, iekBITMAP},
      {miPutText, iekTEXT},     {miPutMemo, iekMEMO},           {miPutExtendedObject, iekEXTENDED}};
  for (auto [mode, kind] : kPutModes)
    if (tools.contains(mode)) return kind;
  return iekNONE;
}

// A line end constrained to the nearest axis or diagonal.
QPoint snapLineEnd(QPoint start, QPoint end) {
  const int dx = end.x() - start.x(), dy = end.y() - start.y();
  // E.g. from (0,0) to (10,50): 50 - 10 = 40 > 30, so the end becomes (0,50); to (40,50) the
  // difference is only 10, so the end is (40,40), at 45 degrees.
  if (std::abs(dy) - std::abs(dx) > kAxisSnap) return QPoint(start.x(), end.y());
  if (std::abs(dx) - std::abs(dy) > kAxisSnap) return QPoint(end.x(), start.y());
  return QPoint(end.x(), start.y() + signOf(dy) * std::abs(dx));
}

// A rectangle constrained to a square whose side is the larger drag distance.
QPoint squareEnd(QPoint start, QPoint end) {
  const int dx = end.x() - start.x(), dy = end.y() - start.y();
  const int side = std::max(std::abs(dx), std::abs(dy));
  // E.g. a drag by (-20,35) gives side 35 and an end at start + (-35,35).
  return QPoint(start.x() + signOf(dx) * side, start.y() + signOf(dy) * side);
}

}  // namespace

// Returns the highest-ranked tool that is asked for but not yet current, alone, plus miUnStampMode
// when asked; the flag is false only for miArea and miLineLen. If every asked tool is already
// current, asked comes back unchanged with false.
ToolChange resolveToolChange(TIEMouseInteractVt current, TIEMouseInteractVt asked) {
  // miPutLineLabel ranks just after miPutLine.
  static constexpr TIEMouseInteractVtItems kPriority[] = {
      miArea,         miLineLen,    miPutLine,     miPutLineLabel, miPutBox,      miPutEllipse,
      miPutBitmap,    miPutText,    miPutMemo,     miObjectSelect, miDragLen,     miPutRuler,
      miPutPolyLine,  miPutAngle,   miPutExtendedObject, miEditPolyline};
  for (TIEMouseInteractVtItems item : kPriority) {
    if (!asked.contains(item) || current.contains(item)) continue;
    TIEMouseInteractVt single{item};
    if (asked.contains(miUnStampMode)) single.include(miUnStampMode);
    return {single, item != miArea && item != miLineLen};
  }
  return {asked, false};
}

// --- finding -------------------------------------------------------------------------------

int VectInteraction::objectAt(QPoint p, bool selectableOnly) const {
  const QPointF bitmapPoint(fView.XScr2Bmp(p.x()), fView.YScr2Bmp(p.y()));
  const QRect client(0, 0, fView.ClientWidth(), fView.ClientHeight());
  int found = -1;
  double nearest = 0;
  // Distances are measured in bitmap pixels, and objects hidden, unselectable when required, or
  // wholly outside the visible client area are never picked.
  for (int idx = fView.ObjectsCount() - 1; idx >= 0; --idx) {
    const int h = fView.GetObjFromIndex(idx);
    const TIEVObject& o = fView.Obj(h);
    if (!o.Style.contains(ievsVisible) || (selectableOnly && !o.Style.contains(ievsSelectable))) continue;
    if (!fView.objectScreenRect(h).intersects(client)) continue;
    const double d = objectDistance(o, bitmapPoint, fView.ObjBoxInnerSelectable);
    if (found < 0 || d < nearest) {  // scanning from the top: on a tie the upper object stays
      found = h;
      nearest = d;
    }
  }
  // The limit is in screen pixels; dividing by the zoom percentage turns it into bitmap pixels,
  // e.g. 10 at 200 % allows 5. A negative limit means any distance is accepted.
  if (found >= 0 && fView.MaxSelectionDistance >= 0 && nearest > fView.MaxSelectionDistance * 100.0 / fView.ZoomX())
    return -1;
  return found;
}

TIEVGripping VectInteraction::gripAt(QPoint p, int* hobj) const {
  const QRect client(0, 0, fView.ClientWidth(), fView.ClientHeight());
  const double reach = fView.ObjGripSize;
  // A grip is hit within ObjGripSize screen pixels on each axis, a square around it.
  const auto hits = [&](QPointF g) { return std::abs(p.x() - g.x()) <= reach && std::abs(p.y() - g.y()) <= reach; };
  for (int i = 0; i < fView.SelObjectsCount(); ++i) {
    const int h = fView.SelObjects(i);
    const TIEVObject& o = fView.Obj(h);
    if (!fView.objectScreenRect(h).intersects(client)) continue;
    const std::array<QPointF, 9> g = fView.gripPoints(h);  // x1y1, x2y2, x2y1, x1y2, left, right, upper, bottom, centre
    TIEVGripping grip = iegrNone;
    if (hits(g[0])) {
      grip = iegrTopLeft;
    } else if (hits(g[1])) {
      grip = iegrBottomRight;
    } else if (!fView.UseCentralGrip) {
      if (distanceAt(h, p) < fView.MaxMovingDistance) grip = iegrTranslation;
    } else if (hits(g[8])) {
      grip = iegrTranslation;
    }
    // Lines have only their two end grips; other objects also test corner and side grips after the
    // checks above, and the last grip hit in this loop overrides any earlier match.
    if (!isLineKind(o.Kind)) {
      static constexpr TIEVGripping kSides[] = {iegrTopRight, iegrBottomLeft, iegrLeft, iegrRight, iegrUpper, iegrBottom};
      for (int s = 0; s < 6; ++s)
        if (hits(g[size_t(s) + 2])) grip = kSides[s];
    }
    // A resize of a non-sizeable object becomes a move, and a move of an immovable one becomes
    // nothing, so the search goes on to the next selected object.
    if (grip != iegrNone && !o.Style.contains(ievsSizeable)) grip = iegrTranslation;
    if (grip == iegrTranslation && !o.Style.contains(ievsMoveable)) grip = iegrNone;
    if (grip != iegrNone) {
      if (hobj) *hobj = h;
      return grip;
    }
  }
  return iegrNone;
}

// --- selecting -----------------------------------------------------------------------------

void VectInteraction::deselectAllBut(int keep) {
  // Every selected object except keep gets the deselect callback, then the whole selection is
  // cleared, keep included, so callers add keep back.
  const std::vector<int> selected = fView.objs().Selection;
  for (int h : selected)
    if (h != keep && fView.OnUserDeselectObject) fView.OnUserDeselectObject(&fView, h);
  fView.UnSelAllObjects();
}

void VectInteraction::selectAt(QPoint p, bool shift, bool onPress) {
  const int h = objectAt(p, true);
  if (h < 0) {
    if (!shift) deselectAllBut(-1);
    return;
  }
  const bool wasSelected = fView.IsSelObject(h);
  if (wasSelected && onPress && fView.SelectOnMouseDown) {
    // A drag moves the whole selection; a click without movement refines it on release.
    fWasSelected = true;
    return;
  }
  // A plain click selects only the object, Shift adds it, Shift on a selected object removes it,
  // and a plain click on a selected one keeps it alone.
  if (!wasSelected) {
    if (!shift) deselectAllBut(-1);
    fView.AddSelObject(h);
    if (fView.OnUserSelectObject) fView.OnUserSelectObject(&fView, h);
  } else if (shift) {
    if (fView.OnUserDeselectObject) fView.OnUserDeselectObject(&fView, h);
    fView.UnSelObject(h);
  } else {
    deselectAllBut(h);
    // The kept object gets neither a deselect nor a new select callback.
    fView.AddSelObject(h);
  }
}

// --- the button ----------------------------------------------------------------------------

void VectInteraction::buttonDown(QPoint p, Qt::KeyboardModifiers mods, bool doubleClick) {
  if (fView.Bitmap().IsEmpty()) return;
  fDoubleClicking = doubleClick;
  fMoved = false;
  fWasSelected = false;
  fSavedUndo = false;
  // fInserting here still holds the previous press's kind, which buttonUp and cancel reset; undo
  // is saved and the change flag cleared only when no insertion is pending.
  if (fInserting == iekNONE) {
    fVectorialChanged = false;
    if (fView.ObjAutoUndo) {
      fView.Proc().SaveUndo(ieuObject, false);
      fSavedUndo = true;
    }
  }
  fPress = fEnd = p;
  // flx and fly hold the bitmap offset already applied during this drag.
  flx = fly = 0;
  const TIEMouseInteractVt tools = fView.MouseInteractVt();
  fInserting = kindToPut(tools);
  // A put tool takes precedence over selecting, and without miObjectSelect no grip or selection is
  // tracked.
  if (fInserting != iekNONE || !tools.contains(miObjectSelect)) return;

  if (doubleClick) {
    const int h = objectAt(p, true);
    if (h < 0) return;
    if (fView.OnObjectDblClick) fView.OnObjectDblClick(&fView, h);
    // The double-click callback runs first, so the handle is checked again; editing starts only
    // for a text or memo hit directly, at distance 0.
    if (fView.liveHandle(h) >= 0 && editsText(fView.Obj(h).Kind) && distanceAt(h, p) == 0) editAlone(h);
    return;
  }
  fGripping = gripAt(p);
  // When no grip is hit, or only a proximity move without a central grip, the press selects first
  // and the grip is looked up again, so an unselected object can be dragged in the same gesture.
  if ((fGripping == iegrNone || (fGripping == iegrTranslation && !fView.UseCentralGrip)) && fView.SelectOnMouseDown) {
    selectAt(p, mods & Qt::ShiftModifier, true);
    fGripping = gripAt(p);
  }
  fStartRects.clear();
  // The rectangles of every selected object at the press give grippingMove its starting aspect
  // ratios.
  if (fGripping != iegrNone)
    for (int i = 0; i < fView.SelObjectsCount(); ++i)
      fStartRects.emplace_back(fView.SelObjects(i), fView.GetObjRect(fView.SelObjects(i)));
}

void VectInteraction::move(QPoint p, Qt::KeyboardModifiers mods) {
  // Movement during a double click or back at the press point is ignored; points are clamped to
  // the image first.
  if (fDoubleClicking || p == fPress) return;
  p = fView.clampToImage(p);
  fMoved = true;
  if (fInserting != iekNONE)
    insertingMove(p, mods);
  else if (fGripping != iegrNone)
    grippingMove(p, mods);
  else if (fView.MouseInteractVt().contains(miObjectSelect) && fView.EnableRangeObjectsSelection)
    rangeMove(p, mods & Qt::ShiftModifier);
}

void VectInteraction::insertingMove(QPoint p, Qt::KeyboardModifiers mods) {
  if (!fView.Obj(TImageVect::kTemplate).Style.contains(ievsSizeable)) return;  // placed at its template size
  const bool constrained = keepsAspect(mods);
  if (isLineKind(fInserting)) {
    fEnd = constrained ? snapLineEnd(fPress, p) : p;
    fBand = RubberBand{iekLINE, fPress, fEnd};
  } else {
    // Memos are never squared.
    fEnd = constrained && fInserting != iekMEMO ? squareEnd(fPress, p) : p;
    fBand = RubberBand{fInserting == iekELLIPSE ? iekELLIPSE : iekBOX, fPress, fEnd};
  }
  fView.update();
}

void VectInteraction::grippingMove(QPoint p, Qt::KeyboardModifiers mods) {
  // The total offset since the press in bitmap pixels, truncated: e.g. 15 screen pixels at 200 %
  // is 7. Only the difference from the previous total is applied, so truncation does not pile up
  // over many moves.
  const int totalX = int(std::trunc((p.x() - fPress.x()) * 100.0 / fView.ZoomX()));
  const int totalY = int(std::trunc((p.y() - fPress.y()) * 100.0 / fView.ZoomY()));
  const int dx = totalX - flx, dy = totalY - fly;
  flx = totalX;
  fly = totalY;
  if (dx == 0 && dy == 0) return;
  // The before-change callback fires once per drag, at the first real movement.
  if (!fVectorialChanged && fView.OnBeforeVectorialChanged) fView.OnBeforeVectorialChanged(&fView);
  fVectorialChanged = true;
  const bool altAspect = mods & Qt::AltModifier;
  for (const auto& [h, start] : fStartRects) {
    if (fView.liveHandle(h) < 0) continue;
    int ox = dx, oy = dy;
    // The callback receives this object's offsets by reference and may change them.
    if (fView.OnObjectMoveResize) fView.OnObjectMoveResize(&fView, h, fGripping, ox, oy);
    TIEVObject& o = fView.object(h);
    if (fGripping == iegrTranslation) {
      if (!o.Style.contains(ievsMoveable)) continue;
      o.x1 += ox;
      o.x2 += ox;
      o.y1 += oy;
      o.y2 += oy;
      continue;
    }
    if (!o.Style.contains(ievsSizeable)) continue;
    switch (fGripping) {
      case iegrTopLeft: o.x1 += ox, o.y1 += oy; break;
      case iegrBottomRight: o.x2 += ox, o.y2 += oy; break;
      case iegrTopRight: o.x2 += ox, o.y1 += oy; break;
      case iegrBottomLeft: o.x1 += ox, o.y2 += oy; break;
      case iegrLeft: o.x1 += ox; break;
      case iegrRight: o.x2 += ox; break;
      case iegrUpper: o.y1 += oy; break;
      case iegrBottom: o.y2 += oy; break;
      default: break;
    }
    // The ratio comes from the rectangle at the press, not the current one, so repeated moves do
    // not drift.
    const int startW = start.Right - start.Left, startH = start.Bottom - start.Top;
    if ((altAspect || o.AspectRatio) && startW != 0 && startH != 0) {
      const double ratio = double(startW) / startH;
      const auto heightFor = [&](int width) { return int(std::lround(width / ratio)); };
      const auto widthFor = [&](int height) { return int(std::lround(height * ratio)); };
      switch (fGripping) {
        // E.g. a start of 100x50 gives ratio 2; a width now 120 moves the top edge so the height
        // is 60.
        case iegrTopLeft: o.y1 = o.y2 - heightFor(o.x2 - o.x1); break;
        case iegrTopRight: o.y1 = o.y2 - heightFor(o.x2 - o.x1); break;
        case iegrBottomRight:
        case iegrBottomLeft:
        case iegrLeft:
        // For bottom, bottom-left and side grips the bottom edge follows the width; for the upper
        // and bottom grips below, the right edge follows the height.
        case iegrRight: o.y2 = o.y1 + heightFor(o.x2 - o.x1); break;
        case iegrUpper:
        case iegrBottom: o.x2 = o.x1 + widthFor(o.y2 - o.y1); break;
        default: break;
      }
    }
  }
  fView.Update();
}

void VectInteraction::rangeMove(QPoint p, bool shift) {
  fBand = RubberBand{iekBOX, fPress, p};
  const QRect band = bitmapRect(fPress, p);
  // Without Shift the selection is rebuilt on every move, so shrinking the band unselects objects
  // again.
  if (!shift) fView.objs().Selection.clear();
  for (int idx = 0; idx < fView.ObjectsCount(); ++idx) {
    const int h = fView.GetObjFromIndex(idx);
    const TIEVObject& o = fView.Obj(h);
    if (!o.Style.contains(ievsSelectable) || fView.IsSelObject(h)) continue;
    // An object whose normalised rectangle lies wholly inside the band is selected together with
    // every member of its group.
    const QRect r(QPoint(std::min(o.x1, o.x2), std::min(o.y1, o.y2)), QPoint(std::max(o.x1, o.x2), std::max(o.y1, o.y2)));
    if (!band.contains(r)) continue;
    for (int member : fView.withGroup(h))
      if (!fView.IsSelObject(member)) fView.objs().Selection.push_back(member);
  }
  fView.selectionChanged();
}

// Corners are sorted first, so the drag direction does not matter.
QRect VectInteraction::bitmapRect(QPoint a, QPoint b) const {
  return QRect(QPoint(fView.XScr2Bmp(std::min(a.x(), b.x())), fView.YScr2Bmp(std::min(a.y(), b.y()))),
               QPoint(fView.XScr2Bmp(std::max(a.x(), b.x())), fView.YScr2Bmp(std::max(a.y(), b.y()))));
}

// Leaves hobj the only selected object, firing the select callback only if it was not already
// selected, then starts editing.
void VectInteraction::editAlone(int hobj) {
  const bool wasSelected = fView.IsSelObject(hobj);
  deselectAllBut(hobj);
  fView.AddSelObject(hobj);
  if (!wasSelected && fView.OnUserSelectObject) fView.OnUserSelectObject(&fView, hobj);
  fView.startTextEditing(hobj);
}

double VectInteraction::distanceAt(int hobj, QPoint p) const {
  const QPointF bitmapPoint(fView.XScr2Bmp(p.x()), fView.YScr2Bmp(p.y()));
  return objectDistance(fView.Obj(hobj), bitmapPoint, fView.ObjBoxInnerSelectable);
}

void VectInteraction::buttonUp(QPoint p, Qt::KeyboardModifiers mods) {
  if (fView.IsEditMode()) {  // the double click that started editing
    fDoubleClicking = false;
    return;
  }
  const TIEMouseInteractVt tools = fView.MouseInteractVt();
  if (fInserting != iekNONE) {
    finishInserting();
  } else if (fGripping != iegrNone && fVectorialChanged) {
    for (const auto& [h, start] : fStartRects)
      if (fView.liveHandle(h) >= 0 && !isLineKind(fView.Obj(h).Kind) && fView.Obj(h).Kind != iekPOLYLINE)
        normaliseRect(fView.object(h));
    fView.vectorialChanged();
  } else if (tools.contains(miObjectSelect) && !fDoubleClicking && !fMoved &&
             (!fView.SelectOnMouseDown || fWasSelected)) {
    selectAt(p, mods & Qt::ShiftModifier, false);
  }
  fInserting = iekNONE;
  fGripping = iegrNone;
  fBand.reset();
  fStartRects.clear();
  fView.Update();
  if (tools.contains(miObjectSelect) && !fDoubleClicking) {
    // The click callback fires for any visible object under the release point, selectable or not,
    // after the action is done.
    const int h = objectAt(p, false);
    if (h >= 0 && fView.OnObjectClick) fView.OnObjectClick(&fView, h);
  }
  // An undo saved at the press is discarded when nothing changed.
  if (fSavedUndo && !fVectorialChanged) fView.Proc().ClearUndo();
  fSavedUndo = false;
  fDoubleClicking = false;
}

void VectInteraction::finishInserting() {
  const TIEVObjectKind kind = fInserting;
  const TIEVObject& tpl = fView.Obj(TImageVect::kTemplate);
  const QPoint start(fView.XScr2Bmp(fPress.x()), fView.YScr2Bmp(fPress.y()));
  TRect r;
  // Without a drag, or with a template that is not sizeable, the new object takes the template's
  // size.
  if (fMoved && tpl.Style.contains(ievsSizeable)) {
    r = {start.x(), start.y(), fView.XScr2Bmp(fEnd.x()), fView.YScr2Bmp(fEnd.y())};
  } else {
    // A click keeps the size of the object made before; the click is its corner or centre.
    // Only a line keeps the direction it was drawn in.
    int w = tpl.x2 - tpl.x1, h = tpl.y2 - tpl.y1;
    if (!isLineKind(kind)) w = std::abs(w), h = std::abs(h);
    // E.g. a 40x20 template with CenterNewObjects and a click at (100,100) gives the corner
    // (80,90) and the rectangle (80,90,120,110).
    const QPoint corner = fView.CenterNewObjects ? start - QPoint(w / 2, h / 2) : start;
    r = {corner.x(), corner.y(), corner.x() + w, corner.y() + h};
  }
  fView.SetObjRect(TImageVect::kTemplate, r);
  fView.SetObjKind(TImageVect::kTemplate, kind);
  if (fView.OnBeforeVectorialChanged) fView.OnBeforeVectorialChanged(&fView);
  fVectorialChanged = true;
  const int h = fView.AddNewObject();
  fView.objs().Selection.clear();
  if (fView.OnNewObject) fView.OnNewObject(&fView, h);
  fView.AddSelObject(h);
  // When text editing starts it stands in for vectorialChanged; otherwise the change is announced
  // at once.
  if (!(fView.ObjEditOnNewText && editsText(kind) && fView.startTextEditing(h))) fView.vectorialChanged();
}

// Abandons a pending insertion or grip drag without applying it; a repaint is needed only when a
// band was shown.
void VectInteraction::cancel() {
  fInserting = iekNONE;
  fGripping = iegrNone;
  fStartRects.clear();
  if (fBand) {
    fBand.reset();
    fView.update();
  }
}

}  // namespace vm
