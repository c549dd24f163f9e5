// Camera raw files against LibRaw's own tools, on DNG files made by tests/support/make_dng.py:
// the embedded preview is the JPEG as djpeg decodes it, turned as the camera was held; the full
// development is the picture dcraw_emu develops with the camera's white balance; damaged
// sensor data fail cleanly.
#include <gtest/gtest.h>

#include "proc/bitmap_geometry.h"
#include "support/library_codec_support.h"

namespace vm::test {
namespace {

class RawOracle : public ::testing::Test {
 protected:
  // Each test starts from the same 96 by 64 picture, saved as sensor.ppm, and from a 48 by 32 JPEG
  // made from it. make_dng puts both into a DNG together with the orientation value.
  void SetUp() override {
    TIEBitmap picture = smoothPicture(96, 64);
    TImageIO io(&picture);
    ASSERT_TRUE(io.SaveToFile(path("sensor.ppm"))) << io.LastError();
    runTool({"/usr/bin/convert", path("sensor.ppm"), "-resize", "48x32", path("small.ppm")});
    runTool({"/usr/bin/cjpeg", "-quality", "90", "-outfile", path("preview.jpg"), path("small.ppm")});
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string makeDng(int orientation) {
    const std::string dng = path("camera" + std::to_string(orientation) + ".dng");
    runTool({"/usr/bin/python3", (sourceDir() / "tests/support/make_dng.py").string(), path("sensor.ppm"), path("preview.jpg"),
             dng, std::to_string(orientation)});
    return dng;
  }
  ScratchDir dir_;
};

TEST_F(RawOracle, ThePreviewIsTheEmbeddedJpegTurnedAsTheCameraWasHeld) {
  runTool({"/usr/bin/djpeg", "-outfile", path("preview.ppm"), path("preview.jpg")});
  const LoadedImage preview = loadFile(path("preview.ppm"));
  // These are EXIF orientations. Values 6 and 8 turn the picture a quarter turn, which swaps width
  // and height.
  for (int orientation : {1, 6, 3, 8}) {
    SCOPED_TRACE(orientation);
    const LoadedImage loaded = loadFile(makeDng(orientation));
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(loaded.params.FileType, ioRAW);
    EXPECT_TRUE(loaded.params.RAW_IsPreview);
    TIEBitmap upright(*preview.bitmap);
    // The djpeg decode, turned by the same orientation, must equal what the loader returns from
    // the DNG.
    ASSERT_TRUE(ApplyOrientation(upright, orientation));
    EXPECT_EQ(largestDifference(*loaded.bitmap, upright), 0);
    const bool turned = orientation == 6 || orientation == 8;
    EXPECT_EQ(loaded.params.OriginalWidth, turned ? 64 : 96) << "the developed size stays known";
  }
}

TEST_F(RawOracle, TheFullDevelopmentIsWhatDcrawEmuDevelops) {
  for (int orientation : {1, 6}) {
    SCOPED_TRACE(orientation);
    const std::string dng = makeDng(orientation);
    // Turning off RAW_GetEmbeddedJpeg makes the loader develop the sensor data instead of
    // returning the preview.
    const LoadedImage developed = loadFile(dng, [](TIOParams& p) { p.RAW_GetEmbeddedJpeg = false; });
    ASSERT_TRUE(developed.ok) << developed.error;
    EXPECT_FALSE(developed.params.RAW_IsPreview);
    // dcraw_emu uses the camera white balance (-w), does not brighten automatically (-W), and
    // writes its result next to the DNG as dng + ".ppm".
    runTool({"/usr/bin/dcraw_emu", "-w", "-W", dng});
    const LoadedImage theirs = loadFile(dng + ".ppm");
    EXPECT_EQ(largestDifference(*developed.bitmap, *theirs.bitmap), 0);
  }
  // 16 bits per sample for NativePixelFormat, as dcraw_emu -6 gives them.
  const std::string dng = makeDng(1);
  const LoadedImage deep = loadFile(dng, [](TIOParams& p) {
    p.RAW_GetEmbeddedJpeg = false;
    p.NativePixelFormat = true;
  });
  ASSERT_TRUE(deep.ok) << deep.error;
  EXPECT_EQ(deep.bitmap->PixelFormat(), ie48RGB);
  // -6 makes dcraw_emu write 16-bit samples, matching the native ie48RGB development.
  runTool({"/usr/bin/dcraw_emu", "-w", "-W", "-6", dng});
  EXPECT_EQ(rgbBytes(*deep.bitmap, 16), imageMagickRGB(dng + ".ppm", 16));
}

TEST_F(RawOracle, DamagedSensorDataFailInsteadOfShowingBlack) {
  const std::vector<uint8_t> good = readFile(makeDng(1));
  // Dropping the last 2000 bytes breaks the development, but the default load, which returns the
  // preview, still succeeds.
  std::vector<uint8_t> cut(good.begin(), good.end() - 2000);
  writeFile(dir_ / "cut.dng", cut);
  const LoadedImage developed = loadFile(path("cut.dng"), [](TIOParams& p) { p.RAW_GetEmbeddedJpeg = false; });
  EXPECT_FALSE(developed.ok);
  EXPECT_FALSE(developed.error.empty());
  EXPECT_TRUE(loadFile(path("cut.dng")).ok) << "the preview before the cut still shows";

  SettingsGuard settings;
  // The pixel budget is set one pixel below 96 x 64 = 6144, so a full development from the same
  // bytes is refused.
  IEGlobalSettings().MaxImagePixels = 96 * 64 - 1;
  EXPECT_FALSE(loadBytes(good, ioRAW).ok) << "beyond the pixel budget";
}

}  // namespace
}  // namespace vm::test
