// WebP against the reference tools: files cwebp and img2webp write read as dwebp decodes them
// (and lossless ones as their source), what we write decodes in dwebp, animations have the
// frames and delays webpmux lists, and the profile chunk travels both ways.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "support/library_codec_support.h"

namespace vm::test {
namespace {

// Each test gets its own ScratchDir in dir_, and path() joins a file name onto it, so cwebp,
// dwebp, webpmux and our codec all read and write the same files by name.
class WebPOracle : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // dwebp's decoding of a file, read back through our PNG reader.
  LoadedImage decodedByDwebp(const std::string& webp) {
    // dwebp always writes to the same dwebp.png, so each call overwrites the previous decoding;
    // every caller uses the result before the next call.
    runTool({"/usr/bin/dwebp", "-quiet", webp, "-o", path("dwebp.png")});
    return loadFile(path("dwebp.png"));
  }
  ScratchDir dir_;
};

TEST_F(WebPOracle, FilesOfCwebpReadAsDwebpDecodesThem) {
  // The alpha and opaque sources share the size 97x61, so each cwebp mode is tried on a picture
  // with alpha bands and on one without.
  TIEBitmap picture = smoothPicture(97, 61);
  addAlphaBands(picture);
  writePng(picture, path("alpha.png"));
  TIEBitmap opaque = smoothPicture(97, 61);
  writePng(opaque, path("opaque.png"));
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* source;
    bool lossless;
  };
  const Case cases[] = {
      {"lossless with alpha", {"-lossless", "-exact"}, "alpha.png", true},
      {"lossless", {"-lossless"}, "opaque.png", true},
      {"lossy", {"-q", "75"}, "opaque.png", false},
      {"lossy with alpha", {"-q", "90", "-alpha_q", "100"}, "alpha.png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Arguments go in the order tool, -quiet, the case's options, source, -o output; every case
    // overwrites the same in.webp.
    std::vector<std::string> argv{"/usr/bin/cwebp", "-quiet"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.insert(argv.end(), {path(c.source), "-o", path("in.webp")});
    runTool(argv);
    const LoadedImage ours = loadFile(path("in.webp"));
    ASSERT_TRUE(ours.ok) << ours.error;
    EXPECT_EQ(ours.params.FileType, ioWEBP);
    // The lossless flag our reader reports must match the mode cwebp was told to use.
    EXPECT_EQ(ours.params.WEBP_Lossless, c.lossless);
    // Every case, lossy ones too, must match dwebp's decoding exactly, with a largest difference
    // of 0.
    EXPECT_EQ(largestDifference(*ours.bitmap, *decodedByDwebp(path("in.webp")).bitmap), 0) << "as dwebp decodes it";
    // Against the PNG source, lossless cases may differ by at most 1 in any sample.
    if (c.lossless) EXPECT_LE(largestDifference(*ours.bitmap, *loadFile(path(c.source)).bitmap), 1) << "as the source";
  }
}

// Lossless files decode to the bitmap; lossy ones as faithfully as cwebp's at the same quality.
TEST_F(WebPOracle, WhatWeWriteDecodesInDwebp) {
  TIEBitmap picture = smoothPicture(80, 50);
  addAlphaBands(picture);
  TIEBitmap opaque = smoothPicture(80, 50);
  writePng(opaque, path("opaque.png"));
  struct Case {
    const char* name;
    TIEBitmap* bitmap;
    bool lossless;
    int quality;
  };
  const Case cases[] = {
      {"lossless with alpha", &picture, true, 80},
      {"lossless", &opaque, true, 10},
      {"lossy at 90", &opaque, false, 90},
      {"lossy at 20", &opaque, false, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The save goes through a copy, and c.bitmap stays the reference that the decoded pixels are
    // compared with.
    TIEBitmap copy(*c.bitmap);
    TImageIO io(&copy);
    io.Params().WEBP_Lossless = c.lossless;
    io.Params().WEBP_Quality = c.quality;
    // The quality of 10 in the second lossless case still has to give exact pixels below.
    ASSERT_TRUE(io.SaveToFile(path("ours.webp"))) << io.LastError();
    const LoadedImage theirs = decodedByDwebp(path("ours.webp"));
    ASSERT_TRUE(theirs.ok);
    if (c.lossless) {
      EXPECT_EQ(largestDifference(*theirs.bitmap, *c.bitmap), 0);
    } else {
      // For lossy cases, cwebp encodes the same opaque picture at the same quality, and dwebp
      // decodes both files.
      runTool({"/usr/bin/cwebp", "-quiet", "-q", std::to_string(c.quality), path("opaque.png"), "-o", path("cwebp.webp")});
      const double reference = psnr(*decodedByDwebp(path("cwebp.webp")).bitmap, *c.bitmap);
      // Ours may fall at most 0.5 dB short of cwebp's PSNR. For example, if cwebp's file scores
      // 38.0 dB, ours must reach 37.5.
      EXPECT_GE(psnr(*theirs.bitmap, *c.bitmap), reference - 0.5);
    }
  }
}

// webpmux -info lists "frame width height alpha x_offset y_offset duration dispose blend ...".
std::vector<int> durationsByWebpmux(const std::string& file) {
  // The output is parsed as it comes, and only the rows that match the pattern below are used.
  const auto info = run({"/usr/bin/webpmux", "-info", file});
  std::vector<int> durations;
  // Index and colon, width, height, alpha word, x and y offsets, then the captured duration. A row
  // "  2:  30  20  no  0  0  1000 ..." gives 1000; the header line has no index and colon, so it
  // is skipped.
  const std::regex row(R"(^\s*\d+:\s+\d+\s+\d+\s+\w+\s+\d+\s+\d+\s+(\d+))");
  std::smatch m;
  std::istringstream lines(info.output);
  for (std::string line; std::getline(lines, line);)
    if (std::regex_search(line, m, row)) durations.push_back(std::stoi(m[1]));
  return durations;
}

TEST_F(WebPOracle, AnimationsHaveTheFramesAndDelaysWebpmuxLists) {
  const TRGB colours[] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
  std::vector<std::string> argv{"/usr/bin/img2webp", "-loop", "3"};
  const int delays[] = {40, 250, 1000};
  // Frame k has a solid colour and a grey run on row 10 from x 0 to k*5. Frame 0 marks 1 pixel and
  // frame 2 marks 11, so each frame can be told from the others.
  for (int k = 0; k < 3; ++k) {
    TIEBitmap frame(30, 20, ie24RGB);
    frame.Fill(rgbToColor(colours[k]));
    for (int x = 0; x <= k * 5; ++x) frame.SetPixels_ie24RGB(x, 10, TRGB{9, 9, 9});
    const std::string name = path("f" + std::to_string(k) + ".png");
    writePng(frame, name);
    argv.insert(argv.end(), {"-d", std::to_string(delays[k]), "-lossless", name});
  }
  argv.insert(argv.end(), {"-o", path("anim.webp")});
  runTool(argv);
  const std::vector<int> listed = durationsByWebpmux(path("anim.webp"));
  // Three rows means img2webp kept every frame, and listed can be indexed by k below.
  ASSERT_EQ(listed.size(), 3u);

  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const LoadedImage frame = loadFile(path("anim.webp"), [k](TIOParams& p) { p.SetImageIndex(k); });
    ASSERT_TRUE(frame.ok) << frame.error;
    EXPECT_EQ(frame.params.ImageCount(), 3);
    EXPECT_TRUE(frame.params.WEBP_Animated);
    EXPECT_EQ(frame.params.WEBP_LoopCount, 3);
    // GIF_DelayTime times 10 must equal webpmux's duration. For example, the 250 ms frame must
    // read as 25.
    EXPECT_EQ(frame.params.GIF_DelayTime * 10, listed[size_t(k)]) << "the delay as GIF frames give it";
    // The pixel at (29,0) lies outside the grey run, so it shows the frame's fill colour.
    EXPECT_EQ(frame.bitmap->GetPixels(29, 0), colours[k]);
    EXPECT_EQ(frame.bitmap->GetPixels(k * 5, 10), (TRGB{9, 9, 9}));
  }
  // Index 3 is one past the last frame, so this load has to fail.
  const LoadedImage past = loadFile(path("anim.webp"), [](TIOParams& p) { p.SetImageIndex(3); });
  EXPECT_FALSE(past.ok) << "no fourth frame";
}

TEST_F(WebPOracle, TheColourProfileChunkTravelsBothWays) {
  // A profile webpmux puts in is read; one we write comes out of webpmux as it went in.
  const auto profile = readFile("/usr/share/color/icc/colord/AdobeRGB1998.icc");
  ASSERT_FALSE(profile.empty());
  writeFile(dir_ / "profile.icc", profile);
  TIEBitmap picture = smoothPicture(20, 10);
  writePng(picture, path("p.png"));
  // cwebp makes a plain lossless file, and webpmux then adds the profile chunk to a copy of it.
  runTool({"/usr/bin/cwebp", "-quiet", "-lossless", path("p.png"), "-o", path("plain.webp")});
  runTool({"/usr/bin/webpmux", "-set", "icc", path("profile.icc"), path("plain.webp"), "-o", path("icc.webp")});
  const LoadedImage withProfile = loadFile(path("icc.webp"));
  ASSERT_TRUE(withProfile.ok) << withProfile.error;
  // The profile read must equal the .icc file byte for byte.
  EXPECT_EQ(withProfile.bitmap->ColorProfile().Raw(), profile);

  // The bitmap that carries the read profile is saved again, and webpmux extracts the chunk from
  // our file into out.icc.
  TImageIO io(withProfile.bitmap.get());
  ASSERT_TRUE(io.SaveToFile(path("ours.webp"))) << io.LastError();
  runTool({"/usr/bin/webpmux", "-get", "icc", path("ours.webp"), "-o", path("out.icc")});
  EXPECT_EQ(readFile(path("out.icc")), profile);
}

}  // namespace
}  // namespace vm::test
