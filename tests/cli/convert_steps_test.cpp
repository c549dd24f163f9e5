// vuemark-cli convert's image steps: their arguments, their order and their failures.
#include <gtest/gtest.h>

#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// Writes a 40 x 20 noise image to in.ppm; each convert call reads it and writes out.ppm, which
// result loads back.
struct ConvertFixture {
  ScratchDir dir;
  std::string in = (dir / "in.ppm").string(), out = (dir / "out.ppm").string();

  ConvertFixture() {
    TIEBitmap noise = noiseBitmap(40, 20, ie24RGB);
    TImageIO io(&noise);
    EXPECT_TRUE(io.SaveToFile(in));
  }
  // Returns only the tool's exit code; the options follow the two paths on the command line.
  int convert(const std::vector<std::string>& options) const {
    std::vector<std::string> argv{cliPath(), "convert", in, out};
    argv.insert(argv.end(), options.begin(), options.end());
    return run(argv).exitCode;
  }
  TIEBitmap result() const {
    TIEBitmap b;
    TImageIO io(&b);
    EXPECT_TRUE(io.LoadFromFileAuto(out));
    return b;
  }
};

TEST(ConvertSteps, BadArgumentsAreUsageErrors) {
  ConvertFixture f;
  const std::vector<std::vector<std::string>> cases = {
      {"--rotate", "left"}, {"--rotate", "nan"},       {"--flip", "d"},        {"--crop", "1,2,3"},
      {"--crop", "1,2,0,4"}, {"--crop", "-1,0,4,4"},   {"--resize", "abc"},    {"--resize", "-5%"},
      {"--resize", "x"},     {"--filter", "lanczos"},  {"--rotate"},           {"--size", "3"},
  };
  // Each case must exit 1; a case without a value prints an empty second part.
  for (const auto& c : cases) EXPECT_EQ(f.convert(c), 1) << c[0] << " " << (c.size() > 1 ? c[1] : "");
}

TEST(ConvertSteps, ImpossibleStepsFailWithoutWriting) {
  ConvertFixture f;
  // The crop starts at (100, 100), outside the 40 x 20 image, so nothing is left: exit 4 and no
  // output.
  EXPECT_EQ(f.convert({"--crop", "100,100,5,5"}), 4);
  EXPECT_EQ(f.convert({"--resize", "2000000000x2000000000"}), 4);
  EXPECT_EQ(f.convert({"--resize", "1000000%"}), 4);
  EXPECT_FALSE(std::filesystem::exists(f.out));
}

TEST(ConvertSteps, SizesAfterEachStepInOrder) {
  struct Case {
    std::vector<std::string> options;
    int width, height;
  };
  // From 40 x 20: 50% gives 20 x 10; x10 fixes the height and keeps the ratio; 10 fixes the width,
  // giving 10 x 5; a 0 width stays 40; 1% rounds up to 1 x 1. Order matters: rotating first gives
  // 20 x 40, cropped to 10 x 40, while cropping first is clipped to 10 x 20 and then rotated to 20
  // x 10.
  const Case cases[] = {
      {{"--resize", "50%"}, 20, 10},
      {{"--resize", "x10"}, 20, 10},
      {{"--resize", "10"}, 10, 5},
      {{"--resize", "0x7"}, 40, 7},
      {{"--resize", "1%"}, 1, 1},  // never below one pixel
      {{"--rotate", "90", "--crop", "0,0,10,40"}, 10, 40},
      {{"--crop", "0,0,10,40", "--rotate", "90"}, 20, 10},
      {{"--crop", "30,10,100,100"}, 10, 10},  // clipped to the image
      {{"--rotate", "45"}, 44, 44},
      {{"--resize", "80x40", "--filter", "lanczos3", "--flip", "h"}, 80, 40},
  };
  for (const Case& c : cases) {
    ConvertFixture f;
    ASSERT_EQ(f.convert(c.options), 0) << c.options[0] << " " << c.options[1];
    const TIEBitmap b = f.result();
    EXPECT_EQ(b.Width(), c.width) << c.options[0] << " " << c.options[1];
    EXPECT_EQ(b.Height(), c.height) << c.options[0] << " " << c.options[1];
  }
}

// The filter applies to the resize whether it is given before or after it, and bspline changes the
// pixels compared with the default.
TEST(ConvertSteps, FilterIsASettingOfEveryResize) {
  ConvertFixture before, after, none;
  ASSERT_EQ(before.convert({"--filter", "bspline", "--resize", "17x9"}), 0);
  ASSERT_EQ(after.convert({"--resize", "17x9", "--filter", "bspline"}), 0);
  ASSERT_EQ(none.convert({"--resize", "17x9"}), 0);
  EXPECT_TRUE(samePixels(before.result(), after.result()));
  EXPECT_FALSE(samePixels(before.result(), none.result()));
}

}  // namespace
}  // namespace vm::test
