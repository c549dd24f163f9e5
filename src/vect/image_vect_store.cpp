/*
 * Adds, removes and reorders annotation objects. Objects sit in heap slots indexed by handle,
 * Order lists the live handles in drawing order, and Selection lists the selected ones, so a
 * removal must take a handle out of both before its slot is freed. Each change calls
 * vectorialChanged and repaints; EditGeometry also moves the objects along when a caller's edit
 * changes the image's geometry.
 */
#include <algorithm>

#include "vect/image_vect.h"

namespace vm {

int TImageVect::AddNewObject(bool bDefaultProps) {
  const int h = objs().add(newObjectFrom(fNewObj));
  // The new object copies the template as it was; the template is then reset to defaults for the
  // objects that follow.
  if (bDefaultProps) applyDefaultProperties(fNewObj);
  vectorialChanged();
  Update();
  return h;
}

int TImageVect::AddNewObject(TIEVObjectKind Kind, const TRect& Rect, TColor Color, bool bDefaultProps) {
  TIEVObject o = newObjectFrom(fNewObj);
  if (bDefaultProps) applyDefaultProperties(fNewObj);
  // The kind is set with the template's font.
  setKind(o, Kind, fNewObj.LogFont);
  o.x1 = Rect.Left;
  o.y1 = Rect.Top;
  o.x2 = Rect.Right;
  o.y2 = Rect.Bottom;
  normaliseRect(o);
  o.PenColor = Color;
  const int h = objs().add(std::move(o));
  vectorialChanged();
  Update();
  return h;
}

void TImageVect::removeOne(int hobj) {
  // The editor holds this handle, so editing must end before the object goes.
  if (hobj == fTextEditing) endTextEditing();
  AnnotationObjects& store = objs();
  std::erase(store.Selection, hobj);
  std::erase(store.Order, hobj);
  store.releasePicture(store.Heap[size_t(hobj)]->BitmapIdx);
  store.Heap[size_t(hobj)].reset();
  // Handles stay stable: only the last slot leaves the heap.
  if (size_t(hobj) + 1 == store.Heap.size()) store.Heap.pop_back();
  vectorialChanged();
}

void TImageVect::RemoveObject(int hobj) {
  // A single handle is checked before any undo state is saved.
  if (hobj != kAllSelected) requireLive(hobj);
  saveObjectUndo();
  if (hobj == kAllSelected) {
    // A copy, because removeOne erases from Selection while the loop runs.
    const std::vector<int> selected = objs().Selection;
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
  return idx >= 0 && idx < ObjectsCount() ? objs().Order[size_t(idx)] : -1;
}

int TImageVect::GetIndexFromObj(int hobj) const {
  const int h = liveHandle(hobj);
  if (h < 0) return -1;
  const std::vector<int>& order = objs().Order;
  return int(std::find(order.begin(), order.end(), h) - order.begin());
}

// Takes the moving objects out of Order and puts them back just behind ref, or just in front of
// it. For [A,B,C,D] with D moved in front of B, the result is [A,B,D,C].
void TImageVect::moveInOrder(int hobj, int refobj, bool front) {
  const int ref = requireLive(refobj);
  std::vector<int>& order = objs().Order;
  std::vector<int> moving;
  if (hobj == kAllSelected) {
    // In drawing order, so that they keep their stacking among themselves.
    std::copy_if(order.begin(), order.end(), std::back_inserter(moving),
                 [&](int h) { return h != ref && IsSelObject(h); });
  } else {
    const int h = requireLive(hobj);
    if (h != ref) moving.push_back(h);
  }
  // Nothing to move when the only candidate is ref itself.
  if (moving.empty()) return;
  std::erase_if(order, [&](int h) { return std::find(moving.begin(), moving.end(), h) != moving.end(); });
  auto at = std::find(order.begin(), order.end(), ref);
  if (front) ++at;
  order.insert(at, moving.begin(), moving.end());
  vectorialChanged();
  Update();
}

void TImageVect::EditGeometry(const ImageGeometryEdit& edit, const std::function<void()>& apply) {
  if (ObjectsCount() == 0) return apply();
  endTextEditing();
  TImageProc& proc = Proc();
  const int width = IEBitmap()->Width(), height = IEBitmap()->Height();
  // A single undo of objects and layers replaces apply's own; AutoUndo is restored on both the
  // normal path and the exception path.
  const bool autoUndo = std::exchange(proc.AutoUndo, false);
  if (autoUndo) proc.SaveUndo(ieuObjectsAndLayers, true);
  try {
    apply();  // its own undo state would part the image from the objects
  } catch (...) {
    proc.AutoUndo = autoUndo;
    throw;
  }
  proc.AutoUndo = autoUndo;
  // Objects are refitted from the old image size to the new one.
  followImageEdit(objs(), edit, width, height, IEBitmap()->Width(), IEBitmap()->Height());
  vectorialChanged();
  Update();
}

void TImageVect::SetObjFrontOf(int hobj, int refobj) { moveInOrder(hobj, refobj, true); }

void TImageVect::SetObjBackTo(int hobj, int refobj) { moveInOrder(hobj, refobj, false); }

}  // namespace vm
