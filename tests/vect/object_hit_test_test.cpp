// Distances from a point to objects: what a click selects.
#include <gtest/gtest.h>

#include <climits>

#include "vect/object_hit_test.h"

namespace vm {
namespace {

// Builds an object of the given kind over r with the given pen width, unfilled unless brush says
// otherwise.
TIEVObject shape(TIEVObjectKind kind, TRect r, int penWidth, TBrushStyle brush = bsClear) {
  TIEVObject o;
  o.Kind = kind;
  o.x1 = r.Left, o.y1 = r.Top, o.x2 = r.Right, o.y2 = r.Bottom;
  o.PenWidth = penWidth;
  o.BrushStyle = brush;
  return o;
}

TEST(ObjectHitTest, PointToSegmentUsesTheFootOrTheNearerEndAndGivesUpFarAway) {
  // (5, 3) has its foot at (5, 0) inside the segment, giving 3. (13, 4) lies past the end (10, 0),
  // giving sqrt(3² + 4²) = 5. A segment of no length gives the distance to its single point.
  EXPECT_DOUBLE_EQ(pointSegmentDistance({5, 3}, {0, 0}, {10, 0}), 3);
  EXPECT_DOUBLE_EQ(pointSegmentDistance({13, 4}, {0, 0}, {10, 0}), 5);
  EXPECT_DOUBLE_EQ(pointSegmentDistance({2, 2}, {2, 2}, {2, 2}), 0);
  // Beyond 45000 the exact distance is not returned: 45001 gives kFarAway, while 45000 itself
  // still gives its value.
  EXPECT_DOUBLE_EQ(pointSegmentDistance({0, 45001}, {0, 0}, {0, -5}), kFarAway);
  EXPECT_DOUBLE_EQ(pointSegmentDistance({0, 45000}, {0, 0}, {0, -5}), 45000);
}

TEST(ObjectHitTest, DistanceByKind) {
  struct Case {
    const char* what;
    TIEVObject object;
    QPointF point;
    double distance;
  };
  // Half the pen comes off the distance and the result stops at 0: pen 6 at distance 4 gives 1,
  // and pen 20 gives 0. Outlined shapes measure to the nearest edge, so (50, 40) in the box is 40
  // from its top; filled shapes and memos give 0 inside. The ellipse centre gives 49, not 50.
  const Case cases[] = {
      {"thin line", shape(iekLINE, {0, 0, 100, 0}, 1), {50, 4}, 4},
      {"a wide pen's half is taken off", shape(iekLINE, {0, 0, 100, 0}, 6), {50, 4}, 1},
      {"never below 0", shape(iekLINE, {0, 0, 100, 0}, 20), {50, 4}, 0},
      {"right-to-left line", shape(iekLINE, {100, 0, 0, 0}, 1), {-3, 4}, 5},
      {"outlined box, inside", shape(iekBOX, {0, 0, 100, 100}, 1), {50, 40}, 40},
      {"outlined box, outside", shape(iekBOX, {0, 0, 100, 100}, 1), {110, 50}, 10},
      {"the pen's offsets reach in", shape(iekBOX, {0, 0, 100, 100}, 9), {110, 50}, 6},
      {"filled box, inside", shape(iekBOX, {0, 0, 100, 100}, 1, bsSolid), {50, 40}, 0},
      {"memo, inside", shape(iekMEMO, {0, 0, 100, 100}, 1), {50, 40}, 0},
      {"ellipse outline, centre", shape(iekELLIPSE, {0, 0, 100, 100}, 1), {50, 50}, 49},  // whole-pixel vertices
      {"ellipse outline, on it", shape(iekELLIPSE, {0, 0, 100, 100}, 1), {100, 50}, 0},
      {"ellipse outline, outside", shape(iekELLIPSE, {0, 0, 100, 100}, 1), {110, 50}, 10},
      {"filled ellipse, centre", shape(iekELLIPSE, {0, 0, 100, 100}, 1, bsSolid), {50, 50}, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(objectDistance(c.object, c.point, false), c.distance, 0.75) << c.what;

  // With the last argument true, the inside of an outlined box counts as a hit at 0.
  EXPECT_EQ(objectDistance(shape(iekBOX, {0, 0, 100, 100}, 1), {50, 40}, true), 0) << "inner selectable";
  // The filled ellipse's inside is near a spoke, not at 0 exactly: within half a pixel.
  EXPECT_LT(objectDistance(shape(iekELLIPSE, {0, 0, 100, 100}, 1, bsSolid), {71, 33}, false), 0.75);
}

// Values a damaged file may hold: the work per object stays bounded and the answers sane.
TEST(ObjectHitTest, HugePensAndEllipsesAreMeasuredWithBoundedWork) {
  // An INT_MAX pen must not wrap around: the distance from the centre stays within the 50 to the
  // nearest edge.
  const TIEVObject wideBox = shape(iekBOX, {0, 0, 100, 100}, INT_MAX);
  EXPECT_LE(objectDistance(wideBox, {50, 50}, false), 50);
  const TIEVObject hugeEllipse = shape(iekELLIPSE, {-1000000000, -1000000000, 1000000000, 1000000000}, INT_MAX, bsSolid);
  EXPECT_GE(objectDistance(hugeEllipse, {0, 0}, false), 0);
  // A negative pen takes nothing off, leaving the plain 10 from the right edge.
  const TIEVObject negativePen = shape(iekBOX, {0, 0, 100, 100}, -7);
  EXPECT_NEAR(objectDistance(negativePen, {110, 50}, false), 10, 0.01);
}

}  // namespace
}  // namespace vm
