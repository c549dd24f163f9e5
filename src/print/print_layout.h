// The page layout of a printed image, shared by the printer and the preview: where the image,
// or each tile of a poster, lands on the page. All lengths are in inches; a device position is
// trunc (inches x device dots per inch). Pure arithmetic, no drawing.
#pragma once

#include <optional>
#include <vector>

#include "image/bitmap.h"

namespace vm {

enum TIEVerticalPos { ievpTop, ievpCenter, ievpBottom };
enum TIEHorizontalPos { iehpLeft, iehpCenter, iehpRight };
enum TIESize { iesNormal, iesFitToPage, iesFitToPageStretch, iesFillPage, iesSpecifiedSize, iesMultiplePages };

struct TPrintLayoutRequest {
  int BitmapWidth = 0, BitmapHeight = 0;
  // The device's (or preview's) dots per inch, and the printable page in inches.
  double DpiX = 0, DpiY = 0;
  double PageWidth = 0, PageHeight = 0;
  // The image's own resolution, used by iesNormal.
  double ImageDpiX = 0, ImageDpiY = 0;
  double MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
  // Height of a heading above the image (0 without one).
  double HeadingHeight = 0;
  TIEVerticalPos VerticalPos = ievpCenter;
  TIEHorizontalPos HorizontalPos = iehpCenter;
  TIESize Size = iesFitToPage;
  // Inches for iesSpecifiedSize; pages across and down (truncated) for iesMultiplePages.
  double SpecWidth = 0, SpecHeight = 0;
  bool MaintainAR = true;
  // Which poster page to lay out; negative for every page.
  int PreviewPage = -1;
};

// A part of the bitmap and where it goes. A single-page layout has one tile holding the whole
// bitmap.
struct TPrintTile {
  int Page = 0;  // column + row x columns
  TIERect Source;
  double X = 0, Y = 0, Width = 0, Height = 0;
};

struct TPrintLayout {
  double Width = 0, Height = 0;  // the whole printed image
  int Columns = 1, Rows = 1;
  bool Poster = false;
  std::vector<TPrintTile> Tiles;  // in printing order
  int PageCount() const { return Columns * Rows; }
};

// Nothing when the request cannot be laid out: an empty bitmap, a resolution or page that is
// not positive, margins that leave no printable area, a specified size that is not positive
// or a poster of less than one page across or down (or of more than 10000 pages).
std::optional<TPrintLayout> LayoutPrintImage(const TPrintLayoutRequest& request);

struct TDeviceRect {
  int x = 0, y = 0, width = 0, height = 0;
};
// The device rectangle of a place in inches; nothing when it does not fit in int.
std::optional<TDeviceRect> DeviceRect(double DpiX, double DpiY, double x, double y, double Width, double Height);

}  // namespace vm
