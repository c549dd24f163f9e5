// TImageProc: the processing engine of a view. It edits the view's bitmap in place (rotate,
// flip, crop, resample), saving an undo state before each edit and telling the view after it,
// and keeps the undo and redo lists.
//
// Every edit runs the same frame: the bitmap check ("Active layer does not contain bitmap"),
// an undo state of the image (with AutoUndo; the redo list is emptied), the pixel work,
// OnImageChange(1) for the view to update, then OnProgress(100) and OnFinishWork. The engine
// knows nothing of the view: the view attaches to the callbacks below. Everything runs on the
// calling thread (the resampler's workers are started and joined inside a call).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "image/events.h"
#include "image/geometry_types.h"
#include "image/mask.h"
#include "proc/undo_store.h"

namespace vm {

using TIESaveUndoEvent = std::function<void(void* Sender, TIEUndoSource Source)>;
using TIEUndoRedoEvent = std::function<void(void* Sender, bool bIsUndo, TIEUndoSource Source,
                                            const TIEUndoData* UndoObj, int iIndex, bool& bHandled)>;

// The BackgroundColor argument that stands for the engine's Background.
inline constexpr TColor kEngineBackground = TColor(-1);

class TImageProc {
 public:
  // An engine created by a view for itself (ownedByView) saves undo states by default.
  explicit TImageProc(TIEBitmap* bitmap = nullptr, bool ownedByView = false);
  TImageProc(const TImageProc&) = delete;
  TImageProc& operator=(const TImageProc&) = delete;

  TIEBitmap* AttachedIEBitmap() const { return fIEBitmap; }
  void SetAttachedIEBitmap(TIEBitmap* bitmap) { fIEBitmap = bitmap; }

  bool AutoUndo;
  TColor Background = 0;  // the view's background colour, for uncovered pixels

  // Events ----------------------------------------------------------------------------------
  TIEProgressEvent OnProgress;
  TNotifyEvent OnFinishWork;
  // After an edit or a restore (ChangeSource 1: the view updates for the new pixels) and after
  // an undo or redo has moved its states (ChangeSource 2).
  std::function<void(void* Sender, int ChangeSource)> OnImageChange;
  // After a state was saved to the undo list.
  TIESaveUndoEvent OnSaveUndo;
  // Before a state is restored; setting bHandled skips the engine's own restore.
  TIEUndoRedoEvent OnUndoRedo;

  // What the view provides -------------------------------------------------------------------
  // The selection CropSel crops to (nullptr: none); a 1-bit or 8-bit mask of the bitmap's size.
  std::function<const TIEMask*()> OnGetSelection;
  // States other than images: the view writes its selection, objects or layers as bytes, and
  // reads them back on restore.
  std::function<std::vector<uint8_t>(TIEUndoSource Source)> OnWriteUndoState;
  std::function<void(TIEUndoSource Source, const std::vector<uint8_t>& Data)> OnReadUndoState;

  // Edits -----------------------------------------------------------------------------------
  // Degrees, positive counter-clockwise; 0 does nothing at all. A result beyond the pixel
  // budget raises EIEException before anything is saved or changed.
  void Rotate(double Angle, TIEAntialiasMode AntiAliasMode = ierFast, TColor BackgroundColor = kEngineBackground);
  void Rotate(double Angle, bool AntiAlias, TIEAntialiasMode AntiAliasMode, TColor BackgroundColor);
  void Flip(TFlipDir dir);
  // Crops to the box of the view's selection (OnGetSelection); without one the bitmap stays.
  // TransparencyOnly copies the selection into the alpha plane instead.
  void CropSel(bool TransparencyOnly = false);
  // Crops to a rectangle (clipped to the image), as CropSel does for a rectangular selection.
  void Crop(const TIERect& Rect);
  // The size rule of bitmap_geometry.h; nothing for the current size. A size beyond the pixel
  // budget raises EIEException before anything is saved or changed.
  void Resample(int NewWidth, int NewHeight, TResampleFilter FilterType, bool bMaintainAspectRatio = false);
  void Resample(double ScaleBy, TResampleFilter FilterType);
  // A resampled copy into Target; the engine's bitmap and history are left alone.
  void ResampleTo(TIEBitmap& Target, int TargetWidth, int TargetHeight, TResampleFilter FilterType,
                  bool bMaintainAspectRatio = false);

  // Undo and redo ---------------------------------------------------------------------------
  int UndoLimit() const { return fUndoLimit; }
  void SetUndoLimit(int v) { fUndoLimit = v < 0 ? 0 : v; }  // the lists are trimmed at the next save
  TIELocation UndoLocation() const { return fUndoLocation; }
  void SetUndoLocation(TIELocation v) { fUndoLocation = v; }
  bool CanUndo() const { return fUndo.Count() > 0; }
  bool CanRedo() const { return fRedo.Count() > 0; }
  int UndoCount() const { return fUndo.Count(); }
  int RedoCount() const { return fRedo.Count(); }
  // Index 0 is the most recent state.
  std::string UndoCaptions(int index) const { return fUndo.GetCaptions(UndoCount() - 1 - index); }
  void SetUndoCaptions(int index, const std::string& v) { fUndo.SetCaptions(UndoCount() - 1 - index, v); }
  std::string RedoCaptions(int index) const { return fRedo.GetCaptions(RedoCount() - 1 - index); }

  void SaveUndo(TIEUndoSource Source = ieuImage, bool ClearRedo = true);
  void SaveUndo(const std::string& Caption, TIEUndoSource Source, bool ClearRedo, int Operation);
  void SaveUndoCaptioned(const std::string& Caption, TIEUndoSource Source = ieuImage);
  void SaveRedo(TIEUndoSource Source = ieuImage);
  void SaveRedo(const std::string& Caption, TIEUndoSource Source);
  void SaveRedoCaptioned(const std::string& Caption, TIEUndoSource Source = ieuImage);
  void Undo(bool AutoRedo = false) { UndoAt(0, AutoRedo); }
  // Restores the state Position steps below the most recent one; with AutoRedo the states
  // undone move to the redo list, so that Redo does each undone edit again.
  void UndoAt(int Position, bool AutoRedo = false);
  void Redo(bool AutoUndo = false) { RedoAt(0, AutoUndo); }
  void RedoAt(int Position, bool AutoUndo = false);
  // Copies the rectangle (corners in any order, inclusive) of the most recent undo state into
  // the bitmap; the lists stay as they are.
  void UndoRect(int x1, int y1, int x2, int y2);
  void ClearUndo() { ClearUndoAt(0); }
  void ClearUndoAt(int Position) { fUndo.ClearAt(UndoCount() - 1 - Position); }
  void ClearAllUndo() { fUndo.ClearAll(); }
  void ClearRedo() { ClearRedoAt(0); }
  void ClearRedoAt(int Position) { fRedo.ClearAt(RedoCount() - 1 - Position); }
  void ClearAllRedo() { fRedo.ClearAll(); }
  // index 0 is the most recent; UndoIndex is the multi-view index, or the layer index when
  // that is negative. False outside the list.
  bool GetUndoInfo(int index, TIEUndoSource& UndoSource, int& UndoOperation, std::string& UndoCaption,
                   int& UndoIndex) const;
  bool GetRedoInfo(int index, TIEUndoSource& RedoSource, int& RedoOperation, std::string& RedoCaption,
                   int& RedoIndex) const;

 private:
  TIEBitmap& checkedBitmap() const;
  template <typename Work>
  void edit(const std::string& caption, int operation, Work&& work);
  void imageChanged(int changeSource);
  void finishWork();
  std::function<void(int)> progressReporter();
  // Builds the data of a state of `source` from the current image or view; nothing stored
  // when there is nothing to keep (no bitmap, a bitmap under 2 x 2 pixels, no view data).
  std::unique_ptr<TIEUndoData> captureState(TIEUndoSource source) const;
  bool saveUndoState(const std::string& caption, TIEUndoSource source, bool clearRedo, int operation);
  bool storeState(TIEUndoStore& store, const std::string& caption, TIEUndoSource source, int operation);
  void stepBack(TIEUndoStore& from, TIEUndoStore& to, int position, bool moveStates, bool isUndo);
  void moveSteppedStates(TIEUndoStore& from, TIEUndoStore& to, int target, bool isUndo);

  TIEBitmap* fIEBitmap;
  // The engine of a view: its image states belong to the view's layer 0 (its only layer).
  bool fOwnedByView;
  int fUndoLimit = 1;
  TIELocation fUndoLocation = ieFile;
  TIEUndoStore fUndo, fRedo;
};

}  // namespace vm
