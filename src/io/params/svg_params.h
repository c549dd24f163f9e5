// Parameters of the SVG reader: the size the drawing is rendered at.
#pragma once

namespace vm {

struct SVGParamGroup {
  // The raster size to render at: a positive value is used; -1 follows the other side in the
  // drawing's proportions; both 0 or less give the drawing's own size. The larger side is
  // bounded by MaxImageEMFSize and the pixel budget, as metafiles are.
  int SVG_Width = -1;
  int SVG_Height = -1;

  void defaultsSVG() { SVG_Width = SVG_Height = -1; }
};

}  // namespace vm
