/*
 * Picks a drawing's raster size from the requested sides, then applies a cap. An 800x600 drawing
 * with Width -1 and Height 300 gives 400x300; 5000x1000 with maxSide 2000 gives 2000x400; one
 * positive side with the other 0 keeps the drawing's size.
 */
#include "io/codecs/drawing/raster_size.h"

#include <algorithm>

namespace vm {

DrawingRasterSize drawingRasterSize(int64_t mw, int64_t mh, int Width, int Height, int maxSide) {
  int64_t w = mw, h = mh;
  if (Width > 0 || Height > 0) {
    if (Width > 0 && Height > 0) {
      w = Width;
      h = Height;
    } else if (Width < 0 && mh > 0) {
      w = mw * Height / mh;
      h = Height;
    } else if (Height < 0 && mw > 0) {
      h = mh * Width / mw;
      w = Width;
    }
  }
  if (w > maxSide || h > maxSide) {
    int64_t& longer = w >= h ? w : h;
    int64_t& shorter = w >= h ? h : w;
    shorter = int64_t(maxSide) * shorter / longer;
    longer = maxSide;
  }
  // A side that rounds to nothing keeps one pixel.
  return {int(std::max<int64_t>(w, 1)), int(std::max<int64_t>(h, 1))};
}

}  // namespace vm
