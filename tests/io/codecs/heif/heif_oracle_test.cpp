// HEIF against libheif's tools: files heif-enc writes read as heif-convert decodes them, every
// top-level image is a page with the primary first, thumbnails serve quick previews, and
// damaged files fail cleanly.
#include <gtest/gtest.h>

#include "support/library_codec_support.h"

namespace vm::test {
namespace {

// Gives each test a scratch directory; path places a file name inside it for the external tools.
class HeifOracle : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  ScratchDir dir_;
};

TEST_F(HeifOracle, FilesOfHeifEncReadAsHeifConvertDecodesThem) {
  TIEBitmap picture = smoothPicture(64, 48);
  writePng(picture, path("opaque.png"));
  TIEBitmap transparent = smoothPicture(64, 48);
  addAlphaBands(transparent);
  writePng(transparent, path("alpha.png"));
  for (const char* source : {"opaque.png", "alpha.png"}) {
    SCOPED_TRACE(source);
    runTool({"/usr/bin/heif-enc", "-q", "80", path(source), "-o", path("in.heic")});
    const LoadedImage ours = loadFile(path("in.heic"));
    ASSERT_TRUE(ours.ok) << ours.error;
    EXPECT_EQ(ours.params.FileType, ioHEIF);
    runTool({"/usr/bin/heif-convert", path("in.heic"), path("theirs.png")});
    const LoadedImage theirs = loadFile(path("theirs.png"));
    // Our decode and heif-convert's PNG may differ by at most 1 per channel. The PSNR check
    // compares both sources against the opaque picture.
    EXPECT_LE(largestDifference(*ours.bitmap, *theirs.bitmap), 1);
    EXPECT_GE(psnr(*ours.bitmap, picture), 30) << "near the source";
  }
}

TEST_F(HeifOracle, EveryTopLevelImageIsAPageAndThumbnailsServePreviews) {
  TIEBitmap first = smoothPicture(64, 48), second(40, 32, ie24RGB);
  second.Fill(rgbToColor(TRGB{20, 30, 200}));
  writePng(first, path("a.png"));
  writePng(second, path("b.png"));
  // Two inputs make two top-level images, with a.png as the primary; -t 16 asks heif-enc to add a
  // thumbnail.
  runTool({"/usr/bin/heif-enc", "-q", "90", "-t", "16", path("a.png"), path("b.png"), "-o", path("two.heic")});
  const LoadedImage page0 = loadFile(path("two.heic"));
  ASSERT_TRUE(page0.ok) << page0.error;
  EXPECT_EQ(page0.params.ImageCount(), 2);
  EXPECT_EQ(page0.bitmap->Width(), 64) << "the primary image first";
  const LoadedImage page1 = loadFile(path("two.heic"), [](TIOParams& p) { p.SetImageIndex(1); });
  ASSERT_TRUE(page1.ok) << page1.error;
  EXPECT_EQ(page1.bitmap->Width(), 40);
  EXPECT_LE(largestDifference(*page1.bitmap, second), 3);
  // Only indices 0 and 1 exist, so asking for page 2 fails.
  EXPECT_FALSE(loadFile(path("two.heic"), [](TIOParams& p) { p.SetImageIndex(2); }).ok);

  const LoadedImage thumbnail = loadFile(path("two.heic"), [](TIOParams& p) { p.GetThumbnail = true; });
  ASSERT_TRUE(thumbnail.ok) << thumbnail.error;
  // The thumbnail's longer side is 16, while OriginalWidth still reports the primary's 64.
  EXPECT_EQ(std::max(thumbnail.bitmap->Width(), thumbnail.bitmap->Height()), 16);
  EXPECT_EQ(thumbnail.params.OriginalWidth, 64) << "the image's own size stays known";
}

TEST_F(HeifOracle, DamagedFilesFailWithoutAPicture) {
  writePng(smoothPicture(64, 48), path("s.png"));
  runTool({"/usr/bin/heif-enc", "-q", "50", path("s.png"), "-o", path("s.heic")});
  const std::vector<uint8_t> good = readFile(path("s.heic"));
  // Cuts just before the end, in the middle and inside the first 40 bytes; each must fail and give
  // an error text.
  for (size_t cut : {good.size() - 10, good.size() / 2, size_t(40)}) {
    SCOPED_TRACE(cut);
    std::vector<uint8_t> bytes(good.begin(), good.begin() + std::ptrdiff_t(cut));
    const LoadedImage loaded = loadBytes(bytes, ioHEIF);
    EXPECT_FALSE(loaded.ok);
    EXPECT_FALSE(loaded.error.empty());
  }
  SettingsGuard settings;
  // One pixel under 64 × 48 = 3072, so the intact file must be refused.
  IEGlobalSettings().MaxImagePixels = 64 * 48 - 1;
  EXPECT_FALSE(loadBytes(good, ioHEIF).ok) << "beyond the pixel budget";
}

}  // namespace
}  // namespace vm::test
