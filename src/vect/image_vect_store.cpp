#include <algorithm>

#include "vect/image_vect.h"

namespace vm {

int TImageVect::addObject(TIEVObject o) {
  const int h = int(fObjHeap.size());
  fObjHeap.push_back(std::make_unique<TIEVObject>(std::move(o)));
  fObj.push_back(h);
  return h;
}

int TImageVect::AddNewObject(bool bDefaultProps) {
  const int h = addObject(newObjectFrom(fNewObj));
  if (bDefaultProps) applyDefaultProperties(fNewObj);
  vectorialChanged();
  Update();
  return h;
}

int TImageVect::AddNewObject(TIEVObjectKind Kind, const TRect& Rect, TColor Color, bool bDefaultProps) {
  TIEVObject o = newObjectFrom(fNewObj);
  if (bDefaultProps) applyDefaultProperties(fNewObj);
  setKind(o, Kind, fNewObj.LogFont);
  o.x1 = Rect.Left;
  o.y1 = Rect.Top;
  o.x2 = Rect.Right;
  o.y2 = Rect.Bottom;
  normaliseRect(o);
  o.PenColor = Color;
  const int h = addObject(std::move(o));
  vectorialChanged();
  Update();
  return h;
}

void TImageVect::removeOne(int hobj) {
  if (hobj == fTextEditing) endTextEditing();
  std::erase(fSelObj, hobj);
  std::erase(fObj, hobj);
  releasePicture(fObjHeap[size_t(hobj)]->BitmapIdx);
  fObjHeap[size_t(hobj)].reset();
  // Handles stay stable: only the last slot leaves the heap.
  if (size_t(hobj) + 1 == fObjHeap.size()) fObjHeap.pop_back();
  vectorialChanged();
}

void TImageVect::RemoveObject(int hobj) {
  if (hobj != kAllSelected) requireLive(hobj);
  saveObjectUndo();
  if (hobj == kAllSelected) {
    const std::vector<int> selected = fSelObj;
    for (int h : selected) removeOne(h);
  } else {
    removeOne(requireLive(hobj));
  }
  Update();
}

void TImageVect::RemoveAllObjects() {
  endTextEditing();
  saveObjectUndo();
  clearObjects();
  vectorialChanged();
  Update();
}

int TImageVect::GetObjFromIndex(int idx) const {
  return idx >= 0 && idx < ObjectsCount() ? fObj[size_t(idx)] : -1;
}

int TImageVect::GetIndexFromObj(int hobj) const {
  const int h = liveHandle(hobj);
  if (h < 0) return -1;
  return int(std::find(fObj.begin(), fObj.end(), h) - fObj.begin());
}

void TImageVect::moveInOrder(int hobj, int refobj, bool front) {
  const int ref = requireLive(refobj);
  std::vector<int> moving;
  if (hobj == kAllSelected) {
    // In drawing order, so that they keep their stacking among themselves.
    std::copy_if(fObj.begin(), fObj.end(), std::back_inserter(moving),
                 [&](int h) { return h != ref && IsSelObject(h); });
  } else {
    const int h = requireLive(hobj);
    if (h != ref) moving.push_back(h);
  }
  if (moving.empty()) return;
  std::erase_if(fObj, [&](int h) { return std::find(moving.begin(), moving.end(), h) != moving.end(); });
  auto at = std::find(fObj.begin(), fObj.end(), ref);
  if (front) ++at;
  fObj.insert(at, moving.begin(), moving.end());
  vectorialChanged();
  Update();
}

void TImageVect::SetObjFrontOf(int hobj, int refobj) { moveInOrder(hobj, refobj, true); }

void TImageVect::SetObjBackTo(int hobj, int refobj) { moveInOrder(hobj, refobj, false); }

}  // namespace vm
