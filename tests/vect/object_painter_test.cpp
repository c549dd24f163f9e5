// The pure rules of object drawing: pen widths across scales and the arrow-head corners.
#include <gtest/gtest.h>

#include "vect/object_painter.h"

namespace vm {
namespace {

TEST(ObjectPainter, PenWidthFollowsTheScaleRoundedUpAndNeverBelowOnePixel) {
  struct Case {
    int penWidth;
    double zoom;
    bool zoomWidth;
    int expected;
  } cases[] = {
      {3, 2.0, true, 6},   // 200 % on the view
      {3, 1.0, true, 3},   // merged at scale 1
      {3, 2.0, false, 3},  // widths kept as they are
      {1, 0.1, true, 1},   // 10 %: still one pixel
      {1, 1.5, true, 2},   // 150 %: rounded up
      {2, 0.3, true, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(objectPenWidth(c.penWidth, c.zoom, c.zoom, c.zoomWidth), c.expected)
        << c.penWidth << " at " << c.zoom << (c.zoomWidth ? " zoomed" : " fixed");
  EXPECT_EQ(objectPenWidth(4, 3.0, 0.5, true), 2) << "the smaller scale counts";
}

TEST(ObjectPainter, ArrowHeadCornersTruncateTowardsZero) {
  struct Case {
    QPoint p, q;
    TIEVArrowShape shape;
    std::array<QPoint, 3> corners;
  } cases[] = {
      {{110, 10}, {10, 10}, iesOutArrow, {QPoint(90, 15), QPoint(90, 5), QPoint(110, 10)}},
      {{110, 60}, {10, 10}, iesOutArrow, {QPoint(91, 56), QPoint(95, 48), QPoint(110, 60)}},
      {{110, 110}, {10, 10}, iesOutArrow, {QPoint(93, 99), QPoint(99, 93), QPoint(110, 110)}},
      // The base on the end point, the tip 20 pixels back along the line.
      {{110, 10}, {10, 10}, iesInArrow, {QPoint(110, 15), QPoint(110, 5), QPoint(90, 10)}},
      // A line of no length comes from straight above: the base lies above the point.
      {{50, 50}, {50, 50}, iesOutArrow, {QPoint(45, 30), QPoint(55, 30), QPoint(50, 50)}},
  };
  for (const Case& c : cases) {
    const ArrowHead head = arrowHead(c.p, c.q, 10, 20, c.shape);
    ASSERT_TRUE(head.present);
    EXPECT_EQ(head.corners, c.corners) << "to " << c.p.x() << "," << c.p.y() << " shape " << int(c.shape);
  }
  EXPECT_FALSE(arrowHead({110, 10}, {10, 10}, 10, 20, iesNone).present);
}

}  // namespace
}  // namespace vm
