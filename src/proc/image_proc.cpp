// The edits of TImageProc and the frame they share.
#include "proc/image_proc.h"

#include <cmath>

#include "image/exception.h"
#include "proc/bitmap_geometry.h"
#include "proc/crop_selection.h"

namespace vm {
namespace {

// Undo captions and operation codes of the edits (English; the history shows no other text).
constexpr int kOpRotate = 84, kOpFlipHorizontal = 48, kOpFlipVertical = 49, kOpCrop = 39, kOpResize = 82;

// The caption is clockwise-positive: Angle 90 gives "Rotate -90°", and -270 gives fmod 270, which
// folds to -90. A fraction is truncated toward zero, so 45.7 reads -45.
std::string rotateCaption(double angle) {
  // The number is clockwise-positive: a clockwise quarter turn reads 90.
  double degrees = std::fmod(-angle, 360);
  if (degrees > 180) degrees -= 360;
  if (degrees < -180) degrees += 360;
  return "Rotate " + std::to_string(int(std::trunc(degrees))) + "\u00B0";
}

}  // namespace

// AutoUndo starts equal to ownedByView.
TImageProc::TImageProc(TIEBitmap* bitmap, bool ownedByView)
    : AutoUndo(ownedByView), fIEBitmap(bitmap), fOwnedByView(ownedByView) {}

TIEBitmap& TImageProc::checkedBitmap() const {
  if (!fIEBitmap) throw EIEException("Active layer does not contain bitmap");
  return *fIEBitmap;
}

template <typename Work>
void TImageProc::edit(const std::string& caption, int operation, Work&& work) {
  // The bitmap is checked before anything is saved. If work throws, the undo state stays saved,
  // but Changed, OnImageChange and finishWork are skipped.
  TIEBitmap& bitmap = checkedBitmap();
  if (AutoUndo) SaveUndo(caption, ieuImage, true, operation);
  work(bitmap);
  bitmap.Changed();
  imageChanged(1);
  finishWork();
}

void TImageProc::imageChanged(int changeSource) {
  if (OnImageChange) OnImageChange(this, changeSource);
}

void TImageProc::finishWork() {
  if (OnProgress) OnProgress(this, 100);
  if (OnFinishWork) OnFinishWork(this);
}

// Returns an empty function when there is no handler. The lambda captures this, so it must not
// outlive the engine.
std::function<void(int)> TImageProc::progressReporter() {
  if (!OnProgress) return {};
  return [this](int percent) { OnProgress(this, percent); };
}

void TImageProc::Rotate(double Angle, TIEAntialiasMode AntiAliasMode, TColor BackgroundColor) {
  // An angle of 0 returns before any check, undo state or notification.
  if (Angle == 0) return;
  // Checked before the undo state, which would otherwise empty the redo list for nothing.
  if (!RotationFitsBudget(checkedBitmap(), Angle, AntiAliasMode))
    throw EIEException("The rotated image is beyond the pixel limit");
  // kEngineBackground is the marker that selects the engine's Background colour.
  const TColor background = BackgroundColor == kEngineBackground ? Background : BackgroundColor;
  edit(rotateCaption(Angle), kOpRotate, [&](TIEBitmap& bitmap) {
    if (!RotateEx(bitmap, Angle, AntiAliasMode, background, progressReporter()))
      throw EIEException("Not enough memory to rotate the image");
  });
}

void TImageProc::Rotate(double Angle, bool AntiAlias, TIEAntialiasMode AntiAliasMode, TColor BackgroundColor) {
  // When AntiAlias is false, ierNone is used whatever AntiAliasMode says.
  Rotate(Angle, AntiAlias ? AntiAliasMode : ierNone, BackgroundColor);
}

void TImageProc::Flip(TFlipDir dir) {
  edit(dir == fdHorizontal ? "Flip Horizontal" : "Flip Vertical",
       dir == fdHorizontal ? kOpFlipHorizontal : kOpFlipVertical,
       [&](TIEBitmap& bitmap) { vm::Flip(bitmap, dir); });
}

void TImageProc::CropSel(bool TransparencyOnly) {
  edit("Crop to Selection", kOpCrop, [&](TIEBitmap& bitmap) {
    const TIEMask* selection = OnGetSelection ? OnGetSelection() : nullptr;
    // This return happens inside edit, so an undo state is still saved and the change
    // notifications still run.
    if (!selection || selection->IsEmpty()) return;
    if (TransparencyOnly) {
      bitmap.CopyFromTIEMask(*selection);
    } else if (!cropToSelection(bitmap, *selection, Background) && selectionBox(*selection)) {
      throw EIEException("Not enough memory to crop the image");
    }
  });
}

void TImageProc::Crop(const TIERect& Rect) {
  edit("Crop to Selection", kOpCrop, [&](TIEBitmap& bitmap) { vm::Crop(bitmap, Rect); });
}

void TImageProc::Resample(int NewWidth, int NewHeight, TResampleFilter FilterType, bool bMaintainAspectRatio) {
  TIEBitmap& bitmap = checkedBitmap();
  // An empty bitmap or an unchanged size returns before any undo state is saved.
  if (bitmap.IsEmpty() || (NewWidth == bitmap.Width() && NewHeight == bitmap.Height())) return;
  if (NewWidth < 0 && NewHeight < 0 && !bMaintainAspectRatio) return;
  if (!ResampleSizeRule(bitmap.Width(), bitmap.Height(), NewWidth, NewHeight, bMaintainAspectRatio))
    throw EIEException("The requested size is beyond the pixel limit");
  edit("Resize Image", kOpResize, [&](TIEBitmap& b) {
    // The result is built in a separate bitmap, so b keeps its pixels until the resample has
    // succeeded; MinFileSize is carried over to the new bitmap.
    TIEBitmap resampled;
    resampled.SetMinFileSize(b.MinFileSize());
    if (!vm::ResampleTo(b, resampled, NewWidth, NewHeight, FilterType, bMaintainAspectRatio, progressReporter()))
      throw EIEException("Not enough memory to resize the image");
    // The resampled copy reports its end of work, as ResampleTo does, before the view update
    // and the edit's own end.
    finishWork();
    b.Assign(std::move(resampled));
  });
}

void TImageProc::Resample(double ScaleBy, TResampleFilter FilterType) {
  TIEBitmap& bitmap = checkedBitmap();
  if (bitmap.IsEmpty() || ScaleBy == 0 || !std::isfinite(ScaleBy)) return;
  // A scale of 0.5 on 101 x 50 gives nearbyint(50.5) = 50 (ties to even) by 25.
  const double w = std::nearbyint(ScaleBy * bitmap.Width()), h = std::nearbyint(ScaleBy * bitmap.Height());
  // Checked before the conversion to int, which would otherwise overflow.
  if (std::fabs(w) > 2147483647.0 || std::fabs(h) > 2147483647.0)
    throw EIEException("The requested size is beyond the pixel limit");
  Resample(int(w), int(h), FilterType, false);
}

void TImageProc::ResampleTo(TIEBitmap& Target, int TargetWidth, int TargetHeight, TResampleFilter FilterType,
                            bool bMaintainAspectRatio) {
  const TIEBitmap& bitmap = checkedBitmap();
  if (bitmap.IsEmpty()) return;
  if (!ResampleSizeRule(bitmap.Width(), bitmap.Height(), TargetWidth, TargetHeight, bMaintainAspectRatio))
    throw EIEException("The requested size is beyond the pixel limit");
  // This runs outside edit: no undo state is saved and OnImageChange is not called; only
  // finishWork follows.
  if (!vm::ResampleTo(bitmap, Target, TargetWidth, TargetHeight, FilterType, bMaintainAspectRatio, progressReporter()))
    throw EIEException("Not enough memory to resize the image");
  finishWork();
}

}  // namespace vm
