// TIEBitmap::Resize: a new size around the picture, placed by the alignments, the new area
// filled with the background value and, in the alpha plane, with the given alpha.
#include <gtest/gtest.h>

#include "image/bitmap.h"

namespace vm::test {
namespace {

constexpr TColor kBlue = 0xFF0000;  // colour reference: red in the low byte

// A 3 x 2 picture whose pixels all differ: (x, y) has red 10 + x and green 20 + y.
TIEBitmap picture() {
  TIEBitmap b(3, 2, ie24RGB);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) b.SetPixels_ie24RGB(x, y, TRGB{0, uint8_t(20 + y), uint8_t(10 + x)});
  return b;
}

struct PlaceCase {
  int width, height;
  TIEResizeHAlign h;
  TIEResizeVAlign v;
  int dx, dy;  // where the picture's top-left pixel lands (negative: cut off)
};

const PlaceCase kPlaces[] = {
    {7, 4, TIEResizeHAlign::Left, TIEResizeVAlign::Top, 0, 0},
    {7, 4, TIEResizeHAlign::Center, TIEResizeVAlign::Center, 2, 1},
    {7, 5, TIEResizeHAlign::Center, TIEResizeVAlign::Center, 2, 1},  // odd room: the extra row below
    {7, 4, TIEResizeHAlign::Right, TIEResizeVAlign::Bottom, 4, 2},
    {1, 1, TIEResizeHAlign::Left, TIEResizeVAlign::Top, 0, 0},
    {1, 1, TIEResizeHAlign::Center, TIEResizeVAlign::Center, -1, 0},
    {1, 1, TIEResizeHAlign::Right, TIEResizeVAlign::Bottom, -2, -1},
    {2, 5, TIEResizeHAlign::Right, TIEResizeVAlign::Center, -1, 1},
};

TEST(Resize, PictureSitsWhereTheAlignmentsSayOnTheBackground) {
  for (const PlaceCase& c : kPlaces) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.dx << "," << c.dy);
    TIEBitmap b = picture();
    ASSERT_TRUE(b.Resize(c.width, c.height, kBlue, 255, c.h, c.v));
    ASSERT_EQ(b.Width(), c.width);
    ASSERT_EQ(b.Height(), c.height);
    EXPECT_EQ(b.PixelFormat(), ie24RGB);
    EXPECT_FALSE(b.HasAlphaChannel());
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const int sx = x - c.dx, sy = y - c.dy;
        const bool inside = sx >= 0 && sx < 3 && sy >= 0 && sy < 2;
        const TRGB want = inside ? TRGB{0, uint8_t(20 + sy), uint8_t(10 + sx)} : TRGB{255, 0, 0};
        EXPECT_EQ(b.GetPixels_ie24RGB(x, y), want) << x << "," << y;
      }
  }
}

TEST(Resize, BilevelRowsShiftByAnyNumberOfBits) {
  TIEBitmap b(5, 1, ie1g);
  b.Fill(1);
  b.SetPixels_ie1g(1, 0, false);
  ASSERT_TRUE(b.Resize(16, 1, 0, 255, TIEResizeHAlign::Right));  // picture at x = 11
  for (int x = 0; x < 16; ++x) EXPECT_EQ(b.GetPixels_ie1g(x, 0), x >= 11 && x != 12) << x;
}

TEST(Resize, RawFormatsTakeTheBackgroundAsARawValue) {
  TIEBitmap palette(2, 2, ie8p);
  palette.SetPalette(7, TRGB{1, 2, 3});
  palette.SetPaletteUsed(8);
  palette.Fill(7);
  palette.ColorProfile().LoadFromBuffer(std::vector<uint8_t>{1, 2, 3});
  ASSERT_TRUE(palette.Resize(3, 3, 5));
  EXPECT_EQ(palette.ColorProfile().Raw(), (std::vector<uint8_t>{1, 2, 3}));  // what the colours mean stays
  EXPECT_EQ(palette.GetPixels_ie8(1, 1), 7);
  EXPECT_EQ(palette.GetPixels_ie8(2, 2), 5);
  EXPECT_EQ(palette.Palette(7), (TRGB{1, 2, 3}));
  EXPECT_EQ(palette.PaletteUsed(), 8);

  TIEBitmap grey16(1, 1, ie16g);
  grey16.SetPixels_ie16g(0, 0, 0x1234);
  ASSERT_TRUE(grey16.Resize(2, 1, 0xABCD, 255, TIEResizeHAlign::Right));
  EXPECT_EQ(grey16.GetPixels_ie16g(0, 0), 0xABCD);
  EXPECT_EQ(grey16.GetPixels_ie16g(1, 0), 0x1234);
}

TEST(Resize, NewAreaTakesTheAlpha) {
  // Without a plane: none is made for an opaque new area; a transparent one makes a plane in
  // which the old picture stays opaque.
  TIEBitmap opaque = picture();
  ASSERT_TRUE(opaque.Resize(4, 2, kBlue, 255));
  EXPECT_FALSE(opaque.HasAlphaChannel());
  TIEBitmap clear = picture();
  ASSERT_TRUE(clear.Resize(4, 2, kBlue, 0));
  ASSERT_TRUE(clear.HasAlphaChannel());
  EXPECT_EQ(clear.AlphaChannel()->Width(), 4);
  EXPECT_EQ(clear.AlphaChannel()->GetPixels_ie8(2, 1), 255);
  EXPECT_EQ(clear.AlphaChannel()->GetPixels_ie8(3, 1), 0);

  // With a plane: it moves with the picture.
  TIEBitmap own = picture();
  own.AlphaChannel()->SetPixels_ie8(0, 0, 100);
  ASSERT_TRUE(own.Resize(4, 3, kBlue, 30, TIEResizeHAlign::Right, TIEResizeVAlign::Bottom));
  EXPECT_EQ(own.AlphaChannel()->GetPixels_ie8(1, 1), 100);
  EXPECT_EQ(own.AlphaChannel()->GetPixels_ie8(2, 1), 255);
  EXPECT_EQ(own.AlphaChannel()->GetPixels_ie8(0, 0), 30);
}

TEST(Resize, InvalidSizesChangeNothing) {
  for (const auto& [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-3, 2}}) {
    TIEBitmap b = picture();
    b.SetModified(false);
    EXPECT_FALSE(b.Resize(w, h, kBlue));
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.GetPixels_ie24RGB(2, 1), (TRGB{0, 21, 12}));
    EXPECT_FALSE(b.Modified());
  }
  TIEBitmap empty;
  EXPECT_FALSE(empty.Resize(4, 4, kBlue));
  EXPECT_TRUE(empty.IsEmpty());
}

}  // namespace
}  // namespace vm::test
