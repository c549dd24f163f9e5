/*
 * Measures how far a point lies from an annotation object; objectDistance picks the measurement by
 * Kind. Boxes and ellipses are measured against copies of their outline grown or shrunk by each
 * pen offset, and the smallest distance wins. Filled shapes return 0 for points inside. Every
 * measurement ends in pointSegmentDistance.
 */
#include "vect/object_hit_test.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vm {

namespace {

constexpr double kFarAxis = 45001;

// The pen offsets -w/2 .. w/2 (whole pixels); a wider pen is sampled evenly, ends included.
std::vector<int> penOffsets(int penWidth) {
  // A negative width counts as 0, giving the single offset 0. Width 5 gives -2..2. Width 100 gives
  // half = 50, and 101 offsets exceed the cap, so 33 samples run from -50 to 50 in integer steps.
  const long half = std::max(penWidth, 0) / 2;
  std::vector<int> offsets;
  if (2 * half + 1 <= kMaxPenOffsets) {
    for (long k = -half; k <= half; ++k) offsets.push_back(int(k));
  } else {
    for (int i = 0; i < kMaxPenOffsets; ++i) offsets.push_back(int(-half + 2 * half * i / (kMaxPenOffsets - 1)));
  }
  return offsets;
}

struct Box {
  double left, top, right, bottom;
  // Every edge is inclusive.
  bool contains(QPointF p) const { return p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom; }
};

Box normalisedBox(const TIEVObject& o) {
  return {double(std::min(o.x1, o.x2)), double(std::min(o.y1, o.y2)), double(std::max(o.x1, o.x2)),
          double(std::max(o.y1, o.y2))};
}

double boxOutlineDistance(const Box& b, QPointF p) {
  const QPointF tl(b.left, b.top), tr(b.right, b.top), br(b.right, b.bottom), bl(b.left, b.bottom);
  return std::min({pointSegmentDistance(p, tl, tr), pointSegmentDistance(p, tr, br), pointSegmentDistance(p, br, bl),
                   pointSegmentDistance(p, bl, tl)});
}

double boxDistance(const TIEVObject& o, QPointF p, bool filled) {
  const Box b = normalisedBox(o);
  // Returns 0 for a point inside a filled box without walking the pen offsets.
  if (filled && b.contains(p)) return 0;
  double best = kFarAway;
  for (int k : penOffsets(o.PenWidth))
    best = std::min(best, boxOutlineDistance({b.left - k, b.top - k, b.right + k, b.bottom + k}, p));
  return best;
}

// The outline as a polygon of whole-pixel vertices, one per pixel of the smaller radius's
// circumference when filled (the inside then lies within half a pixel of a spoke), an eighth
// of that for an outline only.
double ellipseDistance(const TIEVObject& o, QPointF p, bool filled) {
  const Box b = normalisedBox(o);
  const double cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  const double rx0 = (b.right - b.left) / 2, ry0 = (b.bottom - b.top) / 2;
  const QPointF centre(std::trunc(cx), std::trunc(cy));
  double best = kFarAway;
  for (int k : penOffsets(o.PenWidth)) {
    const double rx = rx0 + k, ry = ry0 + k;
    // For radii of 10: 62.83 truncates to 62 vertices, or 7 for an outline only; the clamp keeps
    // at least 2.
    double n = std::trunc(std::min(rx, ry) * 2 * std::numbers::pi);
    if (!filled) n = std::trunc(n / 8);
    const int vertices = int(std::clamp(n, 2.0, double(kMaxEllipseVertices)));
    QPointF previous;
    // i runs up to vertices inclusive, so the last vertex repeats the first and closes the
    // outline.
    for (int i = 0; i <= vertices; ++i) {
      const double angle = 2 * std::numbers::pi * i / vertices;
      const QPointF v(std::trunc(cx + rx * std::cos(angle)), std::trunc(cy + ry * std::sin(angle)));
      if (filled)
        best = std::min(best, pointSegmentDistance(p, centre, v));
      else if (i > 0)
        best = std::min(best, pointSegmentDistance(p, previous, v));
      previous = v;
    }
  }
  return best;
}

double lineDistance(const TIEVObject& o, QPointF p) {
  const double d = pointSegmentDistance(p, QPointF(o.x1, o.y1), QPointF(o.x2, o.y2));
  // Uses integer halving: PenWidth 5 gives 2, and widths of 0 or 1 give 0. The result never goes
  // below 0.
  const double halfPen = o.PenWidth > 1 ? o.PenWidth / 2 : 0;
  return std::max(d - halfPen, 0.0);
}

double polylineDistance(const TIEVObject& o, QPointF p) {
  const auto& points = o.PolyPoints;
  // A polyline with no points is measured as its unfilled box.
  if (points.empty()) return boxDistance(o, p, false);
  double best = kFarAway;
  // An open polyline has one segment fewer than its points. A single point makes zero segments,
  // the loop still runs once with a == c, and the result is the distance to that point.
  const size_t segments = o.PolyClosed ? points.size() : points.size() - 1;
  for (size_t i = 0; i < std::max<size_t>(segments, 1); ++i) {
    const TPoint a = points[i], c = points[(i + 1) % points.size()];
    best = std::min(best, pointSegmentDistance(p, QPointF(a.x, a.y), QPointF(c.x, c.y)));
  }
  return best;
}

}  // namespace

double pointSegmentDistance(QPointF p, QPointF a, QPointF b) {
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double lengthSquared = dx * dx + dy * dy;
  // A zero-length segment skips the projection and falls through to the end-point distance.
  if (lengthSquared > 0) {
    // t is the position of the perpendicular foot along ab, where 0 is a and 1 is b.
    const double t = ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / lengthSquared;
    if (t >= 0 && t <= 1) return std::hypot(p.x() - (a.x() + t * dx), p.y() - (a.y() + t * dy));
  }
  // On a tie, a is taken.
  const QPointF nearer = std::hypot(p.x() - a.x(), p.y() - a.y()) <= std::hypot(p.x() - b.x(), p.y() - b.y()) ? a : b;
  const double ex = std::abs(p.x() - nearer.x()), ey = std::abs(p.y() - nearer.y());
  if (ex >= kFarAxis || ey >= kFarAxis) return kFarAway;
  return std::hypot(ex, ey);
}

double objectDistance(const TIEVObject& o, QPointF p, bool innerSelectable) {
  const bool filled = o.BrushStyle != bsClear;
  switch (o.Kind) {
    case iekLINE:
    case iekRULER:
    case iekLINELABEL: return lineDistance(o, p);
    case iekBOX: return boxDistance(o, p, filled || innerSelectable);
    case iekELLIPSE:
    // Arcs are measured with the same full-ellipse code.
    case iekARC: return ellipseDistance(o, p, filled);
    case iekPOLYLINE: return polylineDistance(o, p);
    // Any other kind counts as a filled box.
    default: return boxDistance(o, p, true);  // text, memos, pictures
  }
}

}  // namespace vm
