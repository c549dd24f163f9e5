// The icon writer: the directory it writes for each requested size and depth, and the images
// read back through the reader.
#include <gtest/gtest.h>

#include "io/file_types.h"
#include "io/image_io.h"
#include "support/raster_test_support.h"

namespace vm::test {
namespace {

// Fixes the file type to ioICO; `setup` fills in the requested sizes and depths, and `error`
// collects a refusal.
std::vector<uint8_t> save(TIEBitmap& bitmap, const std::function<void(TIOParams&)>& setup, std::string* error = nullptr) {
  return saveBytes(bitmap, ioICO, setup, error);
}

// Noise with an alpha ramp along row 0: x * 255 / (size - 1) gives 0 at x = 0 and 255 at the last
// column, and 131 at x = 16 when size is 32. Size must be at least 2.
TIEBitmap withAlpha(int size) {
  TIEBitmap b = noiseBitmap(size, size, ie24RGB);
  for (int x = 0; x < size; ++x) b.AlphaChannel()->SetPixels_ie8(x, 0, uint8_t(x * 255 / (size - 1)));
  return b;
}

TEST(IcoWriter, DirectoryEntriesOfEachDepth) {
  TIEBitmap source = withAlpha(32);
  const auto file = save(source, [](TIOParams& p) {
    p.ICO_Sizes[0] = {16, 16};
    p.ICO_BitCount[0] = 4;
    p.ICO_Sizes[1] = {32, 32};
    p.ICO_BitCount[1] = 32;
  });
  ASSERT_GE(file.size(), 38u);
  // Byte 4 is the low byte of the image count.
  EXPECT_EQ(file[4], 2);
  // The first 16-byte directory entry starts at byte 6. It is expected to hold width 16, height
  // 16, colour count 16, the reserved byte, and planes and bit count both stored as 0 for the
  // 4-bit image.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 6, file.begin() + 14), (std::vector<uint8_t>{16, 16, 16, 0, 0, 0, 0, 0}));
  // The second entry starts at 6 + 16 = 22: 32 x 32, colour count 0, planes 1 and bit count 32.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 22, file.begin() + 30), (std::vector<uint8_t>{32, 32, 0, 0, 1, 0, 32, 0}));

  LoadedImage big = loadBytes(file, ioICO, [](TIOParams& p) { p.SetImageIndex(1); });
  ASSERT_TRUE(big.ok) << big.error;
  EXPECT_EQ(big.params.ImageCount(), 2);
  // ICO_BitCount lists every directory entry, not only the one that was loaded.
  EXPECT_EQ(big.params.ICO_BitCount[0], 4);
  EXPECT_EQ(maxChannelDifference(*big.bitmap, TIEBitmap(source)), 0);  // 32 x 32: not resampled
  // The alpha at 32 bits must also survive exactly, compared as an RGB image.
  EXPECT_EQ(maxChannelDifference(alphaAsRGB(*big.bitmap), alphaAsRGB(source)), 0);

  LoadedImage small = loadBytes(file, ioICO);
  ASSERT_TRUE(small.ok) << small.error;
  EXPECT_EQ(small.bitmap->Width(), 16);
  ASSERT_TRUE(small.bitmap->HasAlphaChannel());
  // The 4-bit image keeps transparency only through its AND mask. The ramp's alpha of 0 at column
  // 0 must come out fully transparent after scaling down to 16 pixels.
  EXPECT_EQ(small.bitmap->AlphaChannel()->GetPixels_ie8(0, 0), 0);   // alpha 0: transparent
  EXPECT_EQ(small.bitmap->AlphaChannel()->GetPixels_ie8(15, 1), 255);
}

TEST(IcoWriter, PaletteDepthsKeepTheirColours) {
  TIEBitmap source(8, 8, ie24RGB);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) source.SetPixels(x, y, TRGB{uint8_t(x * 30), uint8_t(y * 30), 99});
  for (int bits : {8, 24}) {
    const auto file = save(source, [&](TIOParams& p) {
      p.ICO_Sizes[0] = {8, 8};
      p.ICO_BitCount[0] = bits;
    });
    LoadedImage back = loadBytes(file, ioICO);
    ASSERT_TRUE(back.ok) << back.error;
    // The source has no alpha, so the expected result has no mask-derived alpha channel.
    EXPECT_FALSE(back.bitmap->HasAlphaChannel());
    EXPECT_EQ(maxChannelDifference(*back.bitmap, source), 0) << bits;
  }
}

TEST(IcoWriter, WithoutSizesTheBitmapItself) {
  TIEBitmap source = withAlpha(20);
  TIOParams params;
  // The setup only copies the parameters and sets no ICO_Sizes, so the writer must fall back to
  // the bitmap's own size.
  const auto file = save(source, [&](TIOParams& p) { params = p; });
  LoadedImage back = loadBytes(file, ioICO);
  ASSERT_TRUE(back.ok) << back.error;
  EXPECT_EQ(back.bitmap->Width(), 20);
  // The source has alpha, and the single entry is expected to be 32-bit, which keeps that alpha
  // exactly.
  EXPECT_EQ(back.params.ICO_BitCount[0], 32);
  EXPECT_EQ(maxChannelDifference(alphaAsRGB(*back.bitmap), alphaAsRGB(source)), 0);
}

// A directory entry holds sizes up to 256: larger images are refused rather than written with
// a size byte that wrapped.
TEST(IcoWriter, RefusesImagesLargerThan256) {
  // A width of 300 does not fit a directory entry, which holds at most 256.
  TIEBitmap source(300, 10, ie24RGB);
  source.Fill(0);
  std::string error;
  // A refused save returns no bytes and fills in the error message.
  EXPECT_TRUE(save(source, [](TIOParams&) {}, &error).empty());
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vm::test
