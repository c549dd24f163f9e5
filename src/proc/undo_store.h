// TIEUndoStore: one list of saved states of the undo history (the engine keeps one for undo
// and one for redo), oldest first. A state is the data it holds (an image state, or the bytes
// the view wrote for a selection, objects or layers) and its description.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "proc/image_state.h"

namespace vm {

enum TIEUndoSource { ieuUnknown, ieuImage, ieuSelection, ieuObject, ieuLayer, ieuFullLayer, ieuObjectsAndLayers };

// The data of one state: the image for ieuImage, a stream written by the view otherwise.
struct TIEUndoData {
  std::unique_ptr<TIEImageState> Image;
  std::vector<uint8_t> Stream;
};

struct TIEUndoStoreInfo {
  std::string Caption;
  TIEUndoSource Source = ieuUnknown;
  int Operation = 0;
  int MViewIndex = -1;
  int LayerIndex = -1;
};

class TIEUndoStore {
 public:
  // Appends a state with an empty caption and layer index -1.
  void Add(std::unique_ptr<TIEUndoData> Obj, TIEUndoSource Source, int Operation, int MViewIndex);
  // Removes state idx with its data (an index outside the list does nothing).
  void ClearAt(int idx);
  // Hands the data of state idx to the caller, leaving the state without data.
  std::unique_ptr<TIEUndoData> TakeObject(int idx);
  void ClearAll();
  int Count() const { return int(fInfoList.size()); }

  // Readers by list index (index 0 the oldest); outside the list they give nothing or the
  // defaults. Setters outside the list do nothing.
  const TIEUndoData* GetUndoObjects(int idx) const;
  TIEUndoSource GetUndoSources(int idx) const { return valid(idx) ? fInfoList[size_t(idx)].Source : ieuUnknown; }
  int GetUndoOperations(int idx) const { return valid(idx) ? fInfoList[size_t(idx)].Operation : 0; }
  int GetMViewIndexes(int idx) const { return valid(idx) ? fInfoList[size_t(idx)].MViewIndex : -1; }
  int GetLayerIndexes(int idx) const { return valid(idx) ? fInfoList[size_t(idx)].LayerIndex : -1; }
  std::string GetCaptions(int idx) const { return valid(idx) ? fInfoList[size_t(idx)].Caption : std::string(); }
  void SetCaptions(int idx, const std::string& v) { if (valid(idx)) fInfoList[size_t(idx)].Caption = v; }
  void SetUndoOperations(int idx, int v) { if (valid(idx)) fInfoList[size_t(idx)].Operation = v; }
  void SetMViewIndexes(int idx, int v) { if (valid(idx)) fInfoList[size_t(idx)].MViewIndex = v; }
  void SetLayerIndexes(int idx, int v) { if (valid(idx)) fInfoList[size_t(idx)].LayerIndex = v; }
  const TIEUndoStoreInfo* Info(int idx) const { return valid(idx) ? &fInfoList[size_t(idx)] : nullptr; }

 private:
  bool valid(int idx) const { return idx >= 0 && idx < Count(); }

  std::vector<std::unique_ptr<TIEUndoData>> fObjectList;
  std::vector<TIEUndoStoreInfo> fInfoList;
};

}  // namespace vm
