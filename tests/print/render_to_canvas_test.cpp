#include "print/render_to_canvas.h"

#include <gtest/gtest.h>

#include <limits>

#include "print_fixture.h"
#include "recording_printer.h"

namespace vm {
namespace {

using test::RecordingPrinter;

TEST(GammaTable, MapsChannels) {
  struct Case {
    double gamma;
    int in, out;
  };
  const Case cases[] = {{2, 64, 128}, {2, 0, 0}, {2, 255, 255}, {0.5, 128, 64}, {1, 64, 64}, {0, 64, 64}, {-2, 64, 64}};
  for (const Case& c : cases) EXPECT_EQ(GammaTable(c.gamma)[size_t(c.in)], c.out) << "gamma " << c.gamma << " of " << c.in;
}

TEST(StripHeight, IsBoundedByThresholdAndStripSize) {
  struct Case {
    int64_t rowBytes;
    int height;
    int64_t threshold, maxBytes;
    int rows;
  };
  const Case cases[] = {
      {300, 1000, 1 << 30, 41943040, 1000},  // the whole rectangle fits
      {300, 1000, 12000, 41943040, 10},      // a quarter of the threshold
      {300, 1000, 1 << 30, 3000, 10},        // the strip limit
      {300, 1000, 0, 3000, 1},               // never less than a row
      {50000, 10, 1 << 30, 1000, 1},         // a row larger than the limit still goes
  };
  for (const Case& c : cases)
    EXPECT_EQ(StripHeight(c.rowBytes, c.height, c.threshold, c.maxBytes), c.rows) << c.rowBytes << " " << c.height;
}

// The strips of a shrunk image tile the device rectangle top to bottom with no gap or overlap,
// each as wide as the rectangle, one source row per device row and within the byte limit.
TEST(RenderToCanvas, FilteredStripsTileTheRectangle) {
  struct Case {
    int dx, dy;
    int64_t maxStripBytes;
  };
  const Case cases[] = {{150, 100, 150 * 3 * 7}, {97, 61, 1000}, {120, 80, 1}, {200, 150, 41943040}};
  const TIEBitmap image = test::quadrantImage();
  for (const Case& c : cases) {
    RecordingPrinter canvas(800, 1000, 100);
    TStripLimits limits;
    limits.MaxStripBytes = c.maxStripBytes;
    limits.MemoryThreshold = int64_t(1) << 40;
    ASSERT_TRUE(RenderToCanvas(image, canvas, 10, 20, c.dx, c.dy, rfFastLinear, 1, 0xFFFFFF, false, limits));
    int next = 20;
    for (const auto& d : canvas.drawings) {
      EXPECT_EQ(d.dest.Top, next);
      EXPECT_EQ(d.dest.Left, 10);
      EXPECT_EQ(d.dest.Width(), c.dx);
      EXPECT_EQ(d.source.Width(), c.dx);
      EXPECT_EQ(d.source.Top, d.dest.Top - 20);
      EXPECT_EQ(d.source.Height(), d.dest.Height());
      EXPECT_GT(d.dest.Height(), 0);
      if (d.dest.Height() > 1) {
        EXPECT_LE(d.pixels.RowLen() * d.dest.Height(), c.maxStripBytes);
      }
      next = d.dest.Bottom;
    }
    EXPECT_EQ(next, 20 + c.dy) << c.dx << "x" << c.dy;
    // The top-left and bottom-right quadrants keep their colours and places.
    EXPECT_EQ(canvas.drawings.front().pixels.GetPixels_ie24RGB(0, 0), test::kTopLeft);
    const auto& last = canvas.drawings.back();
    EXPECT_EQ(last.pixels.GetPixels_ie24RGB(c.dx - 1, last.pixels.Height() - 1), test::kBottomRight);
  }
}

TEST(RenderToCanvas, WithoutFilterSendsTheWholeImageOnce) {
  RecordingPrinter canvas(800, 1000, 100);
  const TIEBitmap image = test::quadrantImage();
  ASSERT_TRUE(RenderToCanvas(image, canvas, 100, 300, 600, 400, rfNone, 1, 0xFFFFFF, false));
  ASSERT_EQ(canvas.drawings.size(), 1u);
  const auto& d = canvas.drawings[0];
  EXPECT_EQ(d.source.Width(), 300);
  EXPECT_EQ(d.source.Height(), 200);
  EXPECT_EQ(d.dest.Left, 100);
  EXPECT_EQ(d.dest.Top, 300);
  EXPECT_EQ(d.dest.Right, 700);
  EXPECT_EQ(d.dest.Bottom, 700);
}

// Gamma, transparency and the pixel format are settled before the device sees the image, on
// both paths, and the bitmap itself is left alone.
TEST(RenderToCanvas, PreparesThePixelsTheDeviceGets) {
  for (TResampleFilter filter : {rfNone, rfFastLinear}) {
    TIEBitmap grey(8, 2, ie8g);
    grey.Fill(64);
    grey.AlphaChannel()->FillRect(0, 0, 3, 1, 0);  // the left half transparent
    RecordingPrinter canvas(800, 1000, 100);
    const int size = filter == rfNone ? 16 : 4;
    ASSERT_TRUE(RenderToCanvas(grey, canvas, 0, 0, size, 1, filter, 2, makeColor(255, 255, 255), false));
    ASSERT_FALSE(canvas.drawings.empty());
    const TIEBitmap& drawn = canvas.drawings[0].pixels;
    EXPECT_EQ(drawn.PixelFormat(), ie24RGB);
    EXPECT_EQ(drawn.GetPixels_ie24RGB(0, 0), (TRGB{255, 255, 255})) << "filter " << filter;
    EXPECT_EQ(drawn.GetPixels_ie24RGB(drawn.Width() - 1, 0), (TRGB{128, 128, 128})) << "filter " << filter;
    EXPECT_EQ(grey.GetPixels_ie8(7, 0), 64);
    EXPECT_TRUE(grey.HasAlphaChannel());
  }
}

TEST(RenderToCanvas, KeepingTheAspectRatioCentresTheImage) {
  RecordingPrinter canvas(800, 1000, 100);
  ASSERT_TRUE(RenderToCanvas(test::quadrantImage(), canvas, 0, 0, 600, 600, rfNone, 1, 0xFFFFFF, true));
  ASSERT_EQ(canvas.drawings.size(), 1u);
  EXPECT_EQ(canvas.drawings[0].dest.Top, 100);
  EXPECT_EQ(canvas.drawings[0].dest.Height(), 400);
  EXPECT_EQ(canvas.drawings[0].dest.Width(), 600);
}

TEST(RenderToCanvas, DrawsNothingForAnEmptyOrUnreachableRectangle) {
  RecordingPrinter canvas(800, 1000, 100);
  EXPECT_TRUE(RenderToCanvas(test::quadrantImage(), canvas, 0, 0, 0, 100, rfFastLinear, 1, 0xFFFFFF, false));
  EXPECT_TRUE(RenderToCanvas(TIEBitmap(), canvas, 0, 0, 100, 100, rfNone, 1, 0xFFFFFF, false));
  const int far = std::numeric_limits<int>::max() - 10;
  EXPECT_FALSE(RenderToCanvas(test::quadrantImage(), canvas, far, 0, 600, 400, rfNone, 1, 0xFFFFFF, false));
  EXPECT_FALSE(RenderToCanvas(test::quadrantImage(), canvas, 0, far, 600, 400, rfNone, 1, 0xFFFFFF, false));
  EXPECT_TRUE(canvas.drawings.empty());
}

}  // namespace
}  // namespace vm
