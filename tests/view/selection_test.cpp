// The selection model, the outline drawing helpers, the raw clipboard format and playback
// timing, without a widget.
#include <gtest/gtest.h>

#include <cstring>

#include "fake_playback.h"
#include "support/test_support.h"
#include "view/clipboard_format.h"
#include "view/playback.h"
#include "view/selection.h"
#include "view/selection_outline.h"
#include "view/selection_state.h"

namespace vm {
namespace {

// Each state is written once and then read back at three image sizes. A read that fits the image
// returns both rectangles unchanged. Smaller reads clip them. Every corrupted copy below must be
// refused, which means the read returns no value.
TEST(SelectionState, RoundTripsAndRefusesWhatItDidNotWrite) {
  TIEVectorizedSelection selection;
  selection.AddRectangle({3, 2, 30, 9}, 1);
  selection.AddRectangle({5, 4, 8, 6}, 0);
  const std::vector<uint8_t> state = writeSelectionState(selection);
  const auto back = readSelectionState(state, 100, 100);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Points, selection.Points);
  EXPECT_EQ(back->Values, selection.Values);

  // The read clips each polygon's box to a 6 x 5 image. The first rectangle {3, 2, 30, 9} becomes
  // {3, 2, 6, 5} and the second {5, 4, 8, 6} becomes {5, 4, 6, 5}. Both polygons survive because
  // each still overlaps the image.
  const auto clipped = readSelectionState(state, 6, 5);  // the second rectangle keeps 5..6 x 4..5
  ASSERT_TRUE(clipped);
  ASSERT_EQ(clipped->PolygonCount(), 2);
  EXPECT_EQ(clipped->PolygonBox(0), (SelRect{3, 2, 6, 5}));
  EXPECT_EQ(clipped->PolygonBox(1), (SelRect{5, 4, 6, 5}));
  // A 2 x 2 image overlaps neither rectangle, since they start at columns 3 and 5. The read still
  // succeeds, so the result can be dereferenced, but it holds no polygons.
  EXPECT_EQ(readSelectionState(state, 2, 2)->PolygonCount(), 0);  // nothing left on the image

  // As the case names say, bytes 4 to 7 hold the polygon count, and byte 7 carries its sign bit.
  // 0xFF in byte 4 asks for more data than the state holds, and 0x80 in byte 7 makes the count
  // negative.
  std::vector<uint8_t> countTooLarge = state;
  countTooLarge[4] = 0xFF;
  std::vector<uint8_t> negativeCount = state;
  negativeCount[7] = 0x80;
  std::vector<uint8_t> otherMagic = state;
  otherMagic[0] = 'X';
  // Dropping the last byte, and the empty vector in the loop, check that a short input is refused
  // rather than read past its end.
  const std::vector<uint8_t> truncated(state.begin(), state.end() - 1);
  for (const auto& bad : {countTooLarge, negativeCount, otherMagic, truncated, std::vector<uint8_t>{}})
    EXPECT_FALSE(readSelectionState(bad, 100, 100));
}

// The rectangles passed to FillRect have exclusive right and bottom edges. The box X1..Y2 is
// inclusive, so {3, 2, 30, 9} gives columns 3..29 and rows 2..8.
TEST(SelectionMask, BoxFollowsAddedAndCutRectangles) {
  SelectionMask mask;
  mask.Allocate(37, 20);
  EXPECT_TRUE(mask.IsEmpty());
  mask.FillRect({3, 2, 30, 9}, true);  // columns 3..29, rows 2..8
  EXPECT_EQ(mask.X1, 3);
  EXPECT_EQ(mask.X2, 29);
  EXPECT_EQ(mask.Y1, 2);
  EXPECT_EQ(mask.Y2, 8);
  mask.FillRect({3, 2, 17, 9}, false);  // cut the left part: the box shrinks
  EXPECT_EQ(mask.X1, 17);
  // GetPixel returns false outside the set area and outside the image, so negative or too-large
  // coordinates need no checks from the caller.
  EXPECT_TRUE(mask.GetPixel(17, 2) && mask.GetPixel(29, 8));
  EXPECT_FALSE(mask.GetPixel(16, 2) || mask.GetPixel(30, 8) || mask.GetPixel(-1, 0) || mask.GetPixel(37, 0));
  mask.Resize(25, 5);  // a narrower image keeps what stays inside
  EXPECT_EQ(mask.X2, 24);
  EXPECT_EQ(mask.Y2, 4);
  // Filling the whole 25 x 5 image sets Full. Empty then clears both the pixels and that flag, as
  // IsEmpty confirms.
  mask.FillRect({0, 0, 25, 5}, true);
  EXPECT_TRUE(mask.Full);
  mask.Empty();
  EXPECT_TRUE(mask.IsEmpty());
}

// All cases run in a 200 x 150 image. The corners are ordered whichever way the drag went. The
// square case turns a 30 x 80 drag into 30 x 30, the shorter side. The clamped case shows the
// limits are 0..200 and 0..150, right and bottom exclusive.
TEST(SelectionRect, OrderedSquaredAndClamped) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    bool square;
    double ratio;
    SelRect expected;
  };
  const Case cases[] = {
      {"plain", 20, 20, 120, 80, false, -1, {20, 20, 120, 80}},
      {"dragged up-left", 120, 80, 20, 20, false, -1, {20, 20, 120, 80}},
      {"square", 10, 10, 40, 90, true, -1, {10, 10, 40, 40}},
      {"ratio kept inside", 10, 10, 110, 0, false, 2.0, {10, 10, 110, 150}},
      {"clamped", -5, -7, 500, 400, false, -1, {0, 0, 200, 150}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(buildSelectionRect(c.x1, c.y1, c.x2, c.y2, c.square, c.ratio, 200, 150), c.expected) << c.name;
}

// Each rectangle adds its points and then a kPolygonBreak marker. RX2 is the right edge over all
// polygons: 20 while the second rectangle exists and 5 once TruncateTo restores the point count
// saved after the first.
TEST(VectorizedSelection, PolygonsAddReplaceAndTruncate) {
  TIEVectorizedSelection v;
  v.AddRectangle({1, 2, 5, 6}, 1);
  const int afterFirst = v.PointsCount();
  v.AddRectangle({10, 10, 20, 20}, 0);
  EXPECT_EQ(v.PolygonCount(), 2);
  // The first rectangle fills indices 0 to 3, so its break marker sits at index 4.
  EXPECT_EQ(v.Points[4].x, TIEVectorizedSelection::kPolygonBreak);
  EXPECT_EQ(v.PolygonBox(1), (SelRect{10, 10, 20, 20}));
  EXPECT_EQ(v.RX2, 20);
  // SetLastRectangle replaces only the last polygon's corners. Its value, 0 from the second
  // AddRectangle, stays.
  v.SetLastRectangle({8, 8, 9, 9});
  EXPECT_EQ(v.Values.back(), 0);
  EXPECT_EQ(v.LastRectangle(), (SelRect{8, 8, 9, 9}));
  v.TruncateTo(afterFirst);
  EXPECT_EQ(v.PolygonCount(), 1);
  EXPECT_EQ(v.RX2, 5);
}

// The 10..19 square is traced at three zooms in a 200 x 200 control with no border. On screen the
// square is 5 pixels wide at 50 %, 10 at 100 % and 40 at 400 %.
TEST(SelectionOutline, MaskOutlineAtDifferentZooms) {
  for (double zoom : {50.0, 100.0, 400.0}) {
    ViewGeometry g;
    g.setBorderWidth(0);
    g.setControlSize(200, 200);
    g.setImageSize(40, 40);
    g.setZoomNoUpdate(zoom);
    g.update();
    SelectionMask mask;
    mask.Allocate(40, 40);
    mask.FillRect({10, 10, 20, 20}, true);
    const std::vector<TPoint> outline = maskOutline(mask, g);
    // The outline is the border of the selected square on the screen.
    const int64_t left = g.xBmp2Scr(10), right = g.xBmp2Scr(20) - 1;
    const int64_t top = g.yBmp2Scr(10), bottom = g.yBmp2Scr(20) - 1;
    const int64_t side = right - left + 1;
    // A filled square of side n has 4n - 4 border pixels. That is 16 points at 50 % and 156 at 400
    // %.
    EXPECT_EQ(int64_t(outline.size()), 4 * side - 4) << "zoom " << zoom;
    for (const TPoint& p : outline) {
      EXPECT_TRUE(p.x == left || p.x == right || p.y == top || p.y == bottom) << zoom << ": " << p.x << ", " << p.y;
      EXPECT_TRUE(p.x >= left && p.x <= right && p.y >= top && p.y <= bottom);
    }
  }
}

// Corners are inclusive, so 0..9 x 0..4 is a 10 x 5 rectangle with 2·10 + 2·5 - 4 = 26 perimeter
// pixels. Dashes alternate every four pixels along the top edge. First gets x 0..3, and second
// starts at x 4.
TEST(SelectionOutline, DashesRunAroundTheRectangleAndMarch) {
  std::vector<TPoint> first, second;
  dashedRectangle(0, 0, 9, 4, 0, 100, 100, first, second);
  EXPECT_EQ(first.size() + second.size(), 26u);  // the perimeter of 10 x 5
  EXPECT_EQ(first[0], (TPoint{0, 0}));
  EXPECT_EQ(first[3], (TPoint{3, 0}));
  EXPECT_EQ(second[0], (TPoint{4, 0}));
  std::vector<TPoint> first2, second2;
  // Phase 1 shifts the pattern, so the second list now starts at x 3 instead of 4.
  dashedRectangle(0, 0, 9, 4, 1, 100, 100, first2, second2);
  EXPECT_EQ(second2[0], (TPoint{3, 0}));  // the next phase moves the dash back one pixel
  // Off-client parts are skipped but counted, so visible dashes do not jump when clipped.
  std::vector<TPoint> clippedFirst, clippedSecond;
  // In a 100 x 100 client, only the top row 0 and the bottom row 4 cross the client, at columns
  // 0..99. The left and right edges lie at x = ±1000000 and emit nothing. That gives 2 · 100 = 200
  // points.
  dashedRectangle(-1000000, 0, 1000000, 4, 0, 100, 100, clippedFirst, clippedSecond);
  EXPECT_EQ(clippedFirst.size() + clippedSecond.size(), 200u);  // the top and bottom edges
}

// --- clipboard dump -----------------------------------------------------------------------

std::vector<uint8_t> dumpWithHeader(int32_t width, int32_t height, int32_t format, uint32_t flags, size_t payload) {
  // The header is 8 magic bytes followed by five 32-bit little-endian words: 1 (the version),
  // width, height, format and flags. The payload is filled with 0x5A, so every header field can be
  // varied on its own.
  std::vector<uint8_t> data = {'V', 'M', 'B', 'I', 'T', 'M', 'A', 'P'};
  for (uint32_t v : {1u, uint32_t(width), uint32_t(height), uint32_t(format), flags})
    for (int i = 0; i < 4; ++i) data.push_back(uint8_t(v >> (8 * i)));
  data.resize(data.size() + payload, 0x5A);
  return data;
}

// Every listed pixel format must survive encode and decode pixel for pixel. Palette entry 200 of
// ie8p and an alpha value of 17 on the ie24RGB image check that the palette and the alpha channel
// travel too.
TEST(ClipboardFormat, RoundTripsEveryFormatWithAlpha) {
  for (TIEPixelFormat format : {ie1g, ie8p, ie8g, ie16g, ie24RGB, ie32f, ieCMYK, ie48RGB, ieCIELab, ie32RGB}) {
    TIEBitmap bitmap = test::noiseBitmap(13, 7, format, 5);
    if (format == ie24RGB) bitmap.AlphaChannel()->SetPixels_ie8(3, 4, 17);
    const std::vector<uint8_t> dump = encodeClipboardBitmap(bitmap);
    TIEBitmap back;
    ASSERT_TRUE(decodeClipboardBitmap(dump.data(), dump.size(), back)) << pixelFormatName(format);
    EXPECT_TRUE(test::samePixels(bitmap, back)) << pixelFormatName(format);
    if (format == ie8p) {
      EXPECT_EQ(back.GetPalette(200), bitmap.GetPalette(200));
    }
    if (format == ie24RGB) {
      EXPECT_EQ(back.AlphaChannel()->GetPixels_ie8(3, 4), 17);
    }
  }
}

TEST(ClipboardFormat, RefusesForeignOrInconsistentData) {
  const TIEBitmap bitmap = test::noiseBitmap(4, 3, ie24RGB, 1);
  std::vector<uint8_t> good = encodeClipboardBitmap(bitmap);
  std::vector<uint8_t> badMagic = good, badVersion = good, shortData = good, longData = good;
  badMagic[0] = 'X';
  badVersion[8] = 2;
  shortData.pop_back();
  longData.push_back(0);
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
  };
  // Most header-built cases carry 36 payload bytes, the 4 × 3 × 3 of a 24-bit RGB image, so only
  // the named header field is wrong. The last two declare huge images with only 64 bytes behind
  // them.
  const Case cases[] = {
      {"empty", {}},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"magic", badMagic},
      {"version", badVersion},
      {"one byte short", shortData},
      {"one byte long", longData},
      {"pixel format ienull", dumpWithHeader(4, 3, ienull, 0, 36)},
      {"pixel format out of range", dumpWithHeader(4, 3, 99, 0, 36)},
      {"negative width", dumpWithHeader(-4, 3, ie24RGB, 0, 36)},
      {"zero height", dumpWithHeader(4, 0, ie24RGB, 0, 0)},
      {"unknown flags", dumpWithHeader(4, 3, ie24RGB, 6, 36)},
      {"beyond the pixel budget", dumpWithHeader(0x7FFFFFFF, 0x7FFFFFFF, ie48RGB, 1, 64)},
      {"large header, little data", dumpWithHeader(1 << 30, 1, ie48RGB, 1, 64)},
  };
  for (const Case& c : cases) {
    // The target starts as a 2 x 2 grey image, so any change made before a refusal would show in
    // its width.
    TIEBitmap target(2, 2, ie8g);
    std::string why;
    EXPECT_FALSE(decodeClipboardBitmap(c.data.data(), c.data.size(), target, &why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
    EXPECT_EQ(target.Width(), 2) << c.name << ": the target is left as it was";
  }
}

// --- playback -----------------------------------------------------------------------------

using test::FakeClock;
using test::FakeFrames;

// Each SetPlaying or tick schedules the next frame's delay, so four ticks record five delays. A
// zero delay is scheduled as 100 ms. Frames 0, 50 and 100 therefore give 100, 50, 100, then 100
// again for frame 0 on the second loop, then 50.
TEST(Playback, FramesShowForTheirDelaysAndLoop) {
  FakeClock clock;
  FakeFrames frames({0, 50, 100});  // a GIF's 0, 5 and 10 hundredths
  Player player;
  player.setSource(&frames);
  player.setClock(&clock);
  player.SetPlaying(true);
  for (int i = 0; i < 4; ++i) clock.fire();
  EXPECT_EQ(clock.delays, (std::vector<int>{100, 50, 100, 100, 50}));
  EXPECT_EQ(frames.shown, (std::vector<int>{1, 2, 0, 1}));
}

// Without looping, the second tick wraps to frame 0 and stops there. Playing turns false, the
// clock is stopped, and frame 0 stays current.
TEST(Playback, StopsAfterTheLastFrameWithoutLoopAndOnAbortedFrames) {
  FakeClock clock;
  FakeFrames frames({30, 30});
  Player player;
  player.setSource(&frames);
  player.setClock(&clock);
  player.PlayLoop = false;
  player.SetPlaying(true);
  clock.fire();  // frame 1
  clock.fire();  // back to frame 0, then stop
  EXPECT_FALSE(player.Playing());
  EXPECT_FALSE(clock.active());
  EXPECT_EQ(frames.current, 0);

  FakeFrames broken({30, 30, 30});
  broken.failAt = 2;
  Player looping;
  looping.setSource(&broken);
  looping.setClock(&clock);
  looping.SetPlaying(true);
  clock.fire();
  // A frame that fails to load stops the ticks but leaves Playing true, unlike the end of a
  // non-looping run.
  clock.fire();  // frame 2 fails to load: no more ticks
  EXPECT_FALSE(clock.active());
  EXPECT_TRUE(looping.Playing());

  FakeFrames single({0});
  Player one;
  one.setSource(&single);
  one.setClock(&clock);
  // The same clock is reused, so its delays are cleared first. That way only what `one` schedules
  // is counted.
  clock.delays.clear();
  one.SetPlaying(true);
  EXPECT_TRUE(clock.delays.empty());  // one frame starts no timer
}

}  // namespace
}  // namespace vm
