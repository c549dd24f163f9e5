// The raster size a drawing (a WMF or EMF metafile, an SVG file) is rendered at.
#pragma once

#include <cstdint>

namespace vm {

struct DrawingRasterSize {
  int width;
  int height;
};

// The raster size for a drawing of drawingWidth x drawingHeight pixels. A positive Width or
// Height is used as it is; -1 follows the other side in the drawing's aspect ratio; both
// non-positive keep the drawing's size. The longer side is then bounded by maxSide, the other
// scaled in proportion (never below 1).
DrawingRasterSize drawingRasterSize(int64_t drawingWidth, int64_t drawingHeight, int Width, int Height, int maxSide);

}  // namespace vm
