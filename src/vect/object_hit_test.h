// How far a point is from an object, in bitmap pixels: what a click selects. Filled shapes and
// text boxes count as 0 inside; outlines are measured to every offset of their pen's width.
//
// The work per object is bounded whatever its values (a file may hold any): a pen is measured
// at no more than kMaxPenOffsets offsets and an ellipse outline has no more than
// kMaxEllipseVertices vertices. Ordinary objects stay below both and are measured exactly.
#pragma once

#include <QPointF>

#include "vect/vobject.h"

namespace vm {

inline constexpr int kMaxPenOffsets = 33;
inline constexpr int kMaxEllipseVertices = 4096;
// A segment end farther than this on either axis is taken as out of reach.
inline constexpr double kFarAway = 1000000;

// The distance from p to the segment ab: to the perpendicular foot when it falls on the
// segment, else to the nearer end (kFarAway when that end is 45,001 pixels away or more on
// either axis).
double pointSegmentDistance(QPointF p, QPointF a, QPointF b);

// innerSelectable makes an unfilled box count as 0 inside too.
double objectDistance(const TIEVObject& o, QPointF p, bool innerSelectable);

}  // namespace vm
