/*
 * Tests LayoutPrintImage, which turns a request of bitmap size, device and image resolution, page
 * size, margins and a size mode into tiles that place source rectangles on pages in inches. It
 * also tests DeviceRect, which turns a tile's inch placement into device pixels. Every test starts
 * from pageRequest and changes a few fields. A parameterised suite checks that each single-page
 * mode gives one tile covering the whole bitmap. Poster tests check the page grid, the row-by-row
 * tile order, the offsets and the preview page choice. A second suite lists requests that must
 * give no layout.
 */
#include "print/print_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vm {
namespace {

// A 300 x 200 image on a 100 dpi device with a printable page of 8 x 10 inches and margins of
// one inch: the printable area is 6 x 8 inches.
TPrintLayoutRequest pageRequest() {
  TPrintLayoutRequest r;
  r.BitmapWidth = 300;
  r.BitmapHeight = 200;
  r.DpiX = r.DpiY = 100;
  r.PageWidth = 8;
  r.PageHeight = 10;
  // At 300 dpi the 300 x 200 bitmap measures 1 x 2/3 inch, the size the iesNormal cases expect.
  r.ImageDpiX = r.ImageDpiY = 300;
  r.MarginLeft = r.MarginTop = r.MarginRight = r.MarginBottom = 1;
  return r;
}

// One single-page placement: the size mode, position and specified size written onto the base
// request, then the expected tile origin and size in page inches, margins included.
struct PlaceCase {
  const char* name;
  TIESize size;
  TIEHorizontalPos h;
  TIEVerticalPos v;
  double specWidth, specHeight;
  bool maintainAR;
  double x, y, width, height;
};

// Lets gtest name a failing case by its name field instead of dumping the struct's bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class SinglePage : public testing::TestWithParam<PlaceCase> {};

TEST_P(SinglePage, PlacesTheWholeImage) {
  const PlaceCase& c = GetParam();
  TPrintLayoutRequest r = pageRequest();
  r.Size = c.size;
  r.HorizontalPos = c.h;
  r.VerticalPos = c.v;
  r.SpecWidth = c.specWidth;
  r.SpecHeight = c.specHeight;
  r.MaintainAR = c.maintainAR;
  const auto layout = LayoutPrintImage(r);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->PageCount(), 1);
  ASSERT_EQ(layout->Tiles.size(), 1u);
  const TPrintTile& t = layout->Tiles[0];
  // Every single-page mode draws the whole bitmap, fill included, whose tile runs past the
  // printable area instead of cutting the source.
  EXPECT_EQ(t.Source.Left, 0);
  EXPECT_EQ(t.Source.Top, 0);
  EXPECT_EQ(t.Source.Right, 300);
  EXPECT_EQ(t.Source.Bottom, 200);
  EXPECT_NEAR(t.X, c.x, 1e-3);
  EXPECT_NEAR(t.Y, c.y, 1e-3);
  EXPECT_NEAR(t.Width, c.width, 1e-3);
  EXPECT_NEAR(t.Height, c.height, 1e-3);
}

// 6 cm in inches, about 2.3622; with the ratio kept, the 3:2 image becomes 2.3622 x 1.5748.
const double k6cm = 6 / 2.54;

// Worked placements in the 6 x 8 area at (1, 1). Fit scales by min(6/3, 8/2) to 6 x 4 and centres
// down to y = 1 + (8 - 4) / 2 = 3. Fill scales by the larger ratio to 12 x 8, so centring gives x
// = 1 + (6 - 12) / 2 = -2 and right alignment gives 1 + 6 - 12 = -5. Stretch ignores the position.
// Normal is 1 x 2/3 inch, centred at x = 1 + (6 - 1) / 2 = 3.5 or right-aligned at 1 + 6 - 1 = 6.
INSTANTIATE_TEST_SUITE_P(
    Modes, SinglePage,
    testing::Values(
        PlaceCase{"FitEnlargesIntoTheArea", iesFitToPage, iehpCenter, ievpCenter, 0, 0, true, 1, 3, 6, 4},
        PlaceCase{"NormalAtTheImageResolution", iesNormal, iehpCenter, ievpCenter, 0, 0, true, 3.5, 1 + (8 - 2.0 / 3) / 2,
                  1, 2.0 / 3},
        PlaceCase{"StretchCoversTheArea", iesFitToPageStretch, iehpRight, ievpBottom, 0, 0, true, 1, 1, 6, 8},
        PlaceCase{"FillCutsOffTheSidesWithNegativeOffsets", iesFillPage, iehpCenter, ievpCenter, 0, 0, true, -2, 1, 12, 8},
        PlaceCase{"FillOnTheRightStartsFurtherLeft", iesFillPage, iehpRight, ievpTop, 0, 0, true, -5, 1, 12, 8},
        PlaceCase{"SpecifiedSizeKeepsTheRatio", iesSpecifiedSize, iehpLeft, ievpTop, k6cm, k6cm, true, 1, 1, 2.3622,
                  1.5748},
        PlaceCase{"SpecifiedSizeAsGiven", iesSpecifiedSize, iehpLeft, ievpTop, k6cm, k6cm, false, 1, 1, 2.3622, 2.3622},
        PlaceCase{"TopLeft", iesNormal, iehpLeft, ievpTop, 0, 0, true, 1, 1, 1, 2.0 / 3},
        PlaceCase{"TopRight", iesNormal, iehpRight, ievpTop, 0, 0, true, 6, 1, 1, 2.0 / 3},
        PlaceCase{"CenterLeft", iesNormal, iehpLeft, ievpCenter, 0, 0, true, 1, 1 + (8 - 2.0 / 3) / 2, 1, 2.0 / 3},
        PlaceCase{"BottomCenter", iesNormal, iehpCenter, ievpBottom, 0, 0, true, 3.5, 9 - 2.0 / 3, 1, 2.0 / 3},
        PlaceCase{"BottomRight", iesNormal, iehpRight, ievpBottom, 0, 0, true, 6, 9 - 2.0 / 3, 1, 2.0 / 3}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// The base request sets no size mode and still lays out like the fit case: (1, 3) and 6 x 4 inches
// at 100 dpi become 100, 300 and 600 x 400.
TEST(PrintLayout, FitPlacesTheDeviceRectangle) {
  const auto layout = LayoutPrintImage(pageRequest());
  ASSERT_TRUE(layout);
  const TPrintTile& t = layout->Tiles[0];
  const auto rect = DeviceRect(100, 100, t.X, t.Y, t.Width, t.Height);
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->x, 100);
  EXPECT_EQ(rect->y, 300);
  EXPECT_EQ(rect->width, 600);
  EXPECT_EQ(rect->height, 400);
}

// An image resolution of 1 is not used and the device's 100 dpi is taken instead, so 300 x 200
// pixels print as 3 x 2 inches.
TEST(PrintLayout, ImageResolutionOfOneOrLessTakesTheDevices) {
  TPrintLayoutRequest r = pageRequest();
  r.Size = iesNormal;
  r.ImageDpiX = r.ImageDpiY = 1;
  const auto layout = LayoutPrintImage(r);
  ASSERT_TRUE(layout);
  EXPECT_DOUBLE_EQ(layout->Width, 3);
  EXPECT_DOUBLE_EQ(layout->Height, 2);
}

TEST(PrintLayout, PosterTwoByTwoPrintsTwoPagesOfHalves) {
  TPrintLayoutRequest r = pageRequest();
  r.Size = iesMultiplePages;
  r.SpecWidth = r.SpecHeight = 2;
  const auto layout = LayoutPrintImage(r);
  ASSERT_TRUE(layout);
  // s = min (8 x 2 / 2, 6 x 2 / 3) = 4: the image is 12 x 8 inches, two pages across, one down.
  EXPECT_DOUBLE_EQ(layout->Width, 12);
  EXPECT_DOUBLE_EQ(layout->Height, 8);
  EXPECT_EQ(layout->Columns, 2);
  EXPECT_EQ(layout->Rows, 1);
  ASSERT_EQ(layout->Tiles.size(), 2u);
  for (int page = 0; page < 2; ++page) {
    const TPrintTile& t = layout->Tiles[size_t(page)];
    EXPECT_EQ(t.Page, page);
    // Each page shows half the bitmap, 150 of its 300 columns at full height, over the whole 6 x 8
    // area; the 12 x 8 image fills both pages exactly, so there is no offset.
    EXPECT_EQ(t.Source.Left, 150 * page);
    EXPECT_EQ(t.Source.Width(), 150);
    EXPECT_EQ(t.Source.Top, 0);
    EXPECT_EQ(t.Source.Height(), 200);
    EXPECT_DOUBLE_EQ(t.X, 1);
    EXPECT_DOUBLE_EQ(t.Y, 1);
    EXPECT_DOUBLE_EQ(t.Width, 6);
    EXPECT_DOUBLE_EQ(t.Height, 8);
  }
}

TEST(PrintLayout, PosterOffsetsApplyToTheFirstRowAndColumnOnly) {
  // Three pages across of a 6 x 8 area for a 300 x 300 image: 18 x 18 inches would be too
  // high for one page down, so s = 8 x 1 / 3 and the image is 8 x 8 inches on two columns.
  TPrintLayoutRequest r = pageRequest();
  r.BitmapHeight = 300;
  r.Size = iesMultiplePages;
  r.SpecWidth = 3;
  r.SpecHeight = 1;
  const auto layout = LayoutPrintImage(r);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->Columns, 2);
  EXPECT_EQ(layout->Rows, 1);
  ASSERT_EQ(layout->Tiles.size(), 2u);
  const TPrintTile& first = layout->Tiles[0];
  const TPrintTile& second = layout->Tiles[1];
  // Centred across 12 inches: 2 inches of offset on the first page only.
  EXPECT_DOUBLE_EQ(first.X, 3);
  EXPECT_DOUBLE_EQ(first.Width, 4);
  EXPECT_DOUBLE_EQ(second.X, 1);
  EXPECT_DOUBLE_EQ(second.Width, 4);
  // Together the two source slices cover all 300 columns with no gap or overlap.
  EXPECT_EQ(first.Source.Width() + second.Source.Width(), 300);
  EXPECT_EQ(second.Source.Left, first.Source.Right);
}

// A square image on a poster of 2 x 2 pages fills all four: 12 x 12 inches, centred down the
// 16 inches of two pages, so the first row starts 2 inches lower and is 2 inches shorter.
TEST(PrintLayout, PosterTilesGoRowByRow) {
  TPrintLayoutRequest r = pageRequest();
  r.BitmapHeight = 300;
  r.Size = iesMultiplePages;
  r.SpecWidth = r.SpecHeight = 2;
  const auto layout = LayoutPrintImage(r);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->Columns, 2);
  EXPECT_EQ(layout->Rows, 2);
  ASSERT_EQ(layout->Tiles.size(), 4u);
  struct Expected {
    int left, top;
    double y, height;
  };
  // Pages 0 and 1 form the top row at y = 1 + 2 = 3 and pages 2 and 3 the bottom row at y = 1.
  // Each row is 6 inches of the 12, and each takes 150 of the 300 source rows.
  const Expected expected[] = {{0, 0, 3, 6}, {150, 0, 3, 6}, {0, 150, 1, 6}, {150, 150, 1, 6}};
  for (int page = 0; page < 4; ++page) {
    const TPrintTile& t = layout->Tiles[size_t(page)];
    const Expected& e = expected[page];
    EXPECT_EQ(t.Page, page);
    EXPECT_EQ(t.Source.Left, e.left) << page;
    EXPECT_EQ(t.Source.Top, e.top) << page;
    EXPECT_EQ(t.Source.Width(), 150) << page;
    EXPECT_EQ(t.Source.Height(), 150) << page;
    EXPECT_DOUBLE_EQ(t.X, 1) << page;
    EXPECT_DOUBLE_EQ(t.Y, e.y) << page;
    EXPECT_DOUBLE_EQ(t.Width, 6) << page;
    EXPECT_DOUBLE_EQ(t.Height, e.height) << page;
  }
}

TEST(PrintLayout, PreviewPageSelectsOnePosterTile) {
  TPrintLayoutRequest r = pageRequest();
  r.Size = iesMultiplePages;
  r.SpecWidth = r.SpecHeight = 2;
  // PreviewPage counts from 0 and keeps only that page's tile, here the right half.
  r.PreviewPage = 1;
  auto layout = LayoutPrintImage(r);
  ASSERT_TRUE(layout);
  ASSERT_EQ(layout->Tiles.size(), 1u);
  EXPECT_EQ(layout->Tiles[0].Source.Left, 150);
  // The dialog offers pages across x down; those past the printed ones are blank.
  r.PreviewPage = 3;
  layout = LayoutPrintImage(r);
  ASSERT_TRUE(layout);
  EXPECT_TRUE(layout->Tiles.empty());
}

// A named change to the base request that must make LayoutPrintImage refuse it.
struct RefusedCase {
  const char* name;
  void (*change)(TPrintLayoutRequest&);
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class Refused : public testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, GivesNoLayout) {
  TPrintLayoutRequest r = pageRequest();
  GetParam().change(r);
  EXPECT_FALSE(LayoutPrintImage(r));
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// MarginRight 7 with MarginLeft 1 leaves exactly no width on the 8 inch page, so a zero-sized area
// is refused like a negative one. Half a page down is less than one whole page, and a NaN width is
// refused like zero.
INSTANTIATE_TEST_SUITE_P(
    Requests, Refused,
    testing::Values(
        RefusedCase{"MarginsFillTheWidth", [](TPrintLayoutRequest& r) { r.MarginRight = 7; }},
        RefusedCase{"MarginsBeyondTheHeight", [](TPrintLayoutRequest& r) { r.MarginTop = 12; }},
        RefusedCase{"MarginsBeyondTheHeightForStretch",
                    [](TPrintLayoutRequest& r) {
                      r.MarginBottom = 9;
                      r.Size = iesFitToPageStretch;
                    }},
        RefusedCase{"PosterNoPagesAcross",
                    [](TPrintLayoutRequest& r) {
                      r.Size = iesMultiplePages;
                      r.SpecWidth = 0;
                      r.SpecHeight = 2;
                    }},
        RefusedCase{"PosterNoPagesDown",
                    [](TPrintLayoutRequest& r) {
                      r.Size = iesMultiplePages;
                      r.SpecWidth = 2;
                      r.SpecHeight = 0.5;
                    }},
        RefusedCase{"PosterOfMillionsOfPages",
                    [](TPrintLayoutRequest& r) {
                      r.Size = iesMultiplePages;
                      r.SpecWidth = r.SpecHeight = 1e6;
                    }},
        RefusedCase{"SpecifiedSizeZero",
                    [](TPrintLayoutRequest& r) {
                      r.Size = iesSpecifiedSize;
                      r.SpecWidth = 0;
                      r.SpecHeight = 3;
                    }},
        RefusedCase{"SpecifiedSizeNotANumber",
                    [](TPrintLayoutRequest& r) {
                      r.Size = iesSpecifiedSize;
                      r.SpecWidth = kNaN;
                      r.SpecHeight = 3;
                    }},
        RefusedCase{"NoResolution", [](TPrintLayoutRequest& r) { r.DpiX = 0; }},
        RefusedCase{"NoPage", [](TPrintLayoutRequest& r) { r.PageHeight = 0; }},
        RefusedCase{"EmptyBitmap", [](TPrintLayoutRequest& r) { r.BitmapWidth = 0; }}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// 1e8 inches at 600 dpi is 6e10 device pixels, past the int range, so no rectangle is given.
// Negative places stay allowed, as fill layouts need: -2 inches at 100 dpi is -200.
TEST(PrintLayout, DeviceRectRefusesPlacesBeyondInt) {
  EXPECT_FALSE(DeviceRect(600, 600, 1e8, 0, 1, 1));
  const auto negative = DeviceRect(100, 100, -2, 1, 12, 8);
  ASSERT_TRUE(negative);
  EXPECT_EQ(negative->x, -200);
}

}  // namespace
}  // namespace vm
