/*
 * Saves a whole bitmap into an undo state and rebuilds it. Save copies the size, format, palette,
 * colour profile and flags, then writes the image rows to a temporary file at offset 0 and the
 * alpha rows right after them. If no file can be had or any step fails, it falls back to a full
 * copy in memory. Restore reads the same layout back into a fresh bitmap and assigns it to the
 * caller's bitmap only once every step has succeeded, so a failure leaves the caller's bitmap as
 * it was.
 */
#include "proc/image_state.h"

#include <vector>

namespace vm {

std::unique_ptr<TIEImageState> TIEImageState::Save(const TIEBitmap& Bitmap, bool inFile) {
  if (Bitmap.IsEmpty()) return nullptr;
  std::unique_ptr<TIEImageState> state(new TIEImageState);
  state->fWidth = Bitmap.Width();
  state->fHeight = Bitmap.Height();
  state->fPixelFormat = Bitmap.PixelFormat();
  for (int i = 0; i < 256; ++i) state->fPalette[size_t(i)] = Bitmap.Palette(i);
  state->fPaletteUsed = Bitmap.PaletteUsed();
  state->fFull = Bitmap.Full();
  state->fColorProfile = Bitmap.ColorProfile();
  const TIEBitmap* alpha = Bitmap.AlphaChannelOpt();
  // The alpha plane is saved only when its size matches the image's; a plane of another size is
  // not kept in the state.
  state->fHasAlpha = alpha && alpha->Width() == Bitmap.Width() && alpha->Height() == Bitmap.Height();
  state->fAlphaFull = state->fHasAlpha && alpha->Full();
  // Alpha rows start right after the image rows: for example, 100 rows of 300 bytes put them at
  // byte 30000.
  state->fAlphaOffset = uint64_t(Bitmap.RowLen()) * uint64_t(Bitmap.Height());

  if (inFile) state->fFile = TempFile::create("UNDO");
  const uint64_t bytes = state->fAlphaOffset + (state->fHasAlpha ? uint64_t(alpha->RowLen()) * uint64_t(alpha->Height()) : 0);
  // The steps run in order and stop at the first failure, which falls through to the copy in
  // memory below.
  if (state->fFile && state->fFile->resize(bytes) && state->writeRows(Bitmap, 0) &&
      (!state->fHasAlpha || state->writeRows(*alpha, state->fAlphaOffset)))
    return state;

  // No file (or a full disk): the state stays in memory.
  state->fFile.reset();
  state->fMemory = std::make_unique<TIEBitmap>();
  state->fMemory->Assign(Bitmap);
  // An empty copy (no memory left) yields no state at all.
  if (state->fMemory->IsEmpty()) return nullptr;
  return state;
}

bool TIEImageState::writeRows(const TIEBitmap& plane, uint64_t offset) {
  const size_t rowLen = size_t(plane.RowLen());
  for (int y = 0; y < plane.Height(); ++y)
    if (!fFile->writeAt(offset + uint64_t(y) * rowLen, plane.Scanline(y), rowLen)) return false;
  return true;
}

bool TIEImageState::readRows(TIEBitmap& plane, uint64_t offset) const {
  const size_t rowLen = size_t(plane.RowLen());
  for (int y = 0; y < plane.Height(); ++y)
    if (!fFile->readAt(offset + uint64_t(y) * rowLen, plane.Scanline(y), rowLen)) return false;
  return true;
}

bool TIEImageState::Restore(TIEBitmap& Bitmap) const {
  TIEBitmap image;
  image.SetMinFileSize(Bitmap.MinFileSize());
  if (fMemory) {
    image.Assign(*fMemory);
    if (image.IsEmpty()) return false;
    Bitmap.Assign(std::move(image));
    return true;
  }
  if (!image.Allocate(fWidth, fHeight, fPixelFormat) || !readRows(image, 0)) return false;
  for (int i = 0; i < 256; ++i) image.SetPalette(i, fPalette[size_t(i)]);
  image.SetPaletteUsed(fPaletteUsed);
  image.SetFull(fFull);
  image.ColorProfile() = fColorProfile;
  if (fHasAlpha) {
    auto alpha = std::make_unique<TIEBitmap>();
    if (!alpha->Allocate(fWidth, fHeight, ie8g) || !readRows(*alpha, fAlphaOffset)) return false;
    alpha->SetFull(fAlphaFull);
    image.ReplaceAlphaChannel(std::move(alpha));
  }
  Bitmap.Assign(std::move(image));
  return true;
}

}  // namespace vm
