// Where the selection outline is drawn, in client coordinates. While the user draws, resizes or
// moves a selection its rectangle is drawn as a running dash (4 pixels of each colour, the
// pattern shifted by the animation phase); a finished selection shows the outline of its mask
// in diagonal dashes chosen by bit 2 of (x + y + counter). Both march as the counters advance.
#pragma once

#include <vector>

#include "view/selection.h"
#include "view/view_geometry.h"

namespace vm {

// Client pixels of the mask that are set and border an unset pixel or the image's edge.
std::vector<TPoint> maskOutline(const SelectionMask& mask, const ViewGeometry& geometry);

// The dash colour of an outline pixel: 0 the first colour, 1 the second.
inline int maskDashColor(int x, int y, int counter) { return ((x + y + counter) >> 2) & 1; }

// The perimeter of the client rectangle (x1, y1) .. (x2, y2), inclusive, walked clockwise from
// the top-left corner with the dash counter starting at `phase`; points outside the client
// (0 .. width - 1, 0 .. height - 1) are skipped but still counted.
void dashedRectangle(int x1, int y1, int x2, int y2, int phase, int width, int height, std::vector<TPoint>& first,
                     std::vector<TPoint>& second);

}  // namespace vm
