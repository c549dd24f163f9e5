// Playback of GIF files that ImageMagick wrote: the view shows each frame as ImageMagick
// composes it, for the frame's own delay (0 becomes 100 ms), and starts again after the last.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vm
