// Paints the view into a buffer of the client's size: the background, then the visible part of
// the bitmap through the geometry's lookup tables (nearest pixel), converted for the display when
// a transform is given, with the alpha plane composited over the background. Works on any rectangle of the client, so a scroll can shift
// the old frame and paint only the strip that came into view.
//
// Speed comes from the tables (one lookup per screen column), from copying a target row when
// the next one shows the same bitmap row (enlarged zooms), and from converting only the
// visible columns of rows in formats other than 24-bit RGB.
#pragma once

#include <cstdint>
#include <vector>

#include "image/bitmap.h"
#include "image/color_management.h"
#include "view/view_background.h"
#include "view/view_geometry.h"

namespace vm {

// Where the renderer writes: rows of 32-bit 0xFFRRGGBB pixels (a QImage in RGB32 layout).
// Rows and columns may be rotated: client pixel (x, y) lives at stored column
// (x + colOrigin) mod width of stored row (y + rowOrigin) mod height, so that a scroll moves
// the origins instead of the pixels.
struct RenderTarget {
  uint8_t* bits = nullptr;
  int64_t stride = 0;  // bytes from one row to the next
  int width = 0, height = 0;
  int rowOrigin = 0, colOrigin = 0;
  // The stored row holding client row y.
  uint32_t* row(int y) const {
    const int stored = y + rowOrigin < height ? y + rowOrigin : y + rowOrigin - height;
    return reinterpret_cast<uint32_t*>(bits + stored * stride);
  }
};

struct ClientRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool empty() const { return right <= left || bottom <= top; }
};

struct RenderOptions {
  TIEBackgroundStyle backgroundStyle = iebsSolid;
  TColor background = 0;
  bool enableAlpha = true;
  bool drawBackground = true;
  // Converts the image's pixels for the display before they meet the background; null: shown
  // as they are.
  const DisplayTransform* transform = nullptr;
  // The bitmap whose alpha plane is blended (same size as the painted one): the image itself
  // when null. A converted copy of the image has no plane of its own and borrows the image's.
  const TIEBitmap* alphaSource = nullptr;
};

// Whether the bitmap is drawn at all: it has pixels, it is more than a single pixel, and its
// alpha plane (if any) has its size.
bool isDrawable(const TIEBitmap& bitmap);
// The alpha plane a paint of `bitmap` with `options` blends (null: none, or alpha disabled).
const TIEBitmap* alphaPlaneOf(const TIEBitmap& bitmap, const RenderOptions& options);

// Paints `clip` (clipped to the target) of the view described by `geometry`.
void renderView(const TIEBitmap& bitmap, const ViewGeometry& geometry, const RenderOptions& options,
                const RenderTarget& target, ClientRect clip);

// After a scroll by (dx, dy) zoomed pixels at an unchanged zoom and layout: moves the image
// part of a target that showed the old position and paints only what came into view. Exact,
// because each screen column's bitmap column depends only on its zoomed position. When the
// image covers the whole target, the step rotates the target's rows and columns (its origins)
// instead of moving them. Returns false (and paints nothing) when the step is too large for a shift or
// the background shows through the image, so that the caller paints everything. `painted`
// receives the strips drawn.
bool renderScrolled(const TIEBitmap& bitmap, const ViewGeometry& geometry, const RenderOptions& options,
                    RenderTarget& target, int64_t dx, int64_t dy, std::vector<ClientRect>* painted = nullptr);

}  // namespace vm
