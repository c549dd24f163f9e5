// The Targa reader against files written by netpbm's pamtotga (with and without RLE and colour
// map) and by ImageMagick; the expected image is the outside tool's own decoding.
#include <gtest/gtest.h>

#include "io/file_types.h"
#include "support/raster_test_support.h"

namespace vm::test {
namespace {

const std::string kConvert = "/usr/bin/convert";
// ImageMagick keeps a Targa's rows in file order and notes the origin as an orientation.
const std::vector<std::string> kUpright = {"-auto-orient"};

// The file decoded by netpbm's tgatoppm, read back through our PPM reader.
TIEBitmap decodedByTgatoppm(const ScratchDir& dir, const std::filesystem::path& tga) {
  const CommandResult result = run({"/usr/bin/tgatoppm", tga.string()});
  EXPECT_EQ(result.exitCode, 0);
  writeFile(dir / "netpbm.ppm", result.output);
  return loadRGB(dir / "netpbm.ppm");
}

TEST(TgaTools, PamtotgaFilesReadAsNetpbmDecodesThem) {
  ScratchDir dir;
  const auto colour = dir / "colour.ppm", few = dir / "few.ppm", grey = dir / "grey.pgm";
  ASSERT_EQ(run({kConvert, "-size", "29x9", "-seed", "6", "plasma:fractal", "-depth", "8", colour.string()}).exitCode, 0);
  ASSERT_EQ(run({kConvert, colour.string(), "-colors", "40", "-depth", "8", few.string()}).exitCode, 0);
  ASSERT_EQ(run({kConvert, colour.string(), "-colorspace", "gray", "-depth", "8", grey.string()}).exitCode, 0);
  struct Case {
    std::vector<std::string> options;
    const std::filesystem::path* source;
    int tolerance;  // 5-bit map entries: 0..248 here, 0..255 in netpbm
  } cases[] = {
      {{"-rgb"}, &colour, 0},          {{"-rgb", "-norle"}, &colour, 0}, {{"-cmap"}, &few, 0},
      {{"-cmap", "-norle"}, &few, 0},  {{"-cmap16"}, &few, 7},           {{"-mono"}, &grey, 0},
      {{"-mono", "-norle"}, &grey, 0}, {{"-cmap"}, &grey, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options[0] + (c.options.size() > 1 ? " " + c.options[1] : "") + " " + c.source->filename().string());
    std::vector<std::string> args = {"/usr/bin/pamtotga"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(c.source->string());
    const CommandResult result = run(args);
    ASSERT_EQ(result.exitCode, 0);
    const auto tga = dir / "out.tga";
    writeFile(tga, result.output);
    EXPECT_LE(maxChannelDifference(loadRGB(tga, ioTGA), decodedByTgatoppm(dir, tga)), c.tolerance);
  }
}

TEST(TgaTools, ImageMagickFilesReadAsItDecodesThem) {
  ScratchDir dir;
  const auto source = dir / "src.ppm";
  ASSERT_EQ(run({kConvert, "-size", "29x9", "-seed", "6", "plasma:fractal", "-depth", "8", source.string()}).exitCode, 0);
  const std::vector<std::string> options[] = {{}, {"-compress", "RLE"}, {"-type", "palette"}, {"-type", "grayscale"},
                                              {"-flip"}};
  for (const auto& option : options) {
    SCOPED_TRACE(option.empty() ? "default" : option[0]);
    std::vector<std::string> args = {kConvert, source.string()};
    args.insert(args.end(), option.begin(), option.end());
    args.push_back((dir / "out.tga").string());
    ASSERT_EQ(run(args).exitCode, 0);
    const auto tga = dir / "out.tga";
    EXPECT_EQ(maxChannelDifference(loadRGB(tga, ioTGA), decodedByImageMagick(dir, tga.string(), false, kUpright)), 0);
  }
  const auto alpha = dir / "alpha.tga";
  ASSERT_EQ(run({kConvert, "-size", "19x5", "gradient:red-blue", "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel",
                 "-compress", "RLE", alpha.string()}).exitCode, 0);
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  ASSERT_TRUE(io.LoadFromFile(alpha, ioTGA)) << io.LastError();
  ASSERT_TRUE(bitmap.HasAlphaChannel());
  EXPECT_EQ(maxChannelDifference(alphaAsRGB(bitmap), decodedByImageMagick(dir, alpha.string(), true, kUpright)), 0);
}

}  // namespace
}  // namespace vm::test
