#include <algorithm>

#include "vect/image_vect.h"

namespace vm {

int TImageVect::SelObjects(int idx) const {
  return idx >= 0 && idx < SelObjectsCount() ? fSelObj[size_t(idx)] : -1;
}

bool TImageVect::IsSelObject(int hobj) const {
  const int h = liveHandle(hobj);
  return h >= 0 && std::find(fSelObj.begin(), fSelObj.end(), h) != fSelObj.end();
}

std::vector<int> TImageVect::withGroup(int hobj) const {
  std::vector<int> members{hobj};
  const int group = fObjHeap[size_t(hobj)]->GroupIndex;
  if (group == 0) return members;
  for (int h : fObj) {
    const TIEVObject& o = *fObjHeap[size_t(h)];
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
  if (IsSelObject(h)) return;
  for (int member : withGroup(h))
    if (!IsSelObject(member)) fSelObj.push_back(member);
  selectionChanged();
}

void TImageVect::UnSelObject(int hobj) {
  const int h = requireLive(hobj);
  if (!IsSelObject(h)) return;
  for (int member : withGroup(h)) std::erase(fSelObj, member);
  selectionChanged();
}

void TImageVect::UnSelAllObjects() {
  fSelObj.clear();
  selectionChanged();
}

void TImageVect::SelAllObjects() {
  fSelObj = fObj;
  selectionChanged();
}

std::vector<int> TImageVect::chosen(bool bSelectedOnly) const { return bSelectedOnly ? fSelObj : fObj; }

void TImageVect::GroupObjects(bool bSelectedOnly) {
  int largest = 0;
  for (int h : fObj) largest = std::max(largest, fObjHeap[size_t(h)]->GroupIndex);
  const int group = std::max(1000, largest + 1);
  for (int h : chosen(bSelectedOnly)) fObjHeap[size_t(h)]->GroupIndex = group;
}

void TImageVect::UngroupObjects(bool bSelectedOnly) {
  for (int h : chosen(bSelectedOnly)) fObjHeap[size_t(h)]->GroupIndex = 0;
}

}  // namespace vm
