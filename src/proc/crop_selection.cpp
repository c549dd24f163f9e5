/*
 * Crops a bitmap to the bounding box of a selection mask and keeps only the selected pixels.
 * selectionBox finds the box, and cropToSelection allocates a bitmap of that size filled with the
 * background. copyUnderMask then copies the selected pixels over it, blending those of partial
 * weight. The alpha plane goes through the same copy over an opaque fill and is kept only when
 * some value ends up below 255.
 */
#include "proc/crop_selection.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "proc/plane.h"

namespace vm {
namespace {

// dst + ((src - dst) x m) shr 8 per byte of the pixel.
void blendPixel(uint8_t* dst, const uint8_t* src, int bytes, int m) {
  // Example: dst 200, src 0, m 128 gives 200 + (-25600 >> 8) = 100.
  for (int i = 0; i < bytes; ++i) dst[i] = uint8_t(dst[i] + (((src[i] - dst[i]) * m) >> 8));
}

// Copies the pixels of `from` selected by `mask` (offset by the box's corner) into `to`.
void copyUnderMask(const TIEBitmap& from, TIEBitmap& to, const TIEMask& mask, const TIERect& box) {
  const int bpp = bytesPerPixel(from);
  for (int j = 0; j < box.Height(); ++j) {
    const uint8_t* in = from.Scanline(box.Top + j);
    uint8_t* out = to.Scanline(j);
    for (int i = 0; i < box.Width(); ++i) {
      // The mask is read in whole-image coordinates, while i and j count from the box's corner.
      const int m = mask.GetPixel(box.Left + i, box.Top + j);
      if (m == 0) continue;
      const int64_t x = box.Left + i;
      // Zero bytes per pixel is the bit-packed case: the bit is copied whole whatever the mask's
      // weight.
      if (bpp == 0) {
        setBit(out, i, bitAt(in, x));
      } else if (m == 255 || mask.BitsPerPixel() == 1) {
        std::memcpy(out + size_t(i) * bpp, in + size_t(x) * bpp, size_t(bpp));
      } else {
        blendPixel(out + size_t(i) * bpp, in + size_t(x) * bpp, bpp, m);
      }
    }
  }
}

// Every row is scanned in full; one value below 255 makes it false.
bool fullyOpaque(const TIEBitmap& alpha) {
  for (int y = 0; y < alpha.Height(); ++y) {
    const uint8_t* row = alpha.Scanline(y);
    if (!std::all_of(row, row + alpha.Width(), [](uint8_t a) { return a == 255; })) return false;
  }
  return true;
}

}  // namespace

std::optional<TIERect> selectionBox(const TIEMask& mask) {
  // x2 left at -1 after the scan means no pixel is selected.
  int x1 = INT_MAX, y1 = INT_MAX, x2 = -1, y2 = -1;
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x)
      if (mask.GetPixel(x, y)) {
        x1 = std::min(x1, x), x2 = std::max(x2, x);
        // Rows are scanned top down, so the last hit's row is the largest.
        y1 = std::min(y1, y), y2 = y;
      }
  if (x2 < 0) return std::nullopt;
  // Right and bottom are exclusive: a single pixel at (5,3) gives {5,3,6,4}.
  return TIERect{x1, y1, x2 + 1, y2 + 1};
}

bool cropToSelection(TIEBitmap& bitmap, const TIEMask& mask, TColor background) {
  // A mask of another size fails before anything changes.
  if (mask.Width() != bitmap.Width() || mask.Height() != bitmap.Height()) return false;
  const auto box = selectionBox(mask);
  if (!box) return false;
  TIEBitmap cropped;
  if (!allocateLike(cropped, bitmap, box->Width(), box->Height())) return false;
  // Unselected pixels inside the box keep the background colour.
  fillWithPixel(cropped, pixelOfColour(cropped, background));
  copyUnderMask(bitmap, cropped, mask, *box);
  if (const TIEBitmap* alpha = bitmap.AlphaChannelOpt()) {
    auto croppedAlpha = std::make_unique<TIEBitmap>();
    // Failing here still returns before the bitmap is replaced.
    if (!allocateLike(*croppedAlpha, *alpha, box->Width(), box->Height())) return false;
    croppedAlpha->Fill(255);
    copyUnderMask(*alpha, *croppedAlpha, mask, *box);
    // An alpha plane that is all 255 is dropped, so the result has no alpha.
    if (!fullyOpaque(*croppedAlpha)) cropped.ReplaceAlphaChannel(std::move(croppedAlpha));
  }
  bitmap.Assign(std::move(cropped));
  return true;
}

}  // namespace vm
