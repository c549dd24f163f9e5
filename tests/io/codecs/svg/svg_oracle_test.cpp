// SVG drawings rendered at the size asked, against rsvg-convert: the same picture within the
// difference two anti-aliasing renderers have, the raster size rule, the budget.
#include <gtest/gtest.h>

#include "io/codecs/svg/svg_format.h"
#include "support/library_codec_support.h"

namespace vm::test {
namespace {

// The 120 by 60 drawing has a red square on the left, a half-transparent blue circle and a green
// line. The top-right pixel, at (119, 0), lies outside the circle, whose top is at y = 5.
constexpr const char* kDrawing =
    "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"60\" viewBox=\"0 0 120 60\">"
    "<rect x=\"0\" y=\"0\" width=\"60\" height=\"60\" fill=\"#d02020\"/>"
    "<circle cx=\"90\" cy=\"30\" r=\"25\" fill=\"#2040e0\" fill-opacity=\"0.5\"/>"
    "<path d=\"M 10 50 L 50 10\" stroke=\"#00a000\" stroke-width=\"4\"/></svg>\n";

class SvgOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    installSvgImport();
    writeFile(dir_ / "d.svg", std::string(kDrawing));
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  ScratchDir dir_;
};

TEST_F(SvgOracle, RenderedAtTheAskedSizeAsRsvgRendersIt) {
  struct Case {
    int askedWidth, askedHeight;
    int width, height;
  };
  // An asked size of -1 means not given. A single side keeps the 2:1 ratio, so a width of 480
  // gives a height of 240 and a height of 30 gives a width of 60. Giving both sides sets the size
  // exactly, even when it changes the shape.
  const Case cases[] = {{-1, -1, 120, 60}, {480, -1, 480, 240}, {-1, 30, 60, 30}, {200, 200, 200, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.askedWidth) + " x " + std::to_string(c.askedHeight));
    const LoadedImage ours = loadFile(path("d.svg"), [&](TIOParams& p) {
      p.SVG_Width = c.askedWidth;
      p.SVG_Height = c.askedHeight;
    });
    ASSERT_TRUE(ours.ok) << ours.error;
    EXPECT_EQ(ours.params.FileType, ioSVG);
    ASSERT_EQ(ours.bitmap->Width(), c.width);
    ASSERT_EQ(ours.bitmap->Height(), c.height);
    EXPECT_EQ(ours.params.OriginalWidth, 120);
    EXPECT_EQ(ours.bitmap->AlphaChannelOpt()->GetPixels_ie8(c.width - 1, 0), 0) << "transparent where nothing is drawn";
    runTool({"/usr/bin/rsvg-convert", "-w", std::to_string(c.width), "-h", std::to_string(c.height), path("d.svg"), "-o",
             path("rsvg.png")});
    // Both over white, so that the colours under transparent pixels do not count.
    const LoadedImage theirs = loadFile(path("rsvg.png"));
    ours.bitmap->RemoveAlphaChannel(true);
    theirs.bitmap->RemoveAlphaChannel(true);
    // 30 dB of PSNR allows for the edge differences between two anti-aliasing renderers while
    // still failing on a wrong picture.
    EXPECT_GE(psnr(*ours.bitmap, *theirs.bitmap), 30);
  }
}

TEST_F(SvgOracle, TheLargerSideIsBoundedAndTheBudgetRefuses) {
  SettingsGuard settings;
  // MaxImageEMFSize caps the larger side. An asked width of 3000 becomes 300, and the height keeps
  // the ratio at 150.
  IEGlobalSettings().MaxImageEMFSize = 300;
  const LoadedImage bounded = loadFile(path("d.svg"), [](TIOParams& p) { p.SVG_Width = 3000; });
  ASSERT_TRUE(bounded.ok) << bounded.error;
  EXPECT_EQ(bounded.bitmap->Width(), 300);
  EXPECT_EQ(bounded.bitmap->Height(), 150);
  // One pixel below 120 x 60 = 7200, the default-size render is refused.
  IEGlobalSettings().MaxImagePixels = 120 * 60 - 1;
  EXPECT_FALSE(loadFile(path("d.svg")).ok);
}

TEST_F(SvgOracle, TextThatIsNoDrawingFails) {
  // These are an unclosed tag, an svg element with no size and no content, and an svg inside an
  // html document. None of them may load.
  for (const char* text : {"<svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", "<html><svg></html>"}) {
    SCOPED_TRACE(text);
    const std::string s(text);
    const LoadedImage loaded = loadBytes(std::vector<uint8_t>(s.begin(), s.end()), ioSVG);
    EXPECT_FALSE(loaded.ok);
  }
}

}  // namespace
}  // namespace vm::test
