/*
 * Moves every annotation object so that it stays over the same pixels after an image flip, crop,
 * resize or rotation. PixelMap turns a pixel position in the old image into one in the new image.
 * place applies it by kind: directional objects map both ends, and shapes under an edit that keeps
 * boxes axis-parallel map and reorder their corners. All other objects map their centre and keep
 * their size. Results are rounded and clamped by toCoordinate.
 */
#include "vect/object_placement.h"

#include <cmath>

#include "vect/annotation_objects.h"
#include "vect/iev_block.h"

namespace vm {
namespace {

struct PointF {
  double x, y;
};

// The pixel a pixel of the image before the edit moves to.
class PixelMap {
 public:
  PixelMap(const ImageGeometryEdit& edit, int w, int h, int w2, int h2) : fEdit(edit), fW(w), fH(h), fW2(w2), fH2(h2) {
    const double radians = edit.angle * M_PI / 180.0;
    fCos = std::cos(radians);
    fSin = std::sin(radians);
    // Quarter turns are exact, whatever the rounding of the sine.
    const double quarters = edit.angle / 90.0;
    if (edit.kind == ImageGeometryEdit::Rotate && quarters == std::round(quarters)) {
      // Maps any whole number of quarter turns to 0..3: -90 gives -1, then (-1 % 4 + 4) % 4 = 3,
      // so cos 0 and sin -1.
      const int q = ((int(quarters) % 4) + 4) % 4;
      fCos = q == 0 ? 1 : q == 2 ? -1 : 0;
      fSin = q == 1 ? 1 : q == 3 ? -1 : 0;
      fUpright = true;
    } else {
      // Flips, crops and resizes always keep boxes upright; other angles do not.
      fUpright = edit.kind != ImageGeometryEdit::Rotate;
    }
  }

  // Whether axis-parallel boxes stay axis-parallel.
  bool upright() const { return fUpright; }

  PointF operator()(PointF p) const {
    switch (fEdit.kind) {
      // For a width of 100, column 0 moves to 99.
      case ImageGeometryEdit::FlipHorizontal: return {fW - 1 - p.x, p.y};
      case ImageGeometryEdit::FlipVertical: return {p.x, fH - 1 - p.y};
      case ImageGeometryEdit::Crop: return {p.x - fEdit.crop.Left, p.y - fEdit.crop.Top};
      case ImageGeometryEdit::Resize:
        // Maps pixel centres: for a width going from 100 to 200, x = 0 goes to 0.5 * 2 - 0.5 =
        // 0.5. A zero old size leaves the coordinate unchanged.
        return {fW > 0 ? (p.x + 0.5) * fW2 / fW - 0.5 : p.x, fH > 0 ? (p.y + 0.5) * fH2 / fH - 0.5 : p.y};
      case ImageGeometryEdit::Rotate: break;
    }
    // About the centres, y downwards: a positive angle turns counter-clockwise on the screen.
    const double dx = p.x - (fW - 1) / 2.0, dy = p.y - (fH - 1) / 2.0;
    // With a quarter turn (cos 0, sin 1), a point one pixel right of the centre (dx 1, dy 0) lands
    // one pixel above the new centre.
    return {fCos * dx + fSin * dy + (fW2 - 1) / 2.0, -fSin * dx + fCos * dy + (fH2 - 1) / 2.0};
  }

 private:
  ImageGeometryEdit fEdit;
  int fW, fH, fW2, fH2;
  double fCos = 1, fSin = 0;
  bool fUpright = true;
};

int toCoordinate(double v) {
  // Rounds to the nearest integer, then clamps to ±kMaxCoordinate.
  return int(std::clamp(std::lround(v), -long(kMaxCoordinate), long(kMaxCoordinate)));
}

bool keepsItsSize(const TIEVObject& o) { return kindHasText(o.Kind) || o.Kind == iekPOLYLINE; }

void place(TIEVObject& o, const PixelMap& map) {
  const PointF a = map({double(o.x1), double(o.y1)}), b = map({double(o.x2), double(o.y2)});
  // Both ends are mapped separately, so the start and end keep their order.
  if (kindKeepsDirection(o.Kind) && o.Kind != iekPOLYLINE) {
    o.x1 = toCoordinate(a.x), o.y1 = toCoordinate(a.y), o.x2 = toCoordinate(b.x), o.y2 = toCoordinate(b.y);
    return;
  }
  // The mapped corners are reordered, so x1 <= x2 and y1 <= y2 afterwards.
  if (map.upright() && !keepsItsSize(o)) {
    o.x1 = toCoordinate(std::min(a.x, b.x)), o.x2 = toCoordinate(std::max(a.x, b.x));
    o.y1 = toCoordinate(std::min(a.y, b.y)), o.y2 = toCoordinate(std::max(a.y, b.y));
    return;
  }
  const PointF centre = map({(o.x1 + o.x2) / 2.0, (o.y1 + o.y2) / 2.0});
  // The halves are signed, so the original order of x1/x2 and y1/y2 survives the move.
  const double halfWidth = (o.x2 - o.x1) / 2.0, halfHeight = (o.y2 - o.y1) / 2.0;
  o.x1 = toCoordinate(centre.x - halfWidth), o.x2 = toCoordinate(centre.x + halfWidth);
  o.y1 = toCoordinate(centre.y - halfHeight), o.y2 = toCoordinate(centre.y + halfHeight);
}

}  // namespace

void followImageEdit(AnnotationObjects& objects, const ImageGeometryEdit& edit, int beforeWidth, int beforeHeight,
                     int afterWidth, int afterHeight) {
  const PixelMap map(edit, beforeWidth, beforeHeight, afterWidth, afterHeight);
  // Empty entries in Heap are skipped.
  for (const auto& o : objects.Heap)
    if (o) place(*o, map);
}

}  // namespace vm
