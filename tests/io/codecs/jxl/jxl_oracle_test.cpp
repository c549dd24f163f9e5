// JPEG XL against libjxl's tools: files cjxl writes read as djxl decodes them (lossless ones as
// their source, 16-bit ones at their depth), what we write decodes in djxl, animations have
// their frames and delays, a JPEG recompressed by vuemark-cli gives back the very same JPEG,
// and damaged files fail cleanly.
#include <gtest/gtest.h>

#include "support/library_codec_support.h"

namespace vm::test {
namespace {

// decodedByDjxl always decodes to djxl.png, so each call overwrites the previous result before
// loading it.
class JxlOracle : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  LoadedImage decodedByDjxl(const std::string& jxl) {
    runTool({"/usr/bin/djxl", jxl, path("djxl.png")});
    return loadFile(path("djxl.png"));
  }
  ScratchDir dir_;
};

// Each case is encoded by cjxl from a PNG with alpha bands. Our decode must be within 1 level of
// djxl's, and the lossless case must also equal the source exactly.
TEST_F(JxlOracle, FilesOfCjxlReadAsDjxlDecodesThem) {
  TIEBitmap picture = smoothPicture(70, 44);
  addAlphaBands(picture);
  writePng(picture, path("alpha.png"));
  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool lossless;
  };
  // "-d" is cjxl's distance, where 0 means lossless; "-e 3" lowers the encoder effort.
  const Case cases[] = {{"lossless", {"-d", "0"}, true}, {"distance 1", {"-d", "1"}, false}, {"distance 4", {"-d", "4", "-e", "3"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv{"/usr/bin/cjxl", path("alpha.png"), path("in.jxl")};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    runTool(argv);
    const LoadedImage ours = loadFile(path("in.jxl"));
    ASSERT_TRUE(ours.ok) << ours.error;
    EXPECT_EQ(ours.params.FileType, ioJXL);
    EXPECT_EQ(ours.params.JXL_Lossless, c.lossless);
    EXPECT_LE(largestDifference(*ours.bitmap, *decodedByDjxl(path("in.jxl")).bitmap), 1) << "as djxl decodes it";
    if (c.lossless) EXPECT_EQ(largestDifference(*ours.bitmap, picture), 0) << "as the source";
  }
}

// 16-bit samples must load unchanged when NativePixelFormat is set, and as 8-bit RGB otherwise.
TEST_F(JxlOracle, SixteenBitFilesKeepTheirDepthWhenAsked) {
  TIEBitmap deep(36, 20, ie48RGB);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 36; ++x) deep.SetPixels_ie48RGB(x, y, TRGB48{uint16_t(x * 1811 + 3), uint16_t(y * 3271 + 1), 40001});
  {
    TImageIO io(&deep);
    // BitsPerSample 16 makes the PPM writer store the full 16-bit samples for cjxl to read.
    io.Params().BitsPerSample = 16;
    ASSERT_TRUE(io.SaveToFile(path("deep.ppm"))) << io.LastError();
  }
  runTool({"/usr/bin/cjxl", path("deep.ppm"), path("deep.jxl"), "-d", "0"});
  const LoadedImage native = loadFile(path("deep.jxl"), [](TIOParams& p) { p.NativePixelFormat = true; });
  ASSERT_TRUE(native.ok) << native.error;
  ASSERT_EQ(native.bitmap->PixelFormat(), ie48RGB);
  EXPECT_EQ(native.params.BitsPerSample, 16);
  EXPECT_EQ(rgbBytes(*native.bitmap, 16), rgbBytes(deep, 16)) << "every 16-bit value";
  EXPECT_EQ(loadFile(path("deep.jxl")).bitmap->PixelFormat(), ie24RGB) << "8 bits unless asked";
}

// Files we write must decode in djxl: a lossless one exactly as the source, a lossy one about as
// faithfully as cjxl's own output at the same distance and effort.
TEST_F(JxlOracle, WhatWeWriteDecodesInDjxl) {
  TIEBitmap picture = smoothPicture(64, 40);
  addAlphaBands(picture);
  writePng(picture, path("source.png"));
  struct Case {
    const char* name;
    bool lossless;
    double distance;
  };
  for (const Case& c : {Case{"lossless", true, 1.0}, Case{"distance 1", false, 1.0}, Case{"distance 3", false, 3.0}}) {
    SCOPED_TRACE(c.name);
    TIEBitmap copy(picture);
    TImageIO io(&copy);
    io.Params().JXL_Lossless = c.lossless;
    io.Params().JXL_Distance = c.distance;
    io.Params().JXL_Effort = 3;
    ASSERT_TRUE(io.SaveToFile(path("ours.jxl"))) << io.LastError();
    const LoadedImage theirs = decodedByDjxl(path("ours.jxl"));
    ASSERT_TRUE(theirs.ok);
    if (c.lossless) {
      EXPECT_EQ(largestDifference(*theirs.bitmap, picture), 0);
      // The lossless case has no cjxl comparison; exact equality with the source is enough.
      continue;
    }
    runTool({"/usr/bin/cjxl", path("source.png"), path("cjxl.jxl"), "-d", std::to_string(c.distance), "-e", "3"});
    // Our file may fall at most 0.5 dB of PSNR short of cjxl's.
    EXPECT_GE(psnr(*theirs.bitmap, picture), psnr(*decodedByDjxl(path("cjxl.jxl")).bitmap, picture) - 0.5)
        << "as faithful as cjxl at the same distance";
  }
}

// The three frames get delays 5, 10 and 15 and colours red, green and blue, so every frame is
// identifiable by both its delay and its colour.
TEST_F(JxlOracle, AnimationsGiveEachFrameWithItsDelay) {
  // cjxl keeps a GIF's frames and delays (hundredths of a second).
  const TRGB colours[] = {{250, 0, 0}, {0, 250, 0}, {0, 0, 250}};
  std::vector<std::string> argv{"/usr/bin/convert"};
  for (int k = 0; k < 3; ++k) {
    TIEBitmap frame(20, 10, ie24RGB);
    frame.Fill(rgbToColor(colours[k]));
    writePng(frame, path("f" + std::to_string(k) + ".png"));
    argv.insert(argv.end(), {"-delay", std::to_string(5 * (k + 1)), path("f" + std::to_string(k) + ".png")});
  }
  argv.push_back(path("anim.gif"));
  runTool(argv);
  runTool({"/usr/bin/cjxl", path("anim.gif"), path("anim.jxl")});
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // SetImageIndex chooses which frame of the animation this load delivers.
    const LoadedImage frame = loadFile(path("anim.jxl"), [k](TIOParams& p) { p.SetImageIndex(k); });
    ASSERT_TRUE(frame.ok) << frame.error;
    EXPECT_EQ(frame.params.ImageCount(), 3);
    EXPECT_EQ(frame.params.GIF_DelayTime, 5 * (k + 1));
    EXPECT_EQ(frame.bitmap->GetPixels(3, 3), colours[k]);
  }
}

// vuemark-cli stores the JPEG in a form djxl can rebuild byte for byte. Loading that JXL reports
// the reconstruction data and gives the JPEG's pixels within 2 levels.
TEST_F(JxlOracle, AJpegRecompressedByTheToolGivesBackTheSameJpeg) {
  writePng(smoothPicture(90, 60), path("s.png"));
  runTool({"/usr/bin/convert", path("s.png"), "-quality", "85", path("in.jpg")});
  const auto converted = run({cliPath(), "convert", path("in.jpg"), path("out.jxl")});
  ASSERT_EQ(converted.exitCode, 0);
  runTool({"/usr/bin/djxl", path("out.jxl"), path("back.jpg")});
  EXPECT_EQ(readFile(path("back.jpg")), readFile(path("in.jpg"))) << "byte for byte";
  const LoadedImage jxl = loadFile(path("out.jxl")), jpeg = loadFile(path("in.jpg"));
  ASSERT_TRUE(jxl.ok) << jxl.error;
  EXPECT_TRUE(jxl.params.JXL_HasJPEGReconstruction);
  EXPECT_LE(largestDifference(*jxl.bitmap, *jpeg.bitmap), 2) << "the JPEG's pixels";

  // An image step means the pixels change: then they are encoded, not the JPEG kept.
  ASSERT_EQ(run({cliPath(), "convert", path("in.jpg"), path("turned.jxl"), "--rotate", "90"}).exitCode, 0);
  const LoadedImage turned = loadFile(path("turned.jxl"));
  EXPECT_FALSE(turned.params.JXL_HasJPEGReconstruction);
  EXPECT_EQ(turned.bitmap->Width(), 60);
}

TEST_F(JxlOracle, DamagedFilesFailWithoutAPicture) {
  writePng(smoothPicture(64, 48), path("s.png"));
  runTool({"/usr/bin/cjxl", path("s.png"), path("s.jxl"), "-d", "1"});
  const std::vector<uint8_t> good = readFile(path("s.jxl"));
  // The file is cut 5 bytes short, at half length, and at 12 bytes. Each cut must fail with an
  // error message and no picture.
  for (size_t cut : {good.size() - 5, good.size() / 2, size_t(12)}) {
    SCOPED_TRACE(cut);
    std::vector<uint8_t> bytes(good.begin(), good.begin() + std::ptrdiff_t(cut));
    const LoadedImage loaded = loadBytes(bytes, ioJXL);
    EXPECT_FALSE(loaded.ok);
    EXPECT_FALSE(loaded.error.empty());
  }
  SettingsGuard settings;
  // The budget is one pixel below the 64 x 48 = 3072 pixels of the intact image, so even a good
  // file is refused.
  IEGlobalSettings().MaxImagePixels = 64 * 48 - 1;
  EXPECT_FALSE(loadBytes(good, ioJXL).ok) << "beyond the pixel budget";
}

}  // namespace
}  // namespace vm::test
