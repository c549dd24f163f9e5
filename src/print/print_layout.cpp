/*
 * Turns a print request into placements in inches. LayoutPrintImage checks the input and computes
 * the printable area left by the margins and heading. printedSize then picks the printed size by
 * the size mode, and offset places it by the position. A single page gets one tile holding the
 * whole bitmap; layoutPoster cuts a poster into page-sized tiles and uses sourceRect to find each
 * tile's pixels. DeviceRect turns inches into device pixels.
 */
#include "print/print_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vm {

namespace {

// A poster beyond this is a typing slip, not a print job.
constexpr int64_t kMaxPosterPages = 10000;

// Round half to even, like the rounding the page counts were defined with.
int roundEven(double v) { return int(std::nearbyint(v)); }

// NaN and infinities fail too.
bool positive(double v) { return std::isfinite(v) && v > 0; }

// The strict bounds keep INT_MIN and INT_MAX out, so a value that passes converts to int without
// overflow.
bool fitsInt(double v) {
  return std::isfinite(v) && v > double(std::numeric_limits<int>::min()) &&
         v < double(std::numeric_limits<int>::max());
}

// Spare room smaller than the used size gives a negative offset. Example: room 8, used 10, centred
// gives -1, so the image overhangs both sides equally.
double offset(double room, double used, bool start, bool end) {
  if (start) return 0;
  return end ? room - used : (room - used) / 2;
}

struct Scaled {
  double width, height, scale;
};

// The printed size by the size mode; scale is printed inches per inch at one pixel per dot.
std::optional<Scaled> printedSize(const TPrintLayoutRequest& r, double iw, double ih, double aw, double ah) {
  const auto fit = [&](double s) { return Scaled{iw * s, ih * s, s}; };
  switch (r.Size) {
    // Example: 600 pixels at 300 image dpi on a 600 dpi device print 2 inches wide. iw is then 1
    // inch, so scale is 2.
    case iesNormal: {
      const double ix = r.ImageDpiX > 1 ? r.ImageDpiX : r.DpiX;
      const double iy = r.ImageDpiY > 1 ? r.ImageDpiY : r.DpiY;
      return Scaled{r.BitmapWidth / ix, r.BitmapHeight / iy, r.DpiX / ix};
    }
    case iesFitToPage: return fit(std::min(ah / ih, aw / iw));
    // Fills the area on both sides, which changes the aspect; scale follows the width only.
    case iesFitToPageStretch: return Scaled{aw, ah, aw / iw};
    case iesFillPage: return fit(std::max(ah / ih, aw / iw));
    case iesSpecifiedSize:
      if (!positive(r.SpecWidth) || !positive(r.SpecHeight)) return std::nullopt;
      if (r.MaintainAR) return fit(std::min(r.SpecHeight / ih, r.SpecWidth / iw));
      return Scaled{r.SpecWidth, r.SpecHeight, r.SpecWidth / iw};
    case iesMultiplePages: {
      // The negated test also refuses NaN. Example: 2 across, 3 down, pages of 7.5 x 10 in and an
      // image of 4 x 3 in give min(30 / 3, 15 / 4) = 3.75, printing 15 x 11.25 in.
      if (!(r.SpecWidth >= 1 && r.SpecHeight >= 1)) return std::nullopt;
      const double across = std::trunc(std::min(r.SpecWidth, 1e6));
      const double down = std::trunc(std::min(r.SpecHeight, 1e6));
      return fit(std::min(ah * down / ih, aw * across / iw));
    }
  }
  // An enum value outside the switch refuses the layout.
  return std::nullopt;
}

// Inverts the scaling: dpi x inches / s is the bitmap pixel. Example: DpiX 600, s 2 and xDone 1 in
// give Left 300.
TIERect sourceRect(const TPrintLayoutRequest& r, double xDone, double yDone, double tw, double th, double s) {
  // The small allowance keeps a tile that ends on a pixel boundary from losing that pixel to
  // the rounding of the division.
  const auto px = [&](double inches, double dpi, int limit) {
    return int(std::clamp(std::trunc(dpi * inches / s + 1e-9), 0.0, double(limit)));
  };
  TIERect rect;
  rect.Left = px(xDone, r.DpiX, r.BitmapWidth);
  rect.Top = px(yDone, r.DpiY, r.BitmapHeight);
  rect.Right = std::min(r.BitmapWidth, rect.Left + px(tw, r.DpiX, r.BitmapWidth));
  rect.Bottom = std::min(r.BitmapHeight, rect.Top + px(th, r.DpiY, r.BitmapHeight));
  return rect;
}

void layoutPoster(const TPrintLayoutRequest& r, const Scaled& size, double aw, double ah, double hOffset,
                  double vOffset, TPrintLayout& layout) {
  double yDone = 0;
  for (int row = 0; row < layout.Rows; ++row) {
    // The first row and column lose the leading offset, and the last tiles are cut at the image's
    // remaining extent.
    const double th = std::min(row == 0 ? ah - vOffset : ah, size.height - yDone);
    double xDone = 0;
    for (int col = 0; col < layout.Columns; ++col) {
      const double tw = std::min(col == 0 ? aw - hOffset : aw, size.width - xDone);
      const int page = col + row * layout.Columns;
      // Skipped tiles still advance xDone and yDone, so a previewed tile keeps the place and
      // source it has in the full print.
      if (r.PreviewPage < 0 || r.PreviewPage == page) {
        layout.Tiles.push_back({page, sourceRect(r, xDone, yDone, tw, th, size.scale),
                                r.MarginLeft + (col == 0 ? hOffset : 0),
                                r.MarginTop + r.HeadingHeight + (row == 0 ? vOffset : 0), tw, th});
      }
      xDone += tw;
    }
    yDone += th;
  }
}

}  // namespace

std::optional<TPrintLayout> LayoutPrintImage(const TPrintLayoutRequest& r) {
  if (r.BitmapWidth < 1 || r.BitmapHeight < 1) return std::nullopt;
  if (!positive(r.DpiX) || !positive(r.DpiY) || !positive(r.PageWidth) || !positive(r.PageHeight)) return std::nullopt;
  const double iw = r.BitmapWidth / r.DpiX, ih = r.BitmapHeight / r.DpiY;
  const double aw = r.PageWidth - r.MarginLeft - r.MarginRight;
  const double ah = r.PageHeight - r.MarginTop - r.HeadingHeight - r.MarginBottom;
  if (!positive(aw) || !positive(ah)) return std::nullopt;

  const auto size = printedSize(r, iw, ih, aw, ah);
  if (!size || !positive(size->width) || !positive(size->height) || !positive(size->scale)) return std::nullopt;

  TPrintLayout layout;
  layout.Width = size->width;
  layout.Height = size->height;
  layout.Poster = r.Size == iesMultiplePages;
  if (layout.Poster) {
    // Adding 0.49999 before rounding acts as a ceiling. Example: 11.25 / 10 = 1.125 gives 1.62499,
    // so 2 rows; 15 / 7.5 = 2 gives 2.49999, so 2 columns.
    const double across = size->width / aw + 0.49999, down = size->height / ah + 0.49999;
    if (!fitsInt(across) || !fitsInt(down)) return std::nullopt;
    layout.Columns = std::max(1, roundEven(across));
    layout.Rows = std::max(1, roundEven(down));
    // Multiplied in int64 so a huge count cannot overflow before the cap is checked.
    if (int64_t(layout.Columns) * layout.Rows > kMaxPosterPages) return std::nullopt;
  }
  // The room spans every column, so a poster is placed within all its pages together.
  const double hOffset = offset(aw * layout.Columns, size->width, r.HorizontalPos == iehpLeft,
                                r.HorizontalPos == iehpRight);
  const double vOffset = offset(ah * layout.Rows, size->height, r.VerticalPos == ievpTop,
                                r.VerticalPos == ievpBottom);
  if (layout.Poster) {
    layoutPoster(r, *size, aw, ah, hOffset, vOffset, layout);
  } else {
    layout.Tiles.push_back({0, TIERect{0, 0, r.BitmapWidth, r.BitmapHeight}, r.MarginLeft + hOffset,
                            r.MarginTop + r.HeadingHeight + vOffset, size->width, size->height});
  }
  return layout;
}

// The int conversion truncates: 1.875 in at 600 dpi gives 1125.
std::optional<TDeviceRect> DeviceRect(double DpiX, double DpiY, double x, double y, double Width, double Height) {
  const double values[] = {DpiX * x, DpiY * y, DpiX * Width, DpiY * Height};
  for (double v : values)
    if (!fitsInt(v)) return std::nullopt;
  return TDeviceRect{int(values[0]), int(values[1]), int(values[2]), int(values[3])};
}

}  // namespace vm
