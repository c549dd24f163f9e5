// The undo and redo history of TImageProc: saving states, stepping back and forth between the
// two lists, and restoring.
#include "proc/image_proc.h"

#include <algorithm>

#include "image/exception.h"

namespace vm {

// An image state keeps the pixels as they are (in a temporary file or in memory); objects and
// layers keep the image that way too, beside what the view writes of its objects.
std::unique_ptr<TIEUndoData> TImageProc::captureState(TIEUndoSource source) const {
  auto data = std::make_unique<TIEUndoData>();
  if (source == ieuImage || source == ieuObjectsAndLayers) {
    if (!fIEBitmap || fIEBitmap->Width() < 2 || fIEBitmap->Height() < 2) return nullptr;
    data->Image = TIEImageState::Save(*fIEBitmap, fUndoLocation == ieFile);
    if (!data->Image) return nullptr;
  }
  if (source != ieuImage) {
    if (!OnWriteUndoState) return nullptr;
    data->Stream = OnWriteUndoState(source);
  }
  return data;
}

bool TImageProc::storeState(TIEUndoStore& store, const std::string& caption, TIEUndoSource source, int operation) {
  if (fUndoLimit == 0) return false;
  auto data = captureState(source);
  if (!data) return false;
  while (store.Count() >= fUndoLimit) store.ClearAt(0);
  store.Add(std::move(data), source, operation, -1);
  if (!caption.empty()) store.SetCaptions(store.Count() - 1, caption);
  if (source == ieuImage && fOwnedByView) store.SetLayerIndexes(store.Count() - 1, 0);
  return true;
}

void TImageProc::SaveUndo(TIEUndoSource Source, bool ClearRedo) { SaveUndo("", Source, ClearRedo, 0); }

void TImageProc::SaveUndo(const std::string& Caption, TIEUndoSource Source, bool ClearRedo, int Operation) {
  saveUndoState(Caption, Source, ClearRedo, Operation);
}

bool TImageProc::saveUndoState(const std::string& caption, TIEUndoSource source, bool clearRedo, int operation) {
  if (fUndoLimit == 0 || (source == ieuImage && !fIEBitmap)) return false;
  const bool stored = storeState(fUndo, caption, source, operation);
  if (stored && clearRedo) ClearAllRedo();
  if (OnSaveUndo) OnSaveUndo(this, source);
  return stored;
}

void TImageProc::SaveUndoCaptioned(const std::string& Caption, TIEUndoSource Source) {
  SaveUndo(Caption, Source, false, 0);
}

void TImageProc::SaveRedo(TIEUndoSource Source) { SaveRedo("", Source); }

void TImageProc::SaveRedo(const std::string& Caption, TIEUndoSource Source) { storeState(fRedo, Caption, Source, 0); }

void TImageProc::SaveRedoCaptioned(const std::string& Caption, TIEUndoSource Source) { SaveRedo(Caption, Source); }

void TImageProc::UndoAt(int Position, bool AutoRedo) { stepBack(fUndo, fRedo, Position, AutoRedo, true); }

void TImageProc::RedoAt(int Position, bool AutoUndo) { stepBack(fRedo, fUndo, Position, AutoUndo, false); }

// Undo (from = undo list) and redo (from = redo list) are mirror images: the state `position`
// below the most recent one is restored; with moveStates, the current image and the data of
// the states stepped over go to the other list, each with the description of the edit it
// re-does, and the states stepped back over leave `from`.
void TImageProc::stepBack(TIEUndoStore& from, TIEUndoStore& to, int position, bool moveStates, bool isUndo) {
  if (!fIEBitmap) return;
  const int n = from.Count();
  if (position < 0 || position >= n) return;
  const int target = n - 1 - position;
  const TIEUndoStoreInfo info = *from.Info(target);
  const TIEUndoData* data = from.GetUndoObjects(target);

  // An image state is read back before anything moves: one that cannot be read (a damaged
  // temporary file, no memory) raises and leaves the image and both lists as they were.
  TIEBitmap restored;
  const bool imageState = data && data->Image;
  if (imageState) {
    restored.SetMinFileSize(fIEBitmap->MinFileSize());
    if (!data->Image->Restore(restored)) throw EIEException("The saved image could not be read back");
  }

  if (moveStates) moveSteppedStates(from, to, target, isUndo);

  // The states stepped back over leave the list even when the view fails to take its state.
  auto settle = [&] {
    if (!moveStates) return;
    for (int k = n - 1; k >= target; --k) from.ClearAt(k);
    imageChanged(2);
  };
  try {
    bool handled = false;
    if (OnUndoRedo) OnUndoRedo(this, isUndo, info.Source, data, info.MViewIndex, handled);
    if (!handled) {
      if (imageState) {
        fIEBitmap->Assign(std::move(restored));
        fIEBitmap->Changed();
        imageChanged(1);
      }
      if (info.Source != ieuImage && data && OnReadUndoState) OnReadUndoState(info.Source, data->Stream);
    }
  } catch (...) {
    settle();
    throw;
  }
  settle();
}

// For each state k from the most recent down to `target`: the current image (for the most
// recent) or the data of state k + 1 goes to the other list with the description of state k.
void TImageProc::moveSteppedStates(TIEUndoStore& from, TIEUndoStore& to, int target, bool isUndo) {
  const int n = from.Count();
  for (int k = n - 1; k >= target; --k) {
    bool added = true;
    if (k == n - 1) {
      // The current image, which re-does the most recent edit stepped back over.
      added = isUndo ? storeState(fRedo, "", from.GetUndoSources(k), 0)
                     : saveUndoState("", from.GetUndoSources(k), false, 0);
    } else {
      to.Add(from.TakeObject(k + 1), from.GetUndoSources(k), 0, -1);
    }
    if (!added) continue;
    const int last = to.Count() - 1;
    to.SetCaptions(last, from.GetCaptions(k));
    to.SetLayerIndexes(last, from.GetLayerIndexes(k));
    to.SetUndoOperations(last, from.GetUndoOperations(k));
    to.SetMViewIndexes(last, from.GetMViewIndexes(k));
  }
}

void TImageProc::UndoRect(int x1, int y1, int x2, int y2) {
  if (!fIEBitmap || UndoCount() == 0) return;
  const TIEUndoData* data = fUndo.GetUndoObjects(UndoCount() - 1);
  if (fUndo.GetUndoSources(UndoCount() - 1) != ieuImage || !data || !data->Image) return;
  TIEBitmap saved;
  if (!data->Image->Restore(saved)) return;
  const int left = std::min(x1, x2), top = std::min(y1, y2);
  const int right = std::max(x1, x2), bottom = std::max(y1, y2);
  saved.CopyRectTo(*fIEBitmap, left, top, left, top, right - left + 1, bottom - top + 1, saved.HasAlphaChannel());
  fIEBitmap->Changed();
  imageChanged(1);
}

namespace {

bool infoAt(const TIEUndoStore& store, int index, TIEUndoSource& source, int& operation, std::string& caption,
                   int& viewIndex) {
  const TIEUndoStoreInfo* info = store.Info(store.Count() - 1 - index);
  if (!info) return false;
  source = info->Source;
  operation = info->Operation;
  caption = info->Caption;
  viewIndex = info->MViewIndex >= 0 ? info->MViewIndex : info->LayerIndex;
  return true;
}

}  // namespace

bool TImageProc::GetUndoInfo(int index, TIEUndoSource& UndoSource, int& UndoOperation, std::string& UndoCaption,
                             int& UndoIndex) const {
  return infoAt(fUndo, index, UndoSource, UndoOperation, UndoCaption, UndoIndex);
}

bool TImageProc::GetRedoInfo(int index, TIEUndoSource& RedoSource, int& RedoOperation, std::string& RedoCaption,
                             int& RedoIndex) const {
  return infoAt(fRedo, index, RedoSource, RedoOperation, RedoCaption, RedoIndex);
}

}  // namespace vm
