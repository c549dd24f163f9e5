/*
 * Keeps each state's data and its description in two lists that Add, ClearAt and ClearAll change
 * in step, so one index names both.
 */
#include "proc/undo_store.h"

namespace vm {

void TIEUndoStore::Add(std::unique_ptr<TIEUndoData> Obj, TIEUndoSource Source, int Operation, int MViewIndex) {
  fObjectList.push_back(std::move(Obj));
  fInfoList.push_back(TIEUndoStoreInfo{{}, Source, Operation, MViewIndex, -1});
}

void TIEUndoStore::ClearAt(int idx) {
  if (!valid(idx)) return;
  fObjectList.erase(fObjectList.begin() + idx);
  fInfoList.erase(fInfoList.begin() + idx);
}

std::unique_ptr<TIEUndoData> TIEUndoStore::TakeObject(int idx) {
  // After a take the data slot holds null, so GetUndoObjects gives null there while the
  // description stays.
  return valid(idx) ? std::move(fObjectList[size_t(idx)]) : nullptr;
}

void TIEUndoStore::ClearAll() {
  fObjectList.clear();
  fInfoList.clear();
}

const TIEUndoData* TIEUndoStore::GetUndoObjects(int idx) const {
  return valid(idx) ? fObjectList[size_t(idx)].get() : nullptr;
}

}  // namespace vm
