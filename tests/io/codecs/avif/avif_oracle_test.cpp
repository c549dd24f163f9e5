// AVIF against libavif's tools: files avifenc writes read as avifdec decodes them (lossless
// ones as their source, 10-bit ones at their depth), what we write decodes in avifdec, image
// sequences have the frames and durations avifdec --info lists, and the colour description
// becomes a profile.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "image/color_management.h"
#include "support/library_codec_support.h"

namespace vm::test {
namespace {

class AvifOracle : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // avifdec writes a PNG at the given depth; loading it with NativePixelFormat keeps that depth
  // rather than reducing it to 8 bits, and every call overwrites the same avifdec.png.
  LoadedImage decodedByAvifdec(const std::string& avif, int depth = 8) {
    runTool({"/usr/bin/avifdec", "-d", std::to_string(depth), avif, path("avifdec.png")});
    return loadFile(path("avifdec.png"), [](TIOParams& p) { p.NativePixelFormat = true; });
  }
  ScratchDir dir_;
};

TEST_F(AvifOracle, FilesOfAvifencReadAsAvifdecDecodesThem) {
  TIEBitmap picture = smoothPicture(67, 45);
  addAlphaBands(picture);
  writePng(picture, path("alpha.png"));
  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool lossless;
  };
  const Case cases[] = {
      {"lossless", {"-l"}, true},
      {"lossy 4:2:0", {"-y", "420", "--min", "20", "--max", "30"}, false},
      {"lossy 4:4:4", {"-y", "444", "--min", "10", "--max", "20"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Speed 10 is the fastest encoder setting, which keeps each run short.
    std::vector<std::string> argv{"/usr/bin/avifenc", "-s", "10"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.insert(argv.end(), {path("alpha.png"), path("in.avif")});
    runTool(argv);
    const LoadedImage ours = loadFile(path("in.avif"));
    ASSERT_TRUE(ours.ok) << ours.error;
    EXPECT_EQ(ours.params.FileType, ioAVIF);
    // A difference of 1 is allowed from the reference decode; the lossless case must also equal
    // its source exactly.
    EXPECT_LE(largestDifference(*ours.bitmap, *decodedByAvifdec(path("in.avif")).bitmap), 1) << "as avifdec decodes it";
    if (c.lossless) EXPECT_EQ(largestDifference(*ours.bitmap, picture), 0) << "as the source";
  }
}

TEST_F(AvifOracle, TenBitFilesKeepTheirDepthWhenAsked) {
  // A 16-bit source at 10 bits: ie48RGB with the values avifdec gives at 16 bits.
  TIEBitmap deep(40, 30, ie48RGB);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) deep.SetPixels_ie48RGB(x, y, TRGB48{uint16_t(x * 1600), uint16_t(y * 2100), 30000});
  writePng(deep, path("deep.png"));
  runTool({"/usr/bin/avifenc", "-s", "10", "-d", "10", "-l", path("deep.png"), path("deep.avif")});
  const LoadedImage native = loadFile(path("deep.avif"), [](TIOParams& p) { p.NativePixelFormat = true; });
  ASSERT_TRUE(native.ok) << native.error;
  EXPECT_EQ(native.bitmap->PixelFormat(), ie48RGB);
  EXPECT_EQ(native.params.BitsPerSample, 10);
  runTool({"/usr/bin/avifdec", "-d", "16", path("deep.avif"), path("avifdec16.png")});
  const std::vector<uint8_t> theirs = imageMagickRGB(path("avifdec16.png"), 16), ours = rgbBytes(*native.bitmap, 16);
  ASSERT_EQ(theirs.size(), ours.size());
  int largest = 0;
  // Both buffers hold 16-bit samples high byte first, so each pair is joined before comparing; one
  // 10-bit level spans 65536 / 1024 = 64.
  for (size_t i = 0; i + 1 < ours.size(); i += 2)
    largest = std::max(largest, std::abs((ours[i] << 8 | ours[i + 1]) - (theirs[i] << 8 | theirs[i + 1])));
  EXPECT_LE(largest, 64) << "within one 10-bit level";
  const LoadedImage eight = loadFile(path("deep.avif"));
  EXPECT_EQ(eight.bitmap->PixelFormat(), ie24RGB) << "8 bits unless asked";
}

TEST_F(AvifOracle, WhatWeWriteDecodesInAvifdec) {
  TIEBitmap picture = smoothPicture(64, 48);
  addAlphaBands(picture);
  writePng(picture, path("source.png"));
  for (int quality : {100, 80, 40}) {
    SCOPED_TRACE(quality);
    TIEBitmap copy(picture);
    TImageIO io(&copy);
    io.Params().AVIF_Quality = quality;
    io.Params().AVIF_Speed = 10;
    ASSERT_TRUE(io.SaveToFile(path("ours.avif"))) << io.LastError();
    const LoadedImage theirs = decodedByAvifdec(path("ours.avif"));
    ASSERT_TRUE(theirs.ok);
    if (quality == 100) {
      EXPECT_EQ(largestDifference(*theirs.bitmap, picture), 0);
      continue;
    }
    // As faithful as avifenc at the same quantizer.
    const std::string q = std::to_string((100 - quality) * 63 / 100);
    runTool({"/usr/bin/avifenc", "-s", "10", "-y", quality >= 90 ? "444" : "420", "--min", q, "--max", q, "-r", "full",
             path("source.png"), path("avifenc.avif")});
    const double reference = psnr(*decodedByAvifdec(path("avifenc.avif")).bitmap, picture);
    // Our file may lose at most 1 dB of PSNR against avifenc's at that quantizer.
    EXPECT_GE(psnr(*theirs.bitmap, picture), reference - 1.0);
  }
}

// avifdec --info lists "Decoded frame [k] [pts ...] [duration D.DD (n timescales)]".
std::vector<double> durationsByAvifdec(const std::string& file) {
  const auto info = run({"/usr/bin/avifdec", "--info", file});
  std::vector<double> durations;
  // Captures the duration in seconds from each decoded-frame line.
  const std::regex row(R"(Decoded frame \[\d+\].*\[duration ([0-9.]+))");
  std::smatch m;
  std::istringstream lines(info.output);
  for (std::string line; std::getline(lines, line);)
    if (std::regex_search(line, m, row)) durations.push_back(std::stod(m[1]));
  return durations;
}

TEST_F(AvifOracle, SequencesHaveTheFramesAndDurationsAvifdecLists) {
  const TRGB colours[] = {{200, 20, 20}, {20, 200, 20}, {20, 20, 200}};
  // With a timescale of 100, durations of 10, 20 and 30 ticks are 0.1, 0.2 and 0.3 seconds.
  std::vector<std::string> argv{"/usr/bin/avifenc", "-s", "10", "-l", "--timescale", "100"};
  for (int k = 0; k < 3; ++k) {
    TIEBitmap frame(32, 24, ie24RGB);
    frame.Fill(rgbToColor(colours[k]));
    writePng(frame, path("f" + std::to_string(k) + ".png"));
    argv.insert(argv.end(), {"--duration", std::to_string(10 * (k + 1)), path("f" + std::to_string(k) + ".png")});
  }
  argv.push_back(path("seq.avif"));
  runTool(argv);
  const std::vector<double> listed = durationsByAvifdec(path("seq.avif"));
  ASSERT_EQ(listed.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const LoadedImage frame = loadFile(path("seq.avif"), [k](TIOParams& p) { p.SetImageIndex(k); });
    ASSERT_TRUE(frame.ok) << frame.error;
    EXPECT_EQ(frame.params.ImageCount(), 3);
    // Seconds become hundredths with rounding: 0.2 * 100 + 0.5 gives 20.
    EXPECT_EQ(frame.params.GIF_DelayTime, int(listed[size_t(k)] * 100 + 0.5));
    EXPECT_EQ(frame.bitmap->GetPixels(5, 5), colours[k]);
  }
}

TEST_F(AvifOracle, TheColourDescriptionBecomesAProfile) {
  writePng(smoothPicture(16, 16), path("s.png"));
  struct Case {
    const char* cicp;
    bool profile;
  };
  const Case cases[] = {{"1/13/6", false}, {"12/13/6", true}, {"9/16/9", false}, {"9/1/9", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cicp);
    // --ignore-icc keeps any profile in the PNG out of the file, so only the CICP values can lead
    // to a profile.
    runTool({"/usr/bin/avifenc", "-s", "10", "--cicp", c.cicp, "--ignore-icc", path("s.png"), path("c.avif")});
    const LoadedImage loaded = loadFile(path("c.avif"));
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(!loaded.bitmap->ColorProfile().IsEmpty(), c.profile) << "sRGB needs none; PQ has no ICC equivalent";
    if (c.profile) EXPECT_TRUE(loaded.bitmap->ColorProfile().IsValid());
  }
}

TEST_F(AvifOracle, TheContainersRotationTurnsThePicture) {
  TIEBitmap picture = smoothPicture(40, 20);
  writePng(picture, path("s.png"));
  // --irot 1 turns the 40 x 20 source into a 20 x 40 picture.
  runTool({"/usr/bin/avifenc", "-s", "10", "-l", "--irot", "1", path("s.png"), path("r.avif")});
  const LoadedImage turned = loadFile(path("r.avif"));
  ASSERT_TRUE(turned.ok) << turned.error;
  ASSERT_EQ(turned.bitmap->Width(), 20);
  ASSERT_EQ(turned.bitmap->Height(), 40);
  // A quarter turn anti-clockwise: the top right corner comes to the top left.
  EXPECT_EQ(turned.bitmap->GetPixels(0, 0), picture.GetPixels(39, 0));
  // The bottom right of the turned picture is the bottom left of the source.
  EXPECT_EQ(turned.bitmap->GetPixels(19, 39), picture.GetPixels(0, 19));
}

TEST_F(AvifOracle, DamagedFilesFailWithoutAPicture) {
  writePng(smoothPicture(64, 48), path("s.png"));
  runTool({"/usr/bin/avifenc", "-s", "10", path("s.png"), path("s.avif")});
  const std::vector<uint8_t> good = readFile(path("s.avif"));
  // Cuts lose the last 10 bytes, half the file, or all but the first 40 bytes.
  for (size_t cut : {good.size() - 10, good.size() / 2, size_t(40)}) {
    SCOPED_TRACE(cut);
    std::vector<uint8_t> bytes(good.begin(), good.begin() + std::ptrdiff_t(cut));
    const LoadedImage loaded = loadBytes(bytes, ioAVIF);
    EXPECT_FALSE(loaded.ok);
    EXPECT_FALSE(loaded.error.empty());
  }
  // The guard restores the global settings when the test ends; a budget one pixel below 64 * 48 =
  // 3072 must reject the intact file.
  SettingsGuard settings;
  IEGlobalSettings().MaxImagePixels = 64 * 48 - 1;
  EXPECT_FALSE(loadBytes(good, ioAVIF).ok) << "beyond the pixel budget";
}

}  // namespace
}  // namespace vm::test
