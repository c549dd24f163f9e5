// Draws one annotation object with a QPainter. The same code draws over the view (at its zoom)
// and into a bitmap (at one bitmap pixel per unit), so the screen and a merge cannot disagree.
//
// Coordinates: an object's corners name bitmap pixels, right and bottom inclusive. The mapping
// tells where the left and top edges of a bitmap pixel land on the target; outlines pass
// through the centres of the pixels they name, so a box from (10, 10) to (20, 20) with a 1-pixel
// pen covers pixels 10 to 20 in both directions, and at 200 % every screen pixel of them.
#pragma once

#include <QPoint>
#include <QRect>
#include <array>
#include <functional>

#include "vect/vobject.h"

class QImage;
class QPainter;

namespace vm {

// Where bitmap pixels land on the target.
struct ObjectMapping {
  std::function<double(int)> left;  // target x of the left edge of bitmap column x
  std::function<double(int)> top;   // target y of the top edge of bitmap row y
  double zx = 1, zy = 1;            // target pixels per bitmap pixel

  // One bitmap pixel per target pixel, bitmap pixel (originX, originY) at target (0, 0).
  static ObjectMapping identity(int originX = 0, int originY = 0);
  double centreX(int x) const { return (left(x) + left(x + 1)) / 2; }
  double centreY(int y) const { return (top(y) + top(y + 1)) / 2; }
  // The target pixels covered by bitmap pixels x1..x2, y1..y2 (in either order).
  QRect cover(int x1, int y1, int x2, int y2) const;
};

struct ObjectPaintOptions {
  bool antialias = true;
  bool zoomWidth = true;  // pen widths follow the scale
  QRect bitmapArea;       // the target pixels showing the bitmap: the highlighter stays inside
};

// The pen width in target pixels: PenWidth, or with zoomWidth the scaled width rounded up,
// never below one pixel.
int objectPenWidth(int penWidth, double zx, double zy, bool zoomWidth);

// The three corners of an arrow head drawn at P on a line coming from Q, W pixels across the
// line and H along it, in target pixels; iesNone gives none.
struct ArrowHead {
  bool present = false;
  std::array<QPoint, 3> corners;
};
ArrowHead arrowHead(QPoint p, QPoint q, int w, int h, TIEVArrowShape shape);

// The target pixels an object may touch (its rectangle widened by its pen and arrow heads).
QRect objectTargetExtent(const TIEVObject& o, const ObjectMapping& m, const ObjectPaintOptions& options);

// Draws o with painter, whose device is target. Lines, boxes (with the highlighter), ellipses
// and memos (through the memo painter) are drawn; the kinds the viewer does not create draw
// nothing.
void paintObject(QPainter& painter, QImage& target, const TIEVObject& o, const ObjectMapping& m,
                 const ObjectPaintOptions& options);

}  // namespace vm
