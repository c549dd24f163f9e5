// An image state of the undo history: the whole bitmap (size, pixel format, rows, palette,
// alpha plane, colour profile) kept in an anonymous temporary file, so that the history takes no main memory
// and nothing of it outlives the program. When no file can be created the state is kept in
// memory instead.
#pragma once

#include <memory>
#include <optional>

#include "image/bitmap.h"
#include "image/temp_file.h"

namespace vm {

class TIEImageState {
 public:
  // Nothing when the bitmap is empty or the state cannot be stored anywhere. Without
  // `inFile` (UndoLocation ieMemory) the state is kept in memory.
  static std::unique_ptr<TIEImageState> Save(const TIEBitmap& Bitmap, bool inFile = true);

  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  TIEPixelFormat PixelFormat() const { return fPixelFormat; }
  bool InFile() const { return fFile.has_value(); }

  // Gives Bitmap the state's size, format, pixels, palette, alpha plane (or none) and colour
  // profile. False,
  // with Bitmap left as it was, when the state cannot be read back or no memory is left.
  bool Restore(TIEBitmap& Bitmap) const;

 private:
  TIEImageState() = default;
  bool writeRows(const TIEBitmap& plane, uint64_t offset);
  bool readRows(TIEBitmap& plane, uint64_t offset) const;

  int fWidth = 0, fHeight = 0;
  TIEPixelFormat fPixelFormat = ienull;
  std::array<TRGB, 256> fPalette{};
  int fPaletteUsed = 256;
  bool fFull = false;
  bool fHasAlpha = false, fAlphaFull = false;
  uint64_t fAlphaOffset = 0;
  TIEICC fColorProfile;  // what the saved pixels' colours mean
  std::optional<TempFile> fFile;
  std::unique_ptr<TIEBitmap> fMemory;  // when no file could be had
};

}  // namespace vm
