// Where annotation objects go when the image under them is turned, flipped, cropped or
// resized, so that each keeps lying over the same content. Lines keep their ends on the same
// pixels; shapes follow their corners where the edit keeps them upright (flips, quarter turns,
// crops and resizes), and their centres otherwise; text keeps its box's size and moves with
// its centre, so that it still reads the same.
#pragma once

#include "image/bitmap.h"

namespace vm {

class AnnotationObjects;

struct ImageGeometryEdit {
  enum Kind { Rotate, FlipHorizontal, FlipVertical, Crop, Resize };
  Kind kind = Rotate;
  double angle = 0;  // Rotate: degrees, positive counter-clockwise, about the image's centre
  TIERect crop;      // Crop: the part kept, in the image before the edit
};

// Moves every object after `edit` turned an image of width x height `before` into one of
// `after`.
void followImageEdit(AnnotationObjects& objects, const ImageGeometryEdit& edit, int beforeWidth, int beforeHeight,
                     int afterWidth, int afterHeight);

}  // namespace vm
