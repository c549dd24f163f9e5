/*
 * Keeps the selection as a list of handles in the order they were chosen, apart from the drawing
 * order. Selecting or unselecting one object brings its whole group along, where a group is simply
 * a shared nonzero GroupIndex. Each change fires OnSelectObject and then repaints.
 */
#include <algorithm>

#include "vect/image_vect.h"

namespace vm {

int TImageVect::SelObjects(int idx) const {
  // Counts in selection order, not drawing order; out of range gives -1.
  return idx >= 0 && idx < SelObjectsCount() ? objs().Selection[size_t(idx)] : -1;
}

bool TImageVect::IsSelObject(int hobj) const {
  const int h = liveHandle(hobj);
  const std::vector<int>& selection = objs().Selection;
  return h >= 0 && std::find(selection.begin(), selection.end(), h) != selection.end();
}

// The object itself comes first, even if it is not selectable, followed by its selectable group
// mates in drawing order; GroupIndex 0 means no group.
std::vector<int> TImageVect::withGroup(int hobj) const {
  const AnnotationObjects& store = objs();
  std::vector<int> members{hobj};
  const int group = store.Heap[size_t(hobj)]->GroupIndex;
  if (group == 0) return members;
  for (int h : store.Order) {
    const TIEVObject& o = *store.Heap[size_t(h)];
    if (h != hobj && o.GroupIndex == group && o.Style.contains(ievsSelectable)) members.push_back(h);
  }
  return members;
}

void TImageVect::selectionChanged() {
  if (OnSelectObject) OnSelectObject(this);
  Update();
}

void TImageVect::AddSelObject(int hobj) {
  const int h = requireLive(hobj);
  // An object that is already selected fires no event.
  if (IsSelObject(h)) return;
  for (int member : withGroup(h))
    if (!IsSelObject(member)) objs().Selection.push_back(member);
  selectionChanged();
}

void TImageVect::UnSelObject(int hobj) {
  const int h = requireLive(hobj);
  if (!IsSelObject(h)) return;
  for (int member : withGroup(h)) std::erase(objs().Selection, member);
  selectionChanged();
}

void TImageVect::UnSelAllObjects() {
  objs().Selection.clear();
  selectionChanged();
}

void TImageVect::SelAllObjects() {
  objs().Selection = objs().Order;
  selectionChanged();
}

std::vector<int> TImageVect::chosen(bool bSelectedOnly) const { return bSelectedOnly ? objs().Selection : objs().Order; }

void TImageVect::GroupObjects(bool bSelectedOnly) {
  AnnotationObjects& store = objs();
  int largest = 0;
  for (int h : store.Order) largest = std::max(largest, store.Heap[size_t(h)]->GroupIndex);
  // A new index above every one in use, and at least 1000: a largest of 1200 gives 1201, and no
  // groups gives 1000.
  const int group = std::max(1000, largest + 1);
  for (int h : chosen(bSelectedOnly)) store.Heap[size_t(h)]->GroupIndex = group;
}

void TImageVect::UngroupObjects(bool bSelectedOnly) {
  for (int h : chosen(bSelectedOnly)) objs().Heap[size_t(h)]->GroupIndex = 0;
}

}  // namespace vm
