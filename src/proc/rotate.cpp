// Rotation of a whole bitmap: the path is chosen once from the edge mode, the pixel format and
// the angle, and the alpha plane goes through the same path as the colour (with a transparent
// background), so both always come out with the same size.
#include <cmath>
#include <cstdint>

#include "image/checked_size.h"
#include "image/system_colors.h"
#include "proc/bitmap_geometry.h"
#include "proc/free_rotate.h"
#include "proc/plane.h"
#include "proc/quarter_turn.h"
#include "proc/shear_rotate.h"

namespace vm {
namespace {

enum class RotatePath { Fast, OneBit, Interpolated, General };

bool isWholeQuarter(double angle) { return angle == std::trunc(angle) && std::fmod(angle, 90) == 0; }

// Counter-clockwise quarter turns of a whole multiple of 90 degrees.
int quarterTurnsOf(double angle) { return int(std::fmod(angle, 360) / 90); }

RotatePath choosePath(TIEPixelFormat format, TIEAntialiasMode mode, double angle) {
  if (mode == ierNone || (format != ie24RGB && format != ie1g)) return RotatePath::General;
  if (format == ie1g) return RotatePath::OneBit;
  if ((mode == ierBilinear || mode == ierBicubic) && std::fmod(angle, 90) != 0) return RotatePath::Interpolated;
  return RotatePath::Fast;
}

// The fast path's split of an angle: quarter turns while more than 45 degrees remain, then
// the rest (-45 .. 45) through three shears.
struct FastSplit {
  int turns = 0;
  double rest = 0;
};

FastSplit splitForShears(double angle) {
  // Thousandths of a degree, reduced to one turn keeping the sign (400 becomes 40, -90 stays).
  FastSplit split{0, double(int64_t(std::fmod(angle, 360) * 1000) % 360000) / 1000};
  for (; split.rest > 45; split.rest -= 90) ++split.turns;
  for (; split.rest < -45; split.rest += 90) --split.turns;
  return split;
}

bool fastRotate(const TIEBitmap& src, TIEBitmap& dst, double angle, const uint8_t* bg,
                const std::function<void(int)>& progress) {
  const FastSplit split = splitForShears(angle);
  if (split.rest == 0) return turnPlane(src, dst, split.turns);
  if (split.turns % 4 == 0) return shearRotatePlane(src, dst, split.rest, bg, progress);
  TIEBitmap turned;
  return turnPlane(src, turned, split.turns) && shearRotatePlane(turned, dst, split.rest, bg, progress);
}

bool rotatePlane(const TIEBitmap& src, TIEBitmap& dst, RotatePath path, double angle, TIEAntialiasMode mode,
                 const std::vector<uint8_t>& bg, const std::function<void(int)>& progress) {
  switch (path) {
    case RotatePath::Fast: return fastRotate(src, dst, angle, bg.data(), progress);
    case RotatePath::Interpolated: return interpolatedRotatePlane(src, dst, angle, bg.data(), mode == ierBicubic);
    case RotatePath::OneBit:
      // Whole quarter turns are exact bit moves (the listed 90, -90, 270 and 180 and every
      // other multiple of 90, which the cut-down sine would shift by a pixel).
      if (isWholeQuarter(angle)) return turnPlane(src, dst, quarterTurnsOf(angle));
      return oneBitRotatePlane(src, dst, angle, bg.data());
    case RotatePath::General:
      if (isWholeQuarter(angle)) return turnPlane(src, dst, quarterTurnsOf(angle));
      return nearestRotatePlane(src, dst, angle, bg.data(), progress);
  }
  return false;
}

std::vector<uint8_t> colourBackground(const TIEBitmap& bitmap, RotatePath path, TColor colour) {
  if (bitmap.PixelFormat() != ie1g) return pixelOfColour(bitmap, colour);
  // One-bit images: the general path leaves uncovered pixels black; the one-bit path makes
  // them white when every channel of the colour is non-zero.
  const TRGB c = resolvedRGB(colour);
  return {uint8_t(path == RotatePath::OneBit && c.r && c.g && c.b ? 0xFF : 0)};
}

}  // namespace

bool RotationFitsBudget(const TIEBitmap& Bitmap, double Angle, TIEAntialiasMode AntiAliasMode) {
  if (Angle == 0 || !std::isfinite(Angle) || Bitmap.IsEmpty()) return true;
  const int W = Bitmap.Width(), H = Bitmap.Height();
  const RotatePath path = choosePath(Bitmap.PixelFormat(), AntiAliasMode, Angle);
  if (path == RotatePath::Fast) {
    const FastSplit split = splitForShears(Angle);
    const bool swapped = split.turns % 2 != 0;
    if (split.rest == 0) return true;
    // The shears' two work buffers (c x H and c x f) and the result.
    const ShearGeometry g = shearGeometry(swapped ? H : W, swapped ? W : H, split.rest);
    return withinPixelBudget(g.c, swapped ? W : H) && withinPixelBudget(g.c, g.f) &&
           withinPixelBudget(g.width, g.height);
  }
  if (isWholeQuarter(Angle)) return true;
  const auto [width, height] = mappedSize(W, H, Angle, path == RotatePath::OneBit);
  return withinPixelBudget(width, height);
}

bool RotateEx(TIEBitmap& Bitmap, double Angle, TIEAntialiasMode AntiAliasMode, TColor BackgroundColor,
              const std::function<void(int)>& progress) {
  if (Angle == 0 || !std::isfinite(Angle) || Bitmap.IsEmpty()) return true;
  const RotatePath path = choosePath(Bitmap.PixelFormat(), AntiAliasMode, Angle);
  std::unique_ptr<TIEBitmap> alpha = Bitmap.DetachAlphaChannel(false);
  TIEBitmap rotated, rotatedAlpha;
  bool ok = rotatePlane(Bitmap, rotated, path, Angle, AntiAliasMode, colourBackground(Bitmap, path, BackgroundColor),
                        progress);
  if (ok && alpha) ok = rotatePlane(*alpha, rotatedAlpha, path, Angle, AntiAliasMode, {0}, {});
  if (ok) Bitmap.Assign(std::move(rotated));
  if (alpha) {
    if (ok) alpha->Assign(std::move(rotatedAlpha));
    Bitmap.ReplaceAlphaChannel(std::move(alpha));
  }
  return ok;
}

}  // namespace vm
