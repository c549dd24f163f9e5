// The painter against a reference built from the mapping: every client pixel shows the bitmap
// pixel the mapping names (nearest pixel), composited over the background where there is alpha.
#include <gtest/gtest.h>

#include <vector>

#include "hwy/targets.h"
#include "image/system_colors.h"
#include "render_reference.h"
#include "support/rotating_transform.h"
#include "support/test_support.h"
#include "view/view_renderer.h"

namespace vm {
namespace {

// Builds the expected client buffer from the geometry alone: the image covers the screen from each
// offset to the offset plus the length of that axis's screen table, and each covered screen pixel
// is looked up through xScr2Bmp and yScr2Bmp.
std::vector<uint32_t> reference(const TIEBitmap& bitmap, const ViewGeometry& g, const RenderOptions& options) {
  const test::ReferenceView v{g.clientWidth(),
                              g.clientHeight(),
                              g.offsetX(),
                              g.offsetY(),
                              g.offsetX() + int(g.xAxis().screenTable().size()),
                              g.offsetY() + int(g.yAxis().screenTable().size()),
                              [&](int x) { return int(g.xScr2Bmp(x)); },
                              [&](int y) { return int(g.yScr2Bmp(y)); }};
  // With a transform set, the reference applies test::rotateChannels to image pixels. An empty
  // std::function means no conversion. The lambdas capture g by reference and are only used inside
  // this call.
  return test::referencePixels(bitmap, v, ViewBackground(options.backgroundStyle, options.background),
                               options.enableAlpha, options.transform ? test::rotateChannels : std::function<uint32_t(uint32_t)>());
}

// With no border and no scroll bars, the client area is the whole cw by ch control. scrollFraction
// runs from 0 to 1 of the largest view position and is truncated, so 0.37 of a maximum of 100
// gives 37.
ViewGeometry viewOf(const TIEBitmap& bitmap, int cw, int ch, double zoom, double scrollFraction) {
  ViewGeometry g;
  g.setBorderWidth(0);
  g.setScrollBars(ssNone);
  g.setControlSize(cw, ch);
  g.setImageSize(bitmap.Width(), bitmap.Height());
  // The zoom is set without an update so that one update() recomputes the geometry after every
  // setting. maxView is read only after it.
  g.setZoomNoUpdate(zoom);
  g.update();
  int64_t mx, my;
  g.maxView(mx, my);
  g.setViewXY(int64_t(mx * scrollFraction), int64_t(my * scrollFraction));
  return g;
}

// Renders 8 format cases, 7 zooms, 3 scroll positions and 2 background styles, which is 336
// comparisons. The odd 157 by 93 bitmap and 211 by 129 client keep the scaled edges from landing
// on round numbers.
void checkEveryZoomAndFormat() {
  struct Case {
    TIEPixelFormat format;
    bool alpha;
  };
  const Case formats[] = {{ie24RGB, false}, {ie24RGB, true}, {ie32RGB, false}, {ie8g, false}, {ie8p, true},
                          {ie1g, false},    {ie16g, false},  {ie48RGB, false}};
  // Zooms below 100 shrink the image and zooms above 100 enlarge it. 3.7 and 33.3 give non-integer
  // scale steps.
  const double zooms[] = {3.7, 33.3, 50, 100, 137.5, 300, 1600};
  const TIEBackgroundStyle styles[] = {iebsChessboard, iebsSolid};
  for (const Case& c : formats) {
    TIEBitmap bitmap = test::noiseBitmap(157, 93, c.format, 3);
    if (c.alpha) {
      TIEBitmap alpha = test::noiseBitmap(157, 93, ie8g, 4);
      TIEBitmap* plane = bitmap.AlphaChannel();
      for (int y = 0; y < 93; ++y)
        for (int x = 0; x < 157; ++x) plane->SetPixels_ie8(x, y, alpha.GetPixels_ie8(x, y));
      // Pins both ends of the alpha range whatever the noise gives: (0,0) is fully transparent and
      // (1,0) fully opaque.
      plane->SetPixels_ie8(0, 0, 0);
      plane->SetPixels_ie8(1, 0, 255);
    }
    for (double zoom : zooms)
      for (double scroll : {0.0, 0.37, 1.0})
        for (TIEBackgroundStyle style : styles) {
          const ViewGeometry g = viewOf(bitmap, 211, 129, zoom, scroll);
          RenderOptions options;
          options.backgroundStyle = style;
          options.background = clBtnFace;
          std::vector<uint32_t> buffer(size_t(g.clientWidth()) * g.clientHeight(), 0);
          // The target is the buffer, its row stride in bytes (4 per pixel), and its width and
          // height. The dirty rectangle is the whole client.
          renderView(bitmap, g, options,
                     RenderTarget{reinterpret_cast<uint8_t*>(buffer.data()), g.clientWidth() * 4, g.clientWidth(),
                                  g.clientHeight()},
                     {0, 0, g.clientWidth(), g.clientHeight()});
          const std::vector<uint32_t> expected = reference(bitmap, g, options);
          // ASSERT stops at the first mismatch. The flat index is split into coordinates, so with
          // width 211, i = 423 reports pixel (1, 2).
          for (size_t i = 0; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], expected[i]) << pixelFormatName(c.format) << (c.alpha ? "+alpha" : "") << " zoom "
                                              << zoom << " scroll " << scroll << " style " << style << " pixel ("
                                              << i % g.clientWidth() << ", " << i / g.clientWidth() << ")";
        }
  }
}

// The painter's vector kernels exist for several instruction sets; every one the processor
// runs is tried.
TEST(ViewRenderer, MatchesTheMappingAtEveryZoomAndFormat) {
  // Restricts dispatch to one instruction set at a time. Resetting to 0 afterwards restores normal
  // dispatch for later tests.
  for (const int64_t kernels : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(kernels);
    SCOPED_TRACE(hwy::TargetName(kernels));
    checkEveryZoomAndFormat();
  }
  hwy::SetSupportedTargetsForTest(0);
}

// The display conversion applies to the image's pixels only, before they are blended over the
// background; shrunk, enlarged (copied rows) and converted formats alike.
TEST(ViewRenderer, ConvertsTheImageForTheDisplayBeforeBlending) {
  // 2 alpha settings, 3 formats and 3 zooms give 18 renders, each compared with a reference that
  // converts image pixels before blending.
  const test::RotatingTransform transform;
  for (const bool alpha : {false, true})
    for (const TIEPixelFormat format : {ie24RGB, ie8p, ie48RGB})
      for (const double zoom : {33.3, 100.0, 300.0}) {
        TIEBitmap bitmap = test::noiseBitmap(97, 61, format, 5);
        if (alpha) {
          TIEBitmap* plane = bitmap.AlphaChannel();
          // The uint8_t cast wraps the ramp, so x = 40, y = 0 gives 280 mod 256 = 24.
          for (int y = 0; y < 61; ++y)
            for (int x = 0; x < 97; ++x) plane->SetPixels_ie8(x, y, uint8_t(x * 7 + y * 3));
        }
        const ViewGeometry g = viewOf(bitmap, 150, 110, zoom, 0.5);
        RenderOptions options;
        options.backgroundStyle = iebsChessboard;
        options.background = clBtnFace;
        options.transform = &transform;
        std::vector<uint32_t> buffer(size_t(150) * 110, 0);
        renderView(bitmap, g, options, RenderTarget{reinterpret_cast<uint8_t*>(buffer.data()), 150 * 4, 150, 110},
                   {0, 0, 150, 110});
        ASSERT_EQ(buffer, reference(bitmap, g, options))
            << pixelFormatName(format) << (alpha ? "+alpha" : "") << " zoom " << zoom;
      }
}

// A scroll converts the strips it paints; the shifted part was converted when first painted.
TEST(ViewRenderer, AScrollConvertsOnlyWhatItPaints) {
  const test::RotatingTransform transform;
  const TIEBitmap bitmap = test::noiseBitmap(400, 300, ie24RGB, 11);
  RenderOptions options;
  options.transform = &transform;
  // One case scrolls vertically only, one horizontally only, and one both ways with opposite
  // signs.
  for (const auto& [dx, dy] : {std::pair{0, 17}, std::pair{-23, 0}, std::pair{9, -5}}) {
    ViewGeometry g = viewOf(bitmap, 120, 90, 100, 0.5);
    std::vector<uint32_t> buffer(size_t(120) * 90, 0);
    RenderTarget target{reinterpret_cast<uint8_t*>(buffer.data()), 120 * 4, 120, 90};
    renderView(bitmap, g, options, target, {0, 0, 120, 90});
    // The view moves first, and renderScrolled then updates the already painted buffer to the new
    // position. If the shifted part were converted again, its channels would be rotated twice and
    // no longer match the reference.
    g.setViewXY(g.viewX() + dx, g.viewY() + dy);
    ASSERT_TRUE(renderScrolled(bitmap, g, options, target, dx, dy));
    const std::vector<uint32_t> expected = reference(bitmap, g, options);
    // After the scroll, logical column x is stored at (x + colOrigin) % 120 in each row, so the
    // check reads through that offset.
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 120; ++x)
        ASSERT_EQ(*(target.row(y) + (x + target.colOrigin) % 120), expected[size_t(y) * 120 + x])
            << "scroll " << dx << ", " << dy << " pixel " << x << ", " << y;
  }
}

// The sentinel fill shows any write outside the rectangle, given as left, top, right, bottom with
// exclusive right and bottom edges.
TEST(ViewRenderer, ASingleCorrectRectangleIsAllThatChanges) {
  const TIEBitmap bitmap = test::noiseBitmap(300, 200, ie24RGB, 9);
  const ViewGeometry g = viewOf(bitmap, 120, 90, 250, 0.5);
  std::vector<uint32_t> buffer(size_t(120) * 90, 0x12345678u);
  const RenderTarget target{reinterpret_cast<uint8_t*>(buffer.data()), 120 * 4, 120, 90};
  renderView(bitmap, g, RenderOptions{}, target, {10, 20, 50, 40});
  const std::vector<uint32_t> expected = reference(bitmap, g, RenderOptions{});
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) {
      const bool inside = x >= 10 && x < 50 && y >= 20 && y < 40;
      ASSERT_EQ(buffer[size_t(y) * 120 + x], inside ? expected[size_t(y) * 120 + x] : 0x12345678u) << x << ", " << y;
    }
}

// Neither a 1 by 1 bitmap nor a 20 by 20 bitmap whose alpha channel is only 10 by 10 is drawn.
// Every pixel must equal the chessboard background.
TEST(ViewRenderer, ATinyOrMismatchedBitmapShowsOnlyTheBackground) {
  TIEBitmap single(1, 1, ie24RGB);
  single.Fill(0x0000FF);
  TIEBitmap mismatched(20, 20, ie24RGB);
  mismatched.Fill(0x0000FF);
  mismatched.ReplaceAlphaChannel(TIEBitmap::CreateAsAlphaChannel(10, 10, ieMemory));
  for (const TIEBitmap* bitmap : {&single, &mismatched}) {
    const ViewGeometry g = viewOf(*bitmap, 40, 40, 100, 0);
    RenderOptions options;
    options.backgroundStyle = iebsChessboard;
    options.background = clBtnFace;
    std::vector<uint32_t> buffer(40 * 40, 0);
    // The stride is 160 bytes: 40 pixels of 4 bytes each.
    renderView(*bitmap, g, options, RenderTarget{reinterpret_cast<uint8_t*>(buffer.data()), 160, 40, 40}, {0, 0, 40, 40});
    const ViewBackground background(iebsChessboard, clBtnFace);
    for (int i = 0; i < 40 * 40; ++i) ASSERT_EQ(buffer[size_t(i)], background.at(i % 40, i / 40));
  }
}

}  // namespace
}  // namespace vm
