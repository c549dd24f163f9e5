// The alpha plane (creation, merge onto a background, hand-over), the copy operations
// (Assign, AssignImage, AssignRect, CopyRectTo, Swap, masks) and filling.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "image/bitmap.h"
#include "image/mask.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// AlphaChannelOpt only reports a plane, while AlphaChannel creates one the size of the image,
// 8-bit and fully opaque, so even the far corner (3, 2) reads 255.
TEST(Alpha, IsCreatedOpaqueOnFirstAccess) {
  TIEBitmap bitmap(4, 3, ie24RGB);
  EXPECT_FALSE(bitmap.HasAlphaChannel());
  EXPECT_EQ(bitmap.AlphaChannelOpt(), nullptr);
  TIEBitmap* alpha = bitmap.AlphaChannel();
  ASSERT_NE(alpha, nullptr);
  EXPECT_TRUE(bitmap.HasAlphaChannel());
  EXPECT_TRUE(alpha->IsAlpha());
  EXPECT_EQ(alpha->PixelFormat(), ie8g);
  EXPECT_EQ(alpha->Width(), 4);
  EXPECT_EQ(alpha->Height(), 3);
  EXPECT_EQ(alpha->GetPixels_ie8(3, 2), 255);
  EXPECT_EQ(alpha->AlphaChannel(), nullptr) << "an alpha plane has no alpha of its own";
}

TEST(Alpha, MergeBlendsOntoTheBackgroundAndKeepsOpaquePixels) {
  struct Case {
    int colour, alpha, background, expected;
  };
  // The expected values follow colour·alpha + background·(255 − alpha), divided by 255: 200 at 128
  // on 0 gives 25600/255 ≈ 100.4 → 100, and 100 at 64 on 200 gives 44600/255 ≈ 174.9 → 175.
  const Case cases[] = {
      {200, 128, 0, 100},   {255, 255, 0, 255}, {17, 255, 200, 17}, {200, 0, 31, 31},   {0, 128, 255, 127},
      {100, 64, 200, 175},  {255, 1, 0, 1},     {254, 254, 0, 253}, {10, 128, 10, 10},
  };
  for (const Case& c : cases) {
    TIEBitmap bitmap(1, 1, ie24RGB);
    bitmap.SetPixels_ie24RGB(0, 0, TRGB{uint8_t(c.colour), uint8_t(c.colour), uint8_t(c.colour)});
    bitmap.AlphaChannel()->SetPixels_ie8(0, 0, uint8_t(c.alpha));
    bitmap.RemoveAlphaChannel(true, makeColor(uint8_t(c.background), uint8_t(c.background), uint8_t(c.background)));
    EXPECT_FALSE(bitmap.HasAlphaChannel());
    EXPECT_EQ(bitmap.GetPixels(0, 0).g, c.expected) << c.colour << " at alpha " << c.alpha << " on " << c.background;
  }
  // Each channel blends onto its own background channel.
  TIEBitmap bitmap(1, 1, ie24RGB);
  bitmap.SetPixels_ie24RGB(0, 0, TRGB{0, 0, 200});
  bitmap.AlphaFill(128);
  // The third makeColor argument lands in the first TRGB field (as makeColor(10, 20, 30) reads
  // {30, 20, 10} in the Fill cases), so field one blends 0 onto 255 → 127 and field three blends
  // 200 onto 0 → 100.
  bitmap.RemoveAlphaChannel(true, makeColor(0, 0, 255));
  EXPECT_EQ(bitmap.GetPixels(0, 0), (TRGB{127, 0, 100}));
}

TEST(Alpha, RemoveWithoutMergeAndDetachLeaveThePixels) {
  TIEBitmap bitmap(2, 2, ie24RGB);
  bitmap.Fill(makeColor(9, 8, 7));
  bitmap.AlphaFill(0);
  bitmap.RemoveAlphaChannel(false);
  EXPECT_EQ(bitmap.GetPixels(1, 1), (TRGB{7, 8, 9}));

  // The rectangle is inclusive, so 0,0,0,0 covers pixel (0, 0) only; the plane was removed above,
  // so a fresh opaque one is made, which is why (1, 1) reads 255.
  bitmap.AlphaFillRect(0, 0, 0, 0, 10);
  auto alpha = bitmap.DetachAlphaChannel(false);
  ASSERT_TRUE(alpha);
  EXPECT_FALSE(bitmap.HasAlphaChannel());
  EXPECT_EQ(alpha->GetPixels_ie8(0, 0), 10);
  EXPECT_EQ(alpha->GetPixels_ie8(1, 1), 255);
  // The previous call left no plane, so true makes one to hand over, and the next call with false
  // finds none.
  EXPECT_TRUE(bitmap.DetachAlphaChannel(true)) << "created on request";
  EXPECT_EQ(bitmap.DetachAlphaChannel(false), nullptr);

  auto plane = std::make_unique<TIEBitmap>(2, 2, ie8g);
  plane->Fill(3);
  // A plain ie8g bitmap handed in is marked as an alpha plane once attached.
  bitmap.ReplaceAlphaChannel(std::move(plane));
  EXPECT_TRUE(bitmap.AlphaChannelOpt()->IsAlpha());
  EXPECT_EQ(bitmap.AlphaChannel()->GetPixels_ie8(1, 0), 3);
}

TEST(Alpha, MasksBecomeTheAlphaPlane) {
  for (int bits : {1, 8}) {
    TIEMask mask(3, 2, bits);
    mask.Fill(0);
    mask.SetPixel(2, 1, 200);
    TIEBitmap bitmap(3, 2, ie24RGB);
    bitmap.CopyFromTIEMask(mask);
    ASSERT_TRUE(bitmap.HasAlphaChannel());
    // A 1-bit mask holds only set or clear, so 200 reads back as 255; an 8-bit mask keeps the
    // value.
    EXPECT_EQ(bitmap.AlphaChannel()->GetPixels_ie8(2, 1), bits == 8 ? 200 : 255);
    EXPECT_EQ(bitmap.AlphaChannel()->GetPixels_ie8(0, 0), 0);
    EXPECT_FALSE(bitmap.AlphaChannel()->Full()) << "the plane is no longer entirely opaque";
    mask.Fill(255);
    bitmap.CopyFromTIEMask(mask);
    EXPECT_TRUE(bitmap.AlphaChannel()->Full());
  }
  TIEBitmap bitmap(4, 4, ie24RGB);
  bitmap.CopyFromTIEMask(TIEMask(3, 2, 8));
  EXPECT_FALSE(bitmap.HasAlphaChannel()) << "a mask of another size is ignored";
}

TEST(Copy, AssignCopiesEverythingAndDropsAnAlphaTheSourceLacks) {
  TIEBitmap src = noiseBitmap(7, 5, ie8p, 2);
  // Entry 200 lies past the 40 entries in use, yet it is still compared after the copy.
  src.SetPaletteUsed(40);
  src.AlphaChannel()->SetPixels_ie8(6, 4, 12);
  TIEBitmap dst(2, 2, ie24RGB);
  int changes = 0;
  dst.OnChanged = [&](void*) { ++changes; };
  dst.Assign(src);
  EXPECT_TRUE(samePixels(dst, src));
  EXPECT_EQ(dst.PaletteUsed(), 40);
  EXPECT_EQ(dst.Palette(200), src.Palette(200));
  ASSERT_TRUE(dst.HasAlphaChannel());
  EXPECT_EQ(dst.AlphaChannel()->GetPixels_ie8(6, 4), 12);
  EXPECT_GT(changes, 0);

  const TIEBitmap plain = noiseBitmap(3, 3, ie16g);
  // The source has no plane, so the plane dst took from src above is dropped rather than kept.
  dst.Assign(plain);
  EXPECT_FALSE(dst.HasAlphaChannel());
  EXPECT_TRUE(samePixels(dst, plain));

  dst.Assign(TIEBitmap());
  EXPECT_TRUE(dst.IsEmpty());
}

TEST(Copy, AssignImageKeepsTheOwnAlphaAndIgnoresEmptySources) {
  TIEBitmap dst(4, 4, ie24RGB);
  dst.AlphaFill(50);
  const TIEBitmap src = noiseBitmap(4, 4, ie48RGB);
  // The pixels come from a 48-bit source while dst's own plane of 50 stays in place.
  dst.AssignImage(src);
  EXPECT_TRUE(samePixels(dst, src));
  ASSERT_TRUE(dst.HasAlphaChannel());
  EXPECT_EQ(dst.AlphaChannel()->GetPixels_ie8(3, 3), 50);

  dst.AssignImage(TIEBitmap());
  EXPECT_TRUE(samePixels(dst, src)) << "an empty source changes nothing";
}

TEST(Copy, SwapExchangesThePicturesButNotTheObjects) {
  TIEBitmap palette = noiseBitmap(3, 2, ie8p, 4);
  palette.SetPalette(9, TRGB{1, 2, 3});
  const uint8_t profile[] = {1, 2, 3, 4};
  palette.ColorProfile().LoadFromBuffer(profile);
  TIEBitmap rgb = noiseBitmap(5, 4, ie24RGB, 5);
  rgb.AlphaFill(60);
  const TIEBitmap paletteCopy(palette), rgbCopy(rgb);
  const uint8_t* paletteRows = palette.Scanline(0);
  int paletteChanges = 0, rgbChanges = 0;
  palette.OnChanged = [&](void*) { ++paletteChanges; };
  rgb.OnChanged = [&](void*) { ++rgbChanges; };
  palette.SetMinFileSize(123);

  // Pixel storage, palette, colour profile and alpha plane change sides; the OnChanged handlers
  // and the minimum file size stay with each object, and each object raises one change.
  palette.Swap(rgb);
  EXPECT_TRUE(samePixels(palette, rgbCopy));
  EXPECT_TRUE(samePixels(rgb, paletteCopy));
  EXPECT_EQ(rgb.Scanline(0), paletteRows) << "no pixel copied";
  EXPECT_EQ(rgb.GetPalette(9), (TRGB{1, 2, 3}));
  EXPECT_EQ(rgb.ColorProfile().Raw().size(), 4u);
  EXPECT_TRUE(palette.ColorProfile().Raw().empty());
  ASSERT_TRUE(palette.HasAlphaChannel());
  EXPECT_EQ(palette.AlphaChannel()->GetPixels_ie8(4, 3), 60);
  EXPECT_FALSE(rgb.HasAlphaChannel());
  EXPECT_EQ(paletteChanges, 1) << "events stay with their object";
  EXPECT_EQ(rgbChanges, 1);
  EXPECT_EQ(palette.MinFileSize(), 123);

  auto alpha = TIEBitmap::CreateAsAlphaChannel(5, 4, ieMemory);
  // The plane takes palette's pixels, now 24-bit RGB from rgb, but not the plane palette received,
  // and it stays marked as alpha.
  alpha->Swap(palette);
  EXPECT_EQ(alpha->PixelFormat(), ie24RGB);
  EXPECT_FALSE(alpha->HasAlphaChannel()) << "an alpha plane takes no plane of its own";
  EXPECT_TRUE(alpha->IsAlpha());
}

TEST(Copy, CopyRectToClipsConvertsAndCopiesAlpha) {
  TIEBitmap src(4, 4, ie24RGB);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.SetPixels_ie24RGB(x, y, TRGB{uint8_t(x), uint8_t(y), 100});
  src.AlphaChannel()->SetPixels_ie8(2, 2, 7);

  TIEBitmap dst(3, 3, ie24RGB);
  dst.Fill(0);
  // Destination column −1 pairs with source column 1, so dst (0, 1) gets source (2, 1) and dst (1,
  // 2) gets (3, 2); dst column 2 would need source column 4, past the 4-wide source, so it keeps
  // its 0.
  src.CopyRectTo(dst, 1, 1, -1, 1, 4, 4, true);  // starts left of dst and runs past both
  EXPECT_EQ(dst.GetPixels_ie24RGB(0, 1), (TRGB{2, 1, 100}));
  EXPECT_EQ(dst.GetPixels_ie24RGB(1, 2), (TRGB{3, 2, 100}));
  EXPECT_EQ(dst.GetPixels_ie24RGB(2, 1), (TRGB{0, 0, 0})) << "source column 4 does not exist";
  EXPECT_EQ(dst.GetPixels_ie24RGB(0, 0), (TRGB{0, 0, 0}));
  ASSERT_TRUE(dst.HasAlphaChannel());
  // The alpha plane follows the same mapping: source (2, 1) is opaque, source (2, 2) holds 7.
  EXPECT_EQ(dst.AlphaChannel()->GetPixels_ie8(0, 1), 255);
  EXPECT_EQ(dst.AlphaChannel()->GetPixels_ie8(0, 2), 7);

  TIEBitmap grey(2, 2, ie8g);
  src.CopyRectTo(grey, 0, 0, 0, 0, 2, 2);
  // Source (1, 1) is {1, 1, 100}; the 100 in the third field gets weight 21 and the two 1s get 71
  // and 8, so 2179/100 = 21 in integer division.
  EXPECT_EQ(grey.GetPixels_ie8(1, 1), (21 * 100 + 71 * 1 + 8 * 1) / 100) << "the destination keeps its format";
  EXPECT_FALSE(grey.HasAlphaChannel());
}

TEST(Copy, CopyRectToWithinOneBitmapHandlesOverlap) {
  for (TIEPixelFormat format : {ie8g, ie1g}) {
    TIEBitmap b = noiseBitmap(12, 12, format, 9);
    const TIEBitmap before(b);
    // Each target pixel is checked against a snapshot taken before the copy, so any source pixel
    // overwritten before it was read would show; in ie1g the 2-pixel shift also moves bits inside
    // bytes.
    b.CopyRectTo(b, 1, 1, 3, 4, 8, 7);  // down and right, overlapping
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(b.GetPixels(3 + x, 4 + y), before.GetPixels(1 + x, 1 + y)) << pixelFormatName(format) << " " << x << "," << y;
    TIEBitmap up(before);
    up.CopyRectTo(up, 3, 4, 1, 1, 8, 7);  // up and left
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(up.GetPixels(1 + x, 1 + y), before.GetPixels(3 + x, 4 + y));
  }
}

TEST(Copy, AssignRectAndTheRectConstructorCopyAClippedPart) {
  const TIEBitmap src = noiseBitmap(6, 5, ie24RGB);
  // The rectangle reaches past the 6x5 source, so only columns 4–5 and rows 3–4 remain: a 2x2 part
  // whose (1, 1) is source (5, 4).
  TIEBitmap part(src, TIERect{4, 3, 9, 9});
  ASSERT_EQ(part.Width(), 2);
  ASSERT_EQ(part.Height(), 2);
  EXPECT_EQ(part.GetPixels(1, 1), src.GetPixels(5, 4));
  // Starting at column 7 of a 6-wide source leaves nothing, which gives an empty bitmap.
  TIEBitmap none(src, TIERect{7, 0, 9, 2});
  EXPECT_TRUE(none.IsEmpty());
}

TEST(Copy, CopyFromMemoryReadsRowsTopFirst) {
  const uint8_t pixels[] = {1, 2, 0, 0, 3, 4, 0, 0};  // two rows of two grey pixels, 4 bytes apart
  TIEBitmap b;
  // The stride of 4 skips two padding bytes per row, and the first row in memory becomes row 0.
  ASSERT_TRUE(b.CopyFromMemory(pixels, 2, 2, ie8g, 4));
  EXPECT_EQ(b.GetPixels_ie8(1, 0), 2);
  EXPECT_EQ(b.GetPixels_ie8(0, 1), 3);
}

TEST(Fill, ValuesAreRawForGreyFormatsAndColoursOtherwise) {
  struct Case {
    TIEPixelFormat format;
    double value;
    TRGB colour;
    bool full;
  };
  // Grey formats take the value as the sample itself: 77.9 is truncated to 77, 0.5 clears a 1-bit
  // pixel, 0x1234 reads back through its high byte 0x12, and 0.5 in float reads 127. Colour
  // formats take a packed colour. Full holds only when every pixel is at the maximum; NaN ends as
  // black and 1e300 as white.
  const Case cases[] = {
      {ie1g, 1, {255, 255, 255}, true},      {ie1g, 0.5, {0, 0, 0}, false},
      {ie8g, 77.9, {77, 77, 77}, false},     {ie8g, 255, {255, 255, 255}, true},
      {ie16g, 0x1234, {0x12, 0x12, 0x12}, false},
      {ie32f, 0.5, {127, 127, 127}, false},  {ie32f, 1.0, {255, 255, 255}, true},
      {ie24RGB, double(makeColor(10, 20, 30)), {30, 20, 10}, false},
      {ie24RGB, double(0xFFFFFF), {255, 255, 255}, true},
      {ie32RGB, double(makeColor(10, 20, 30)), {30, 20, 10}, false},
      {ie48RGB, double(makeColor(10, 20, 30)), {30, 20, 10}, false},
      {ieCMYK, double(makeColor(10, 20, 30)), {30, 20, 10}, false},
      {ie8g, std::nan(""), {0, 0, 0}, false},  // not a number: nothing undefined happens
      {ie24RGB, 1e300, {255, 255, 255}, true},
  };
  for (const Case& c : cases) {
    TIEBitmap b(3, 2, c.format);
    b.Fill(c.value);
    EXPECT_EQ(b.GetPixels(2, 1), c.colour) << pixelFormatName(c.format) << " " << c.value;
    EXPECT_EQ(b.Full(), c.full) << pixelFormatName(c.format) << " " << c.value;
  }
  TIEBitmap rgba(1, 1, ie32RGB);
  rgba.Fill(0);
  EXPECT_EQ(rgba.GetPixels_ie32RGB(0, 0).a, 255);
}

TEST(Fill, FillRectIsClippedAndInclusive) {
  TIEBitmap b(10, 3, ie1g);
  b.Fill(0);
  // The rectangle is clipped to x 0..8 and y 1..2; its right edge 8 is inclusive, so column 9 and
  // row 0 stay clear.
  b.FillRect(-5, 1, 8, 99, 1);
  EXPECT_FALSE(b.GetPixels_ie1g(0, 0));
  EXPECT_TRUE(b.GetPixels_ie1g(0, 1));
  EXPECT_TRUE(b.GetPixels_ie1g(8, 2));
  EXPECT_FALSE(b.GetPixels_ie1g(9, 2));
}

TEST(Changed, RaisedByAllocationAndAlphaButNotByRawWrites) {
  TIEBitmap b(2, 2, ie8g);
  int changes = 0;
  b.OnChanged = [&](void* sender) {
    EXPECT_EQ(sender, &b);
    ++changes;
  };
  b.SetModified(false);
  // A write through Scanline raises no change and leaves Modified false.
  b.Scanline(0)[0] = 1;
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(b.Modified());
  b.AlphaChannel();
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(b.Modified());
  b.RemoveAlphaChannel();
  b.Allocate(3, 3, ie8g);
  // Removing the plane and reallocating each raise one change: 1 + 1 + 1 = 3.
  EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace vm::test
