// The PCX reader against files written by netpbm's ppmtopcx in each of its plane layouts and
// by ImageMagick; the expected image is the source (ppmtopcx is lossless for what it accepts)
// or ImageMagick's own decoding.
#include <gtest/gtest.h>

#include "io/file_types.h"
#include "support/raster_test_support.h"

namespace vm::test {
namespace {

const std::string kConvert = "/usr/bin/convert";

std::filesystem::path makeSource(const ScratchDir& dir, const std::string& name, int colours) {
  const auto path = dir / (name + ".ppm");
  std::vector<std::string> args = {kConvert, "-size", "23x7", "-seed", "4", "plasma:fractal"};
  if (colours > 0) args.insert(args.end(), {"-colors", std::to_string(colours)});
  args.insert(args.end(), {"-depth", "8", path.string()});
  EXPECT_EQ(run(args).exitCode, 0);
  return path;
}

TEST(PcxTools, PpmtopcxLayoutsReadAsTheirSource) {
  ScratchDir dir;
  struct Case {
    const char* option;
    int colours;  // of the source; 0: a full-colour image
  } cases[] = {
      {"", 2},  {"", 4},          {"", 7},          {"", 16},      {"-packed", 2},   {"-packed", 4},  {"-packed", 13},
      {"-planes=2", 4}, {"-planes=3", 6}, {"-planes=4", 3}, {"-8bit", 9}, {"-8bit", 200}, {"-24bit", 0}, {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " with " + std::to_string(c.colours) + " colours");
    const auto source = makeSource(dir, "src" + std::to_string(c.colours), c.colours);
    std::vector<std::string> args = {"/usr/bin/ppmtopcx"};
    if (*c.option) args.push_back(c.option);
    args.push_back(source.string());
    const CommandResult result = run(args);
    ASSERT_EQ(result.exitCode, 0);
    writeFile(dir / "out.pcx", result.output);
    EXPECT_EQ(maxChannelDifference(loadRGB(dir / "out.pcx", ioPCX), loadRGB(source)), 0);
  }
}

TEST(PcxTools, ImageMagickFilesReadAsItDecodesThem) {
  ScratchDir dir;
  const auto source = makeSource(dir, "src", 0);
  const std::vector<std::string> options[] = {{}, {"-type", "palette"}, {"-colors", "16"}, {"-monochrome"}, {"-compress", "none"}};
  for (const auto& option : options) {
    SCOPED_TRACE(option.empty() ? "default" : option[0]);
    std::vector<std::string> args = {kConvert, source.string()};
    args.insert(args.end(), option.begin(), option.end());
    args.push_back((dir / "out.pcx").string());
    ASSERT_EQ(run(args).exitCode, 0);
    EXPECT_EQ(maxChannelDifference(loadRGB(dir / "out.pcx", ioPCX), decodedByImageMagick(dir, (dir / "out.pcx").string())), 0);
  }
}

TEST(PcxTools, AlphaPlaneOfImageMagickFiles) {
  ScratchDir dir;
  const auto pcx = dir / "alpha.pcx";
  ASSERT_EQ(run({kConvert, "-size", "19x5", "gradient:red-blue", "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel",
                 pcx.string()}).exitCode, 0);
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  ASSERT_TRUE(io.LoadFromFile(pcx, ioPCX)) << io.LastError();
  ASSERT_TRUE(bitmap.HasAlphaChannel());
  EXPECT_EQ(maxChannelDifference(alphaAsRGB(bitmap), decodedByImageMagick(dir, pcx.string(), true)), 0);
}

// What we write in each layout, with and without runs, reads back as its source in
// ImageMagick and netpbm.
TEST(PcxTools, OurFilesReadInImageMagickAndNetpbm) {
  ScratchDir dir;
  struct Case {
    const char* name;
    int bitsPerSample, samples, colours;  // colours of the source; 0: a full-colour image
  } cases[] = {
      {"24 bits", 8, 3, 0}, {"256 colours", 8, 1, 200}, {"16 colours", 4, 1, 16}, {"two colours", 1, 1, 2},
  };
  const auto file = dir / "ours.pcx";
  for (const auto& c : cases) {
    for (const auto compression : {ioPCX_RLE, ioPCX_UNCOMPRESSED}) {
      SCOPED_TRACE(std::string(c.name) + (compression == ioPCX_RLE ? ", RLE" : ", uncompressed"));
      // An odd width: every plane line has a pad byte.
      TIEBitmap source = c.colours ? colourStripes(41, 13, c.colours, 3) : noiseBitmap(41, 13, ie24RGB);
      writeFile(file, saveBytes(source, ioPCX, [&](TIOParams& p) {
        p.BitsPerSample = c.bitsPerSample;
        p.SamplesPerPixel = c.samples;
        p.PCX_Compression = compression;
      }));
      // ImageMagick reads 1-bit files with 1 as black, whatever their palette: netpbm judges those.
      if (c.bitsPerSample != 1) {
        EXPECT_EQ(maxChannelDifference(decodedByImageMagick(dir, file.string()), source), 0);
      }
      // pcxtoppm reads run-length encoded files only.
      if (compression == ioPCX_RLE) {
        EXPECT_EQ(maxChannelDifference(decodedByNetpbm(dir, "/usr/bin/pcxtoppm", file), source), 0);
      }
    }
  }
}

}  // namespace
}  // namespace vm::test
