// Playback of GIF files that ImageMagick wrote: the view shows each frame as ImageMagick
// composes it, for the frame's own delay (0 becomes 100 ms), and starts again after the last.
// A PNG with a wide-gamut profile is shown on an sRGB display as ImageMagick converts it.
#include <gtest/gtest.h>

#include "image/color_management.h"
#include "support/color_test_support.h"
#include "view/display_color.h"

#include "fake_playback.h"
#include "qt_app.h"
#include "support/test_support.h"
#include "view/image_view.h"

namespace vm {
namespace {

TIEBitmap readWithEngine(const std::filesystem::path& file) {
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  EXPECT_TRUE(io.LoadFromFileAuto(file)) << file;
  return bitmap;
}

TEST(ViewPlayback, GifFramesShowForTheirDelaysAsImageMagickComposesThem) {
  test::qtApp();
  test::ScratchDir dir;
  const auto gif = dir / "anim.gif";
  ASSERT_EQ(test::run({"/usr/bin/convert", "-delay", "0", "-size", "8x6", "xc:red", "-delay", "5", "-size", "8x6",
                       "gradient:lime-blue", "-delay", "10", "-size", "8x6", "xc:blue", "-loop", "0", gif.string()})
                .exitCode,
            0);
  ASSERT_EQ(test::run({"/usr/bin/convert", gif.string(), "-coalesce", (dir / "frame_%d.ppm").string()}).exitCode, 0);

  TImageView view;
  test::FakeClock clock;
  view.SetPlayClock(&clock);
  ASSERT_TRUE(view.IO().LoadFromFileAuto(gif));
  view.SetPlaying(true);
  std::vector<int> shownFrames;
  for (int tick = 0; tick < 4; ++tick) {
    const int frame = view.IO().Params().ImageIndex();
    shownFrames.push_back(frame);
    EXPECT_TRUE(test::sameColours(*view.IEBitmap(), readWithEngine(dir / ("frame_" + std::to_string(frame) + ".ppm"))))
        << "frame " << frame;
    clock.fire();
  }
  EXPECT_EQ(shownFrames, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(clock.delays, (std::vector<int>{100, 50, 100, 100, 50}));
  view.SetPlaying(false);
  EXPECT_FALSE(clock.active());

  // A single-frame GIF starts no timer.
  const auto still = dir / "still.gif";
  ASSERT_EQ(test::run({"/usr/bin/convert", "-size", "5x5", "xc:red", still.string()}).exitCode, 0);
  ASSERT_TRUE(view.IO().LoadFromFileAuto(still));
  clock.delays.clear();
  view.SetPlaying(true);
  EXPECT_TRUE(clock.delays.empty());
  view.SetPlayClock(nullptr);
}

// The colour chart's patches tell a missing conversion: taken as sRGB they are off by more than
// the bound a converted view keeps.
TEST(ColorManagedView, AProfiledPngLooksAsImageMagickConvertsItToSRGB) {
  test::qtApp();
  test::ScratchDir dir;
  {
    TIEBitmap chart;
    chart.Assign(test::colourChart(4));
    TImageIO io(&chart);
    ASSERT_TRUE(io.SaveToFile(dir / "chart.png"));
  }
  test::writeFile(dir / "wide.icc", test::wideRGBProfile());
  test::writeFile(dir / "srgb.icc", SRGBProfileBytes());
  // Without a profile of its own the chart is given the wide one; then converted to sRGB.
  ASSERT_EQ(test::run({"/usr/bin/convert", (dir / "chart.png").string(), "-profile", (dir / "wide.icc").string(),
                       (dir / "wide.png").string()})
                .exitCode,
            0);
  ASSERT_EQ(test::run({"/usr/bin/convert", (dir / "wide.png").string(), "-intent", "perceptual", "-profile",
                       (dir / "srgb.icc").string(), "-depth", "8", (dir / "reference.ppm").string()})
                .exitCode,
            0);
  const TIEBitmap reference = readWithEngine(dir / "reference.ppm");

  const DisplayColor saved = displayColor();
  setDisplayColor({true, {}});
  TImageView view;
  view.resize(402, 302);
  view.show();
  ASSERT_TRUE(view.IO().LoadFromFileAuto(dir / "wide.png"));
  ASSERT_FALSE(view.IEBitmap()->ColorProfile().IsEmpty());
  view.SetZoom(100);
  const int w = reference.Width(), h = reference.Height();
  const QImage shown = view.grab(QRect(1 + view.OffsetX(), 1 + view.OffsetY(), w, h)).toImage().convertToFormat(QImage::Format_RGB32);
  std::vector<uint8_t> ours, theirs, raw;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const QRgb p = shown.pixel(x, y);
      ours.insert(ours.end(), {uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p))});
      const TRGB r = reference.GetPixels(x, y), c = view.IEBitmap()->GetPixels(x, y);
      theirs.insert(theirs.end(), {r.r, r.g, r.b});
      raw.insert(raw.end(), {c.r, c.g, c.b});
    }
  setDisplayColor(saved);
  EXPECT_LT(test::meanDeltaE2000(ours, theirs), 1.0);
  // The same bound fails an image shown unconverted.
  EXPECT_GT(test::meanDeltaE2000(raw, theirs), 1.0) << "the chart should tell a missing conversion";
}

}  // namespace
}  // namespace vm
