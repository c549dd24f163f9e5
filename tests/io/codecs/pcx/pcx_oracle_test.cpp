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

}  // namespace
}  // namespace vm::test
