// Flip, crop and the orientation table on a whole bitmap.
#include "proc/bitmap_geometry.h"

#include <algorithm>

#include "proc/flip.h"

namespace vm {

bool Flip(TIEBitmap& Bitmap, TFlipDir dir) {
  flipPlane(Bitmap, dir);
  if (TIEBitmap* alpha = Bitmap.AlphaChannelOpt()) flipPlane(*alpha, dir);
  Bitmap.Changed();
  return true;
}

bool Crop(TIEBitmap& Bitmap, const TIERect& Rect) {
  const TIERect clipped{std::max(Rect.Left, 0), std::max(Rect.Top, 0), std::min(Rect.Right, Bitmap.Width()),
                        std::min(Rect.Bottom, Bitmap.Height())};
  if (clipped.Width() <= 0 || clipped.Height() <= 0) return false;
  TIEBitmap part;
  part.SetMinFileSize(Bitmap.MinFileSize());
  part.AssignRect(Bitmap, clipped);
  if (part.IsEmpty()) return false;
  Bitmap.Assign(std::move(part));
  return true;
}

bool ApplyOrientation(TIEBitmap& Bitmap, int Orientation) {
  // Quarter turns are exact in every format whatever the mode; the background never shows.
  auto turn = [&](double angle) { return RotateEx(Bitmap, angle, ierNone, 0); };
  switch (Orientation) {
    case 2: return Flip(Bitmap, fdHorizontal);
    case 3: return Flip(Bitmap, fdVertical) && Flip(Bitmap, fdHorizontal);
    case 4: return Flip(Bitmap, fdVertical);
    case 5: return turn(-90) && Flip(Bitmap, fdHorizontal);
    case 6: return turn(-90);
    case 7: return turn(90) && Flip(Bitmap, fdHorizontal);
    case 8: return turn(90);
    default: return true;
  }
}

}  // namespace vm
