// Row layout, allocation and storage of TIEBitmap: padded rows, top-row-first addressing,
// the reallocation rules, and storage in a mapped temporary file that leaves nothing behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "image/bitmap.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

TEST(BitmapLayout, RowsArePaddedToFourBytes) {
  struct Case {
    int width;
    TIEPixelFormat format;
    int64_t rowLen;
  };
  const Case cases[] = {
      {1, ie1g, 4},     {32, ie1g, 4},     {33, ie1g, 8},     {7, ie8p, 8},     {4, ie8g, 4},
      {3, ie16g, 8},    {3, ie24RGB, 12},  {4, ie24RGB, 12},  {1, ie32f, 4},    {2, ieCMYK, 8},
      {5, ie48RGB, 32}, {2, ieCIELab, 8},  {1, ie32RGB, 4},   {6000, ie24RGB, 18000},
  };
  for (const Case& c : cases) {
    TIEBitmap bitmap(c.width, 2, c.format);
    EXPECT_EQ(bitmap.RowLen(), c.rowLen) << pixelFormatName(c.format) << " x " << c.width;
    EXPECT_EQ(bitmap.BitCount(), bitCountOf(c.format));
    EXPECT_EQ(bitmap.Scanline(0) - bitmap.Scanline(1), c.rowLen) << "rows are stored bottom-up, one RowLen apart";
  }
}

TEST(BitmapLayout, AllocateRefusesWhatItCannotHold) {
  struct Case {
    int width, height;
    TIEPixelFormat format;
  };
  for (const Case& c : {Case{0, 5, ie24RGB}, Case{5, 0, ie8g}, Case{-1, 5, ie8g}, Case{5, 5, ienull},
                        Case{1 << 30, 1 << 30, ie1g}}) {
    TIEBitmap bitmap(4, 4, ie24RGB);
    EXPECT_FALSE(bitmap.Allocate(c.width, c.height, c.format)) << c.width << " x " << c.height;
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_EQ(bitmap.PixelFormat(), ienull);
  }
}

TEST(BitmapLayout, SameSizeAndFormatKeepsThePixelsUntilAnAssign) {
  TIEBitmap bitmap(3, 2, ie8g);
  bitmap.AlphaChannel();
  bitmap.Scanline(1)[2] = 77;
  int changes = 0;
  bitmap.OnChanged = [&](void*) { ++changes; };
  ASSERT_TRUE(bitmap.Allocate(3, 2, ie8g));
  EXPECT_EQ(bitmap.Scanline(1)[2], 77);
  EXPECT_TRUE(bitmap.HasAlphaChannel());
  EXPECT_EQ(changes, 1) << "Allocate always ends with Changed";

  ASSERT_TRUE(bitmap.Allocate(3, 3, ie8g));
  EXPECT_FALSE(bitmap.HasAlphaChannel()) << "a reallocation drops the alpha plane";

  TIEBitmap other(3, 3, ie8g);
  other.Fill(5);
  bitmap.Assign(other);
  bitmap.AlphaChannel();
  ASSERT_TRUE(bitmap.Allocate(3, 3, ie8g));
  EXPECT_FALSE(bitmap.HasAlphaChannel()) << "the first Allocate after Assign reallocates";
}

TEST(BitmapLayout, SizeSettersKeepTheFormatAndClearEmpties) {
  TIEBitmap bitmap(2, 2, ie16g);
  bitmap.SetWidth(5);
  bitmap.SetHeight(7);
  EXPECT_EQ(bitmap.Width(), 5);
  EXPECT_EQ(bitmap.Height(), 7);
  EXPECT_EQ(bitmap.PixelFormat(), ie16g);
  bitmap.Clear();
  EXPECT_TRUE(bitmap.IsEmpty());
  EXPECT_EQ(bitmap.PixelFormat(), ienull);
}

// Points TMPDIR at a scratch folder for the life of the object.
class TempDirOverride {
 public:
  explicit TempDirOverride(const std::filesystem::path& dir) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TempDirOverride() {
    if (old_.empty()) ::unsetenv("TMPDIR");
    else ::setenv("TMPDIR", old_.c_str(), 1);
  }

 private:
  std::string old_;
};

TEST(BitmapStorage, LargeImagesLiveInATemporaryFileThatLeavesNothingBehind) {
  ScratchDir scratch;
  TempDirOverride tmp(scratch.path());
  {
    TIEBitmap bitmap;
    bitmap.SetMinFileSize(0);  // every image counts as large
    ASSERT_TRUE(bitmap.Allocate(301, 211, ie24RGB));
    EXPECT_EQ(bitmap.Location(), ieFile);

    // Two rows held at once stay valid and distinct.
    uint8_t* top = bitmap.GetRow(0);
    uint8_t* bottom = bitmap.GetRow(210);
    std::memset(top, 0x11, size_t(bitmap.RowLen()));
    std::memset(bottom, 0x22, size_t(bitmap.RowLen()));
    EXPECT_EQ(top[0], 0x11);
    EXPECT_EQ(bottom[902], 0x22);
    bitmap.FreeRow(0);
    bitmap.FreeRow(210);
    EXPECT_EQ(bitmap.GetPixels(300, 0), (TRGB{0x11, 0x11, 0x11}));
    EXPECT_EQ(bitmap.GetPixels(300, 210), (TRGB{0x22, 0x22, 0x22}));

    // The alpha plane of a large image goes to a file too.
    EXPECT_EQ(bitmap.AlphaChannel()->Location(), ieFile);

    TIEBitmap copy(bitmap);
    EXPECT_TRUE(samePixels(copy, bitmap));
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path())) << "the temporary files have no name";
  }
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

TEST(BitmapStorage, FallsBackToMemoryWhenNoTemporaryFileCanBeMade) {
  ScratchDir scratch;
  TempDirOverride tmp(scratch / "missing");
  TIEBitmap bitmap;
  bitmap.SetMinFileSize(0);
  ASSERT_TRUE(bitmap.Allocate(64, 64, ie8g));
  EXPECT_EQ(bitmap.Location(), ieMemory);
  bitmap.Fill(9);
  EXPECT_EQ(bitmap.GetPixels_ie8(63, 63), 9);
}

TEST(BitmapStorage, SmallImagesStayInAlignedMemory) {
  TIEBitmap bitmap(17, 3, ie24RGB);
  EXPECT_EQ(bitmap.Location(), ieMemory);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(bitmap.Scanline(bitmap.Height() - 1)) % 64, 0u)
      << "the block (whose first stored row is the bottom one) is aligned to 64 bytes";
}

// Large fresh images have their pages faulted in by a helper thread while the caller fills
// them: whatever the caller writes, in any order and at once, must stay as written, and
// dropping the image at once must not wait for or race with the helper.
TEST(BitmapStorage, LargeImagesKeepWhatTheCallerWritesWhilePagesAreFaultedIn) {
  for (int round = 0; round < 3; ++round) {
    TIEBitmap bitmap(4096, 4096, ie32RGB);  // 64 MB
    ASSERT_EQ(bitmap.Location(), ieMemory);
    for (int y = bitmap.Height() - 1; y >= 0; y -= 7) std::memset(bitmap.Scanline(y), 0x5a + round, 16384);
    for (int y = bitmap.Height() - 1; y >= 0; y -= 7)
      ASSERT_EQ(bitmap.Scanline(y)[16383], 0x5a + round) << "row " << y << " lost what was written";
  }
  for (int round = 0; round < 4; ++round) TIEBitmap(4096, 4096, ie24RGB);
}

}  // namespace
}  // namespace vm::test
