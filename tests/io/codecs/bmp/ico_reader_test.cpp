// The icon and cursor readers on directories built byte by byte.
#include <gtest/gtest.h>

#include "bmp_fixture.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "support/raster_test_support.h"

namespace vm::test {
namespace {

using Loaded = LoadedImage;

Loaded load(const std::vector<uint8_t>& bytes, int fileType, const std::function<void(TIOParams&)>& setup = {}) {
  return loadBytes(bytes, fileType, setup);
}

// A w x h image of `bits` (1, 4, 8 or 24) with every pixel index (or grey) `value` and the AND
// bit set for the pixels listed.
std::vector<uint8_t> iconImage(int w, int h, uint16_t bits, uint8_t value, std::vector<std::pair<int, int>> clear = {},
                               const std::vector<TRGB>& palette = {}) {
  Bytes b = iconInfoHeader(w, h, bits);
  if (bits <= 8)
    for (int i = 0; i < (1 << bits); ++i) {
      const TRGB c = size_t(i) < palette.size() ? palette[size_t(i)] : TRGB{uint8_t(i), uint8_t(i), uint8_t(i)};
      b.u8(c.b).u8(c.g).u8(c.r).u8(0);
    }
  const int stride = (w * bits + 31) / 32 * 4;
  for (int y = 0; y < h; ++y) {
    std::vector<uint8_t> row(size_t(stride), 0);
    for (int x = 0; x < w; ++x) {
      if (bits == 24) {
        row[size_t(3 * x)] = row[size_t(3 * x + 1)] = row[size_t(3 * x + 2)] = value;
      } else {
        const int bit = x * bits;
        row[size_t(bit / 8)] |= uint8_t(value << (8 - bits - bit % 8));
      }
    }
    b.append(row);
  }
  const int andStride = (w + 31) / 32 * 4;
  for (int stored = 0; stored < h; ++stored) {
    std::vector<uint8_t> row(size_t(andStride), 0);
    for (auto [x, y] : clear)
      if (y == h - 1 - stored) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    b.append(row);
  }
  return b.data;
}

TEST(IcoReader, DirectoryOfTwentyImages) {
  std::vector<IconImageSpec> images;
  for (int i = 0; i < 20; ++i) images.push_back({uint8_t(i + 1), uint8_t(i + 1), 0, 1, 24, iconImage(i + 1, i + 1, 24, uint8_t(i))});
  images[3].width = 0;  // a width byte 0 lists as 256
  const auto file = iconFile(1, images);
  Loaded l = load(file, ioICO, [](TIOParams& p) { p.SetImageIndex(19); });
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.params.ImageCount(), 20);
  EXPECT_EQ(l.bitmap->Width(), 20);
  EXPECT_EQ(l.bitmap->GetPixels(0, 0), (TRGB{19, 19, 19}));
  EXPECT_EQ(l.params.ICO_Sizes[15], (TIOICOSize{16, 16}));
  EXPECT_EQ(l.params.ICO_Sizes[3].cx, 256);
  EXPECT_EQ(l.params.ICO_BitCount[0], 24);
}

// An index outside the directory used to load nothing and report success.
TEST(IcoReader, IndexOutsideTheDirectoryFails) {
  const auto file = iconFile(1, {{2, 2, 0, 1, 24, iconImage(2, 2, 24, 7)}});
  for (int type : {ioICO, ioCUR}) {
    for (int index : {1, -1}) {
      Loaded l = load(file, type, [&](TIOParams& p) { p.SetImageIndex(index); });
      EXPECT_FALSE(l.ok) << type << " " << index;
      EXPECT_TRUE(l.bitmap->IsEmpty());
    }
  }
}

TEST(IcoReader, TransparencyOfEachDepth) {
  const std::vector<std::pair<int, int>> clear = {{1, 0}};
  for (uint16_t bits : {4, 8, 24}) {
    SCOPED_TRACE(bits);
    Loaded l = load(iconFile(1, {{2, 2, 0, 1, bits, iconImage(2, 2, bits, 3, clear)}}), ioICO,
                    [](TIOParams& p) { p.ICO_Background = TRGB{0, 0, 200}; });
    ASSERT_TRUE(l.ok) << l.error;
    ASSERT_TRUE(l.bitmap->HasAlphaChannel());
    EXPECT_EQ(l.bitmap->AlphaChannel()->GetPixels_ie8(1, 0), 0);
    EXPECT_EQ(l.bitmap->AlphaChannel()->GetPixels_ie8(0, 0), 255);
    EXPECT_EQ(l.bitmap->GetPixels(0, 1), (TRGB{3, 3, 3}));
    // Palette images show the background under transparent pixels.
    EXPECT_EQ(l.bitmap->GetPixels(1, 0), (bits <= 8 ? TRGB{0, 0, 200} : TRGB{3, 3, 3}));
  }
  Loaded opaque = load(iconFile(1, {{2, 2, 0, 1, 8, iconImage(2, 2, 8, 3)}}), ioICO);
  EXPECT_FALSE(opaque.bitmap->HasAlphaChannel());
}

// Transparent pixels of 1-bit icons show the background reduced to black or white, inverting
// pixels (colour bit 1 under a set AND bit) its opposite.
TEST(IcoReader, OneBitIconsOverTheirBackground) {
  Loaded l = load(iconFile(1, {{2, 1, 2, 1, 1, iconImage(2, 1, 1, 1, {{1, 0}})}}), ioICO);
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.bitmap->PixelFormat(), ie1g);
  EXPECT_TRUE(l.bitmap->GetPixels_ie1g(0, 0));
  EXPECT_FALSE(l.bitmap->GetPixels_ie1g(1, 0));  // inverting on white: black
  EXPECT_EQ(l.bitmap->AlphaChannel()->GetPixels_ie8(1, 0), 0);
}

TEST(IcoReader, ThirtyTwoBitAlphaOrAndRows) {
  auto image = [](uint8_t alpha) {
    Bytes b = iconInfoHeader(2, 1, 32);
    b.u8(1).u8(2).u8(3).u8(alpha).u8(4).u8(5).u8(6).u8(alpha);
    b.u8(0x40).u8(0).u16(0);  // AND row: pixel 1 transparent
    return b.data;
  };
  Loaded zero = load(iconFile(1, {{2, 1, 0, 1, 32, image(0)}}), ioICO);
  ASSERT_TRUE(zero.ok) << zero.error;
  EXPECT_EQ(zero.bitmap->AlphaChannel()->GetPixels_ie8(0, 0), 255);
  EXPECT_EQ(zero.bitmap->AlphaChannel()->GetPixels_ie8(1, 0), 0);
  EXPECT_EQ(zero.bitmap->GetPixels(1, 0), (TRGB{4, 5, 6}));
  Loaded half = load(iconFile(1, {{2, 1, 0, 1, 32, image(128)}}), ioICO);
  EXPECT_EQ(half.bitmap->AlphaChannel()->GetPixels_ie8(1, 0), 128);
  EXPECT_EQ(half.params.SamplesPerPixel, 4);
}

TEST(IcoReader, BitmapUnderAnIconName) {
  Bytes bmp;
  bmp.u16(0x4D42).u32(58).u32(0).u32(54).u32(40).u32(1).u32(1).u16(1).u16(24).u32(0).u32(4).u32(0).u32(0).u32(0).u32(0);
  bmp.u8(1).u8(2).u8(3).u8(0);
  Loaded l = load(bmp.data, ioICO);
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.bitmap->GetPixels(0, 0), (TRGB{1, 2, 3}));
}

TEST(CurReader, HotSpotAndAlwaysAMask) {
  Loaded l = load(iconFile(2, {{2, 2, 0, 5, 7, iconImage(2, 2, 24, 9)}}), ioCUR);
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.params.CUR_XHotSpot, 5);
  EXPECT_EQ(l.params.CUR_YHotSpot, 7);
  EXPECT_EQ(l.params.BitsPerSample, 24);
  EXPECT_EQ(l.params.SamplesPerPixel, 1);
  EXPECT_TRUE(l.bitmap->HasAlphaChannel());
}

// The pixel format used to follow the colour count while the rows were decoded by the bit
// count: an 8-bit cursor listing 2 colours overran a 1-bit bitmap.
TEST(CurReader, EightBitCursorWithATwoColourCount) {
  Bytes image = iconInfoHeader(4, 1, 8);
  image.u8(0).u8(0).u8(0).u8(0).u8(10).u8(20).u8(30).u8(0);  // the two listed colours
  image.u8(1).u8(1).u8(1).u8(0);                           // colour row
  image.u32(0);                                            // AND row
  Loaded l = load(iconFile(2, {{4, 1, 2, 0, 0, image.data}}), ioCUR);
  ASSERT_TRUE(l.ok) << l.error;
  EXPECT_EQ(l.bitmap->PixelFormat(), ie24RGB);
  EXPECT_EQ(l.bitmap->GetPixels(0, 0), (TRGB{10, 20, 30}));
  EXPECT_EQ(l.bitmap->GetPixels(3, 0), (TRGB{0, 0, 0}));
}

TEST(IcoReader, RefusesDamagedImages) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"offset past the end", [] {
         auto f = iconFile(1, {{2, 2, 0, 1, 24, iconImage(2, 2, 24, 1)}});
         f[18] = 0xFF;
         return f;
       }()},
      {"colour rows cut", [] {
         auto f = iconFile(1, {{16, 16, 0, 1, 24, iconImage(16, 16, 24, 1)}});
         f.resize(100);
         return f;
       }()},
      {"no bit count anywhere", iconFile(1, {{2, 2, 0, 1, 0, iconInfoHeader(2, 2, 0).data}})},
      {"empty directory", iconFile(1, {})},
  };
  for (const auto& c : cases) EXPECT_FALSE(load(c.file, ioICO).ok) << c.name;
}

}  // namespace
}  // namespace vm::test
