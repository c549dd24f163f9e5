/*
 * Runs the printing and preview functions of print_image.h against a RecordingPrinter, which keeps
 * the title, the order of "begin", "draw", "page" and "end" events, and each drawing with its
 * page, its target rectangle and the pixels it received. Layouts are checked in device pixels on
 * an 8 × 10 inch page at 100 dpi; previews are read back pixel by pixel. The tests cover fitting,
 * specified sizes with and without shrinking, posters split into pages, failures that must draw
 * nothing, the print log's line format, and previews of blank, too small or impossible layouts.
 */
#include "print/print_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <limits>

#include "print_fixture.h"
#include "recording_printer.h"
#include "support/rotating_transform.h"
#include "support/test_support.h"

namespace vm {
namespace {

using test::RecordingPrinter;

// The device of the layout examples: 100 dpi, a printable page of 8 x 10 inches.
RecordingPrinter letterDevice() { return RecordingPrinter(800, 1000, 100); }

// Builds the arguments of a poster the given number of pages across and down; everything else
// keeps its default.
TPrintPageArgs posterArgs(double across, double down) {
  TPrintPageArgs args;
  args.Size = iesMultiplePages;
  args.SpecWidth = across;
  args.SpecHeight = down;
  return args;
}

TEST(PrintImagePosEx, ShrinksWithTheFilterOnlyWhenPrintedSmaller) {
  struct Case {
    double width;
    TResampleFilter filter;
    int sourceWidth;  // of the image the device gets
  };
  // Each case is a width in inches, a filter, and the width of the image the device should
  // receive. At 100 dpi a 6 inch print is 600 pixels, wider than the 300 of the image, so it is
  // not shrunk. At 1.5 inches it is 150 pixels, so it is shrunk to 150, unless the filter is
  // rfNone. At 3 inches it is exactly 300 pixels, so it is left as is.
  const Case cases[] = {{6, rfFastLinear, 300}, {1.5, rfFastLinear, 150}, {1.5, rfNone, 300}, {3, rfFastLinear, 300}};
  const TIEBitmap image = test::quadrantImage();
  for (const Case& c : cases) {
    RecordingPrinter device = letterDevice();
    TPrintOptions options;
    options.FilterOnSubsampling = c.filter;
    // The image goes 1 inch from the left and 2 inches from the top, and the height keeps the 3:2
    // ratio of 300 × 200.
    ASSERT_TRUE(PrintImagePosEx(image, device, 100, 100, 1, 2, c.width, c.width * 2 / 3, 1, options));
    ASSERT_FALSE(device.drawings.empty());
    EXPECT_EQ(device.drawings[0].dest.Left, 100);
    EXPECT_EQ(device.drawings[0].dest.Top, 200);
    // The target rectangle's width is always the requested width in device pixels, whether or not
    // the pixels were shrunk.
    EXPECT_EQ(device.drawings[0].dest.Width(), int(100 * c.width));
    EXPECT_EQ(device.drawings[0].pixels.Width(), c.sourceWidth) << "width " << c.width << " filter " << c.filter;
  }
}

TEST(PrintImage, PosterPrintsEachTileOnItsOwnPage) {
  TIEBitmap image = test::quadrantImage();
  TImageIO io(&image);
  RecordingPrinter device = letterDevice();
  ASSERT_TRUE(PrintImage(io, device, "poster", posterArgs(2, 2)));
  EXPECT_EQ(device.title, "poster");
  // Only two tiles are drawn, one per page, with a single page break between them.
  EXPECT_EQ(device.events, (std::vector<std::string>{"begin", "draw", "page", "draw", "end"}));
  ASSERT_EQ(device.drawings.size(), 2u);
  // Each half enlarged to the 6 x 8 inch area: the left half first, the right half second.
  for (const auto& d : device.drawings) {
    EXPECT_EQ(d.dest.Left, 100);
    EXPECT_EQ(d.dest.Top, 100);
    EXPECT_EQ(d.dest.Width(), 600);
    EXPECT_EQ(d.dest.Height(), 800);
    // Each half is 150 × 200 pixels, the same 3:4 ratio as the 600 × 800 pixel area inside 1 inch
    // margins, so it fills the area exactly.
    EXPECT_EQ(d.pixels.Width(), 150);
  }
  EXPECT_EQ(device.drawings[0].page, 0);
  // The first tile's bottom-left pixel is the image's bottom-left colour, so tiles keep their
  // orientation and start from the left.
  EXPECT_EQ(device.drawings[0].pixels.GetPixels_ie24RGB(0, 199), test::kBottomLeft);
  EXPECT_EQ(device.drawings[1].page, 1);
  // The second tile's top-right pixel is the image's top-right colour.
  EXPECT_EQ(device.drawings[1].pixels.GetPixels_ie24RGB(149, 0), test::kTopRight);
}

// A job that cannot be laid out or whose document does not start is a failure, with nothing
// drawn.
TEST(PrintImage, FailsWithoutPrinting) {
  TIEBitmap image = test::quadrantImage();
  TImageIO io(&image);
  struct Case {
    const char* name;
    bool refuseStart;
    TPrintPageArgs args;
  };
  TPrintPageArgs wideMargins;
  // Margins of 4 inches on each side use up the whole 8 inch width.
  wideMargins.MarginLeft = 4;
  wideMargins.MarginRight = 4;
  const Case cases[] = {
      {"no printer", true, TPrintPageArgs{}},
      {"margins cover the page", false, wideMargins},
      {"poster of no pages", false, posterArgs(0, 2)},
  };
  for (const Case& c : cases) {
    RecordingPrinter device = letterDevice();
    device.refuseStart = c.refuseStart;
    EXPECT_FALSE(PrintImage(io, device, "job", c.args)) << c.name;
    EXPECT_TRUE(device.drawings.empty()) << c.name;
    // No "begin" event is allowed, so a failed layout never opens a document.
    EXPECT_EQ(std::count(device.events.begin(), device.events.end(), "begin"), 0) << c.name;
  }
  // An image I/O with no image fails in both functions.
  TImageIO empty;
  RecordingPrinter device = letterDevice();
  EXPECT_FALSE(PrintImage(empty, device, "job", TPrintPageArgs{}));
  EXPECT_FALSE(PrintImagePos(empty, device, "job", 1, 1, 2, 2, 1));
}

TEST(PrintImagePos, PlacesTheImageInInchesAtTheDeviceResolution) {
  TIEBitmap image = test::quadrantImage();
  TImageIO io(&image);
  RecordingPrinter device = letterDevice();
  // Half an inch and 1.25 inches at 100 dpi place the image at (50, 125).
  ASSERT_TRUE(PrintImagePos(io, device, "job", 0.5, 1.25, 6, 4, 1));
  EXPECT_EQ(device.events, (std::vector<std::string>{"begin", "draw", "end"}));
  EXPECT_EQ(device.drawings[0].dest.Left, 50);
  EXPECT_EQ(device.drawings[0].dest.Top, 125);
  device.refuseStart = true;
  // When the device refuses to start, PrintImagePos fails as well.
  EXPECT_FALSE(PrintImagePos(io, device, "job", 0.5, 1.25, 6, 4, 1));
}

TEST(PrintImage, LogsEachStepWithDateAndTime) {
  test::ScratchDir dir;
  TIEBitmap image = test::quadrantImage();
  TImageIO io(&image);
  // Setting PrintLogFile turns on logging for both jobs below, the one that succeeds and the one
  // that fails.
  io.PrintLogFile = dir / "print.log";
  RecordingPrinter device = letterDevice();
  ASSERT_TRUE(PrintImage(io, device, "job", TPrintPageArgs{}));
  device.refuseStart = true;
  ASSERT_FALSE(PrintImage(io, device, "job", TPrintPageArgs{}));
  std::ifstream in(io.PrintLogFile);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_GE(lines.size(), 3u);
  for (const auto& l : lines) {
    int year, month, day, hour, minute, second, end = 0;
    // Each line must begin with "YYYY-MM-DD hh:mm:ss : ". %n records where that prefix ends, and
    // the check that follows requires some message text after it.
    ASSERT_EQ(std::sscanf(l.c_str(), "%4d-%2d-%2d %2d:%2d:%2d : %n", &year, &month, &day, &hour, &minute, &second, &end), 6)
        << l;
    EXPECT_GT(end, 0) << l;
    EXPECT_LT(size_t(end), l.size()) << l;
  }
  // The last line is the refused job's message.
  EXPECT_NE(lines.back().find("could not be started"), std::string::npos);
}

// The preview of the fit example: the 8 x 10 inch page in a 405 x 505 space is drawn at 50 dpi
// (zoom 50 %), 400 x 500 pixels, with the image at (50, 150) and 300 x 200 pixels. Shown
// converted for the display, the image's pixels change and the page and its margins do not.
TEST(PreviewPrintImageEx, DrawsThePageScaledDown) {
  const TIEBitmap image = test::quadrantImage();
  const RecordingPrinter device = letterDevice();
  const test::RotatingTransform rotation;
  // The same preview is drawn once without a display transform and once with the test's rotating
  // one.
  for (const DisplayTransform* display : std::initializer_list<const DisplayTransform*>{nullptr, &rotation}) {
    SCOPED_TRACE(display ? "converted" : "as it is");
    TPrintOptions options;
    options.Display = display;
    TIEBitmap preview;
    // At 50 dpi the 8 × 10 inch page is 400 × 500 pixels and fits the 405 × 505 space; 51 dpi
    // would need 408 pixels of width.
    ASSERT_TRUE(PreviewPrintImageEx(image, preview, 405, 505, device, TPrintPageArgs{}, 0, options));
    ASSERT_EQ(preview.Width(), 400);
    ASSERT_EQ(preview.Height(), 500);
    // The expected image colours pass through the test transform when one is set; page and margin
    // pixels are compared without it.
    const auto shown = [&](TRGB c) {
      const uint32_t p = display ? test::rotateChannels(0xFF000000u | c.r << 16 | c.g << 8 | c.b) : 0;
      return display ? TRGB{uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)} : c;
    };
    const TRGB white{255, 255, 255}, silver{192, 192, 192};
    struct Probe {
      int x, y;
      TRGB colour;
      bool image;
    };
    // The four image corners are probed one pixel inside the image, and white pixels one pixel
    // outside its edges. The margin lines sit at 50 and 350 across and at 50 and 450 down; they
    // are silver at some pixels and white at the next, as (100, 50) and (101, 50) show.
    const Probe probes[] = {
        {51, 151, test::kTopLeft, true},      {348, 151, test::kTopRight, true}, {51, 348, test::kBottomLeft, true},
        {348, 348, test::kBottomRight, true}, {200, 149, white, false},          {200, 350, white, false},
        {49, 200, white, false},              {351, 200, white, false},          {10, 10, white, false},
        {100, 50, silver, false},             {101, 50, white, false},           {350, 450, silver, false},
    };
    for (const Probe& p : probes)
      EXPECT_EQ(preview.GetPixels_ie24RGB(p.x, p.y), p.image ? shown(p.colour) : p.colour) << p.x << "," << p.y;
  }
}

TEST(PreviewPrintImageEx, PosterPagesBeyondThePrintedOnesAreBlank) {
  const TIEBitmap image = test::quadrantImage();
  const RecordingPrinter device = letterDevice();
  TIEBitmap preview;
  ASSERT_TRUE(PreviewPrintImageEx(image, preview, 405, 505, device, posterArgs(2, 2), 1, TPrintOptions{}));
  // Page 1 is the right half, enlarged over the whole area.
  EXPECT_EQ(preview.GetPixels_ie24RGB(60, 60), test::kTopRight);
  EXPECT_EQ(preview.GetPixels_ie24RGB(340, 440), test::kBottomRight);
  // Page 3 is past the two printed tiles, so its centre is white.
  ASSERT_TRUE(PreviewPrintImageEx(image, preview, 405, 505, device, posterArgs(2, 2), 3, TPrintOptions{}));
  EXPECT_EQ(preview.GetPixels_ie24RGB(200, 250), (TRGB{255, 255, 255}));
}

TEST(PreviewPrintImageEx, TooSmallASpaceLeavesThePreviewEmpty) {
  const TIEBitmap image = test::quadrantImage();
  const RecordingPrinter device = letterDevice();
  TIEBitmap preview(10, 10, ie24RGB);
  // A width of 5 pixels cannot hold the page. The call fails and clears the preview, even though
  // it held a 10 × 10 image before.
  EXPECT_FALSE(PreviewPrintImageEx(image, preview, 5, 505, device, TPrintPageArgs{}, 0, TPrintOptions{}));
  EXPECT_TRUE(preview.IsEmpty());
}

// Margins typed far off the page or not numbers: no layout, a white page with what can be seen
// of the margins.
TEST(PreviewPrintImageEx, MarginsFarOffThePageStayHarmless) {
  const TIEBitmap image = test::quadrantImage();
  const RecordingPrinter device = letterDevice();
  // Each value is tried as a negative left margin paired with a positive right margin.
  for (double margin : {1e12, std::numeric_limits<double>::quiet_NaN()}) {
    TPrintPageArgs args;
    args.MarginLeft = -margin;
    args.MarginRight = margin;
    TIEBitmap preview;
    EXPECT_FALSE(PreviewPrintImageEx(image, preview, 405, 505, device, args, 0, TPrintOptions{}));
    // Even when the layout fails, the preview is the 400 × 500 page, white at its centre.
    EXPECT_EQ(preview.Width(), 400);
    EXPECT_EQ(preview.GetPixels_ie24RGB(200, 250), (TRGB{255, 255, 255}));
  }
}

}  // namespace
}  // namespace vm
