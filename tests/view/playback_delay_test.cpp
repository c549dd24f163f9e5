// The delay playback waits after a frame: the animating formats give it as GIF does, other
// multi-page files have none.
#include <gtest/gtest.h>

#include "io/file_types.h"
#include "view/playback.h"

namespace vm {
namespace {

TEST(PlaybackDelay, AnimatingFormatsGiveTheirFramesDelay) {
  struct Case {
    int fileType;
    int delayMs;
  };
  const Case cases[] = {{ioGIF, 70}, {ioWEBP, 70}, {ioAVIF, 70}, {ioJXL, 70}, {ioTIFF, 0}, {ioHEIF, 0}, {ioUnknown, 0}};
  for (const Case& c : cases) {
    TIOParams params;
    params.FileType = c.fileType;
    params.GIF_DelayTime = 7;
    EXPECT_EQ(loadedFrameDelayMs(params), c.delayMs) << c.fileType;
  }
}

}  // namespace
}  // namespace vm
