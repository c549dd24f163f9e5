// The size rule, the resamplers behind each filter, their formats, alpha and threads.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "hwy/targets.h"

#include "image/global_settings.h"
#include "proc/bitmap_geometry.h"
#include "proc/filter_axis.h"
#include "proc/resample_kernels.h"
#include "proc/separable.h"
#include "support/test_support.h"

namespace vm {
namespace {

using test::noiseBitmap;
using test::samePixels;
using test::SettingsGuard;

// Each row holds the source size W x H, the requested w x h and the keep-ratio flag, then the size
// expected back. For example, 80 x -1 on 200 x 100 follows the ratio to 80 * 100 / 200 = 40.
TEST(ResampleSizeRule, Table) {
  struct Case {
    int W, H, w, h;
    bool keep;
    int width, height;  // 0, 0: no size
  };
  const Case cases[] = {
      {200, 100, 0, 50, false, 200, 50},    // 0 keeps the side
      {200, 100, -1, 50, false, 100, 50},   // -1 follows the ratio
      {200, 100, 80, -1, false, 80, 40},
      {200, 100, 10, 10, true, 10, 5},      // fitted into the box
      {100, 200, 10, 10, true, 5, 10},
      {200, 100, -30, -40, false, 0, 0},    // both negative: nothing
      {200, 100, -30, 40, false, 30, 40},   // magnitude
      {200, 100, -1, 0, false, 200, 100},   // -1 against a kept side keeps the ratio
      {200, 100, -1, -50, false, 0, 0},     // both negative, -1 included
      {3, 3, 1, 0, true, 1, 3},             // keeping the ratio needs both sides
      {1, 1000, -1, 1, false, 1, 1},        // never below 1
      {200, 100, 1 << 20, 1 << 20, false, 0, 0},  // beyond the pixel budget
      {40000, 40000, 2000000000, 2000000000, true, 0, 0},
      {50000, 1, -1, 100000, false, 0, 0},  // h x W overflows 32 bits
      {1, 50000, 100000, -1, false, 0, 0},
  };
  for (const Case& c : cases) {
    const auto size = ResampleSizeRule(c.W, c.H, c.w, c.h, c.keep);
    const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
    if (c.width == 0) {
      EXPECT_FALSE(size) << what;
    } else {
      // ASSERT rather than EXPECT, so the fields of an empty result are never read.
      ASSERT_TRUE(size) << what;
      EXPECT_EQ(size->width, c.width) << what;
      EXPECT_EQ(size->height, c.height) << what;
    }
  }
}

// With rfNone, doubling maps output x to source x / 2, and halving maps it to source 2x.
TEST(Resample, NearestStretchPicksWholePixels) {
  const TIEBitmap src = noiseBitmap(4, 4, ie24RGB);
  TIEBitmap big, small;
  ASSERT_TRUE(ResampleTo(src, big, 8, 8, rfNone));
  ASSERT_TRUE(ResampleTo(src, small, 2, 2, rfNone));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(big.GetPixels(x, y), src.GetPixels(x / 2, y / 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(small.GetPixels(x, y), src.GetPixels(2 * x, 2 * y));
  // A 3-to-2 row has a non-integer ratio, so it shows how the fractional source position is
  // dropped.
  TIEBitmap row = noiseBitmap(3, 1, ie8g), two;
  ResampleTo(row, two, 2, 1, rfNone);
  EXPECT_EQ(two.GetPixels_ie8(1, 0), row.GetPixels_ie8(1, 0));  // trunc(1.5 x 1) = 1
}

// 13 x 41 from 30 x 20 shrinks one side and enlarges the other in one call. The table shows that
// rfNone and rfProjectBW keep the format, while the convolution filters turn palette and 1-bit
// sources into 24-bit RGB. ie48RGB keeps its depth under rfBilinear but drops to 24-bit under
// rfLanczos3.
TEST(Resample, FormatsAfterEachKindOfFilter) {
  struct Case {
    TIEPixelFormat from;
    TResampleFilter filter;
    TIEPixelFormat to;
  };
  const Case cases[] = {
      {ie8p, rfNone, ie8p},          {ie8p, rfTriangle, ie24RGB},   {ie8p, rfBilinear, ie24RGB},
      {ie1g, rfProjectBW, ie1g},     {ie1g, rfFastLinear, ie24RGB}, {ie1g, rfLanczos3, ie24RGB},
      {ie1g, rfNone, ie1g},          {ie8g, rfLanczos3, ie8g},      {ie16g, rfMitchell, ie16g},
      {ie16g, rfBicubic, ie16g},     {ie48RGB, rfBilinear, ie48RGB}, {ie48RGB, rfLanczos3, ie24RGB},
      {ie32RGB, rfFastLinear, ie24RGB}, {ieCMYK, rfNone, ieCMYK},  {ie24RGB, rfProjectWB, ie1g},
      {ie24RGB, rfWICCubic, ie24RGB}, {ie1g, rfWICFant, ie24RGB},  {ie32f, rfWICNearestNeighbor, ie32f},
  };
  for (const Case& c : cases) {
    TIEBitmap src = noiseBitmap(30, 20, c.from), dst;
    ASSERT_TRUE(ResampleTo(src, dst, 13, 41, c.filter)) << resampleFilterName(c.filter);
    EXPECT_EQ(dst.PixelFormat(), c.to) << pixelFormatName(c.from) << " " << resampleFilterName(c.filter);
    EXPECT_EQ(dst.Width(), 13);
    EXPECT_EQ(dst.Height(), 41);
  }
}

// Halving with rfNone must carry all 256 palette entries over unchanged, and keep the index at
// source (2, 2) for output (1, 1).
TEST(Resample, PaletteKeptByTheNearestStretch) {
  const TIEBitmap src = noiseBitmap(10, 10, ie8p);
  TIEBitmap dst;
  ResampleTo(src, dst, 5, 5, rfNone);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(dst.Palette(i), src.Palette(i));
  EXPECT_EQ(dst.GetPixels(1, 1), src.GetPixels(2, 2));
}

// A flat fill shows that the weights of each output pixel add up to one, borders included. Any
// leak would shift the colour. The projections are skipped; the table above shows rfProjectWB
// turning RGB into 1-bit.
TEST(Resample, FlatImagesStayFlatUnderEveryFilter) {
  for (int f = rfTriangle; f < kResampleFilterCount; ++f) {
    if (f == rfProjectBW || f == rfProjectWB) continue;
    TIEBitmap src(50, 30, ie24RGB), dst;
    src.Fill(makeColor(200, 100, 7));
    ASSERT_TRUE(ResampleTo(src, dst, 17, 77, TResampleFilter(f)));
    for (int y = 0; y < dst.Height(); ++y)
      for (int x = 0; x < dst.Width(); ++x)
        ASSERT_EQ(dst.GetPixels(x, y), (TRGB{7, 100, 200})) << resampleFilterName(TResampleFilter(f)) << x << "," << y;
  }
}

TEST(Resample, TwoPassConvolutionArithmetic) {
  // A 3-pixel row to 5 with the triangle: corner-aligned, so the ends are kept and the
  // midpoints are the truncated means; the columns stay as they were.
  TIEBitmap src(3, 1, ie8g), dst;
  src.SetPixels_ie8(0, 0, 10);
  src.SetPixels_ie8(1, 0, 21);
  src.SetPixels_ie8(2, 0, 200);
  ASSERT_TRUE(ResampleTo(src, dst, 5, 1, rfTriangle));
  // (10 + 21) / 2 = 15.5 and (21 + 200) / 2 = 110.5 truncate to 15 and 110. The even outputs land
  // exactly on source pixels 0, 1 and 2.
  const int expected[] = {10, 15, 21, 110, 200};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(dst.GetPixels_ie8(x, 0), expected[x]) << x;
}

TEST(Resample, FastLinearShrinkRoundsRunEndsOfRowsToEven) {
  // Five samples 0, 30, 60, 90, 120 to two. Columns: the run ends are nudged up, so the runs
  // are 0..3 and 2..3 (means 45 and 75). Rows: 5 / 2 = 2.5 rounds to even, so the runs are
  // 0..2 and 2..2 (means 30 and 60).
  struct Case {
    int width, height, toWidth, toHeight;
    int first, second;
  };
  // Column runs average (0 + 30 + 60 + 90) / 4 = 45 and (60 + 90) / 2 = 75. Row runs average (0 +
  // 30 + 60) / 3 = 30 and 60 / 1 = 60.
  for (const Case c : {Case{5, 1, 2, 1, 45, 75}, Case{1, 5, 1, 2, 30, 60}}) {
    TIEBitmap src(c.width, c.height, ie8g), dst;
    // The same five samples lie along x for the 5 x 1 case and along y for the 1 x 5 case, so only
    // the axis differs.
    for (int i = 0; i < 5; ++i) src.SetPixels_ie8(c.width == 5 ? i : 0, c.height == 5 ? i : 0, uint8_t(30 * i));
    ASSERT_TRUE(ResampleTo(src, dst, c.toWidth, c.toHeight, rfFastLinear));
    EXPECT_EQ(dst.GetPixels_ie8(0, 0), c.first) << c.width << "x" << c.height;
    EXPECT_EQ(dst.GetPixels_ie8(c.toWidth - 1, c.toHeight - 1), c.second) << c.width << "x" << c.height;
  }
}

TEST(Resample, VectorKernelsMatchThePlainArithmeticOnEveryInstructionSet) {
  // Integer-weighted filters must agree to the bit; the others within one level.
  for (int64_t target : hwy::SupportedAndGeneratedTargets()) {
    // Pins dispatch to this one target, so resampleSeparable runs that instruction set's kernels.
    hwy::SetSupportedTargetsForTest(target);
    for (TIEPixelFormat format : {ie24RGB, ie8g})
      for (int f : {rfTriangle, rfHermite, rfBell, rfBSpline, rfLanczos3, rfMitchell, rfNearest, rfLinear,
                    rfFastLinear, rfBilinear, rfBicubic})
        for (auto [w, h] : {std::pair{23, 9}, std::pair{160, 90}, std::pair{71, 200}}) {
          const TIEBitmap src = noiseBitmap(67, 45, format, uint32_t(f));
          const auto filter = TResampleFilter(f);
          // Chooses the axis builder by filter family: fast-linear runs, the smoothing pair (the
          // flag picks bicubic), or the convolution weights.
          auto axis = [&](int from, int to, FastLinearAxis which) {
            return filter == rfFastLinear ? fastLinearAxis(from, to, which)
                   : filter == rfBilinear || filter == rfBicubic ? smoothingAxis(from, to, filter == rfBicubic)
                                                                 : convolutionAxis(from, to, filter);
          };
          TIEBitmap fast, plain;
          // Both runs share the same axes, so any difference can only come from the kernels.
          const FilterAxis x = axis(67, w, FastLinearAxis::Columns), y = axis(45, h, FastLinearAxis::Rows);
          resampleSeparable(src, fast, x, y, nullptr);
          resampleSeparableScalar(src, plain, x, y, nullptr);
          const int tolerance = isConvolutionFilter(filter) ? 0 : 1;
          int worst = 0;
          // Compares raw scanline samples, w times the channel count per row, so every channel
          // counts.
          for (int y = 0; y < h; ++y)
            for (int i = 0; i < w * src.ChannelCount(); ++i)
              worst = std::max(worst, std::abs(fast.Scanline(y)[i] - plain.Scanline(y)[i]));
          EXPECT_LE(worst, tolerance) << hwy::TargetName(target) << " " << resampleFilterName(filter) << " "
                                      << pixelFormatName(format) << " " << w;
        }
  }
  // Zero lifts the pin, so later tests dispatch normally.
  hwy::SetSupportedTargetsForTest(0);
}

TEST(Resample, OneAndTwoThreadsGiveTheSamePixels) {
  SettingsGuard guard;
  // A zero size threshold and two cores make ImageProcMaxThreads, which withThreads sets before
  // each run, the only setting that differs between the two runs.
  IEGlobalSettings().ImageProcThreadsMinSize = 0;
  IEGlobalSettings().DefaultCoresCount = 2;
  auto withThreads = [](int threads, const std::function<void()>& work) {
    IEGlobalSettings().ImageProcMaxThreads = threads;
    work();
  };
  // The vector kernels (8-bit), the plain ones (16-bit), the nearest stretch and projections.
  for (TIEPixelFormat format : {ie24RGB, ie8g, ie48RGB})
    for (TResampleFilter f : {rfLanczos3, rfFastLinear, rfNone, rfBicubic, rfProjectBW})
      for (auto [w, h] : {std::pair{75, 64}, std::pair{602, 514}}) {
        // 257 rows cannot split into equal halves, so the two-thread run has uneven bands.
        const TIEBitmap src = noiseBitmap(301, 257, format);
        TIEBitmap one, two;
        withThreads(1, [&] { ResampleTo(src, one, w, h, f); });
        withThreads(2, [&] { ResampleTo(src, two, w, h, f); });
        EXPECT_TRUE(samePixels(one, two)) << pixelFormatName(format) << " " << resampleFilterName(f) << " " << w;
      }
  // Every rotation path.
  struct Turn {
    TIEPixelFormat format;
    TIEAntialiasMode mode;
    double angle;
  };
  // Covers an arbitrary angle and the right angles, each antialias mode, and 24-bit, 1-bit and
  // 16-bit grey sources.
  for (const Turn& t : {Turn{ie24RGB, ierFast, 33}, Turn{ie24RGB, ierFast, -90}, Turn{ie24RGB, ierFast, 180},
                        Turn{ie24RGB, ierNone, 33}, Turn{ie24RGB, ierBicubic, 33}, Turn{ie1g, ierFast, 33},
                        Turn{ie1g, ierFast, 90}, Turn{ie16g, ierFast, 33}}) {
    const TIEBitmap src = noiseBitmap(301, 257, t.format);
    // RotateEx changes its bitmap in place, so each run gets its own copy.
    TIEBitmap one(src), two(src);
    withThreads(1, [&] { RotateEx(one, t.angle, t.mode, 0); });
    withThreads(2, [&] { RotateEx(two, t.angle, t.mode, 0); });
    EXPECT_TRUE(samePixels(one, two)) << pixelFormatName(t.format) << " mode " << t.mode << " at " << t.angle;
  }
}

// An opaque plane must come out at the target size and still report Full under nearest,
// convolution, fast-linear and smoothing filters.
TEST(Resample, AlphaPlaneFollowsAndStaysFull) {
  TIEBitmap src = noiseBitmap(40, 30, ie24RGB);
  src.AlphaFill(255);
  ASSERT_TRUE(src.AlphaChannelOpt()->Full());
  for (TResampleFilter f : {rfNone, rfLanczos3, rfFastLinear, rfBilinear}) {
    TIEBitmap dst;
    ResampleTo(src, dst, 13, 77, f);
    ASSERT_TRUE(dst.HasAlphaChannel());
    EXPECT_EQ(dst.AlphaChannelOpt()->Width(), 13);
    EXPECT_EQ(dst.AlphaChannelOpt()->Height(), 77);
    EXPECT_TRUE(dst.AlphaChannelOpt()->Full());
    EXPECT_EQ(dst.AlphaChannelOpt()->GetPixels_ie8(6, 40), 255);
  }
}

// 3000 to 2 is a 1500-fold reduction, about three times past that point. The flat 180 must still
// come out as 180.
TEST(Resample, StrongReductionsKeepTheImage) {
  // Weights scaled by the ratio all round to 0 beyond a 512-fold reduction.
  TIEBitmap src(3000, 2, ie8g), dst;
  src.Fill(180);
  for (TResampleFilter f : {rfTriangle, rfLanczos3, rfNearest}) {
    ASSERT_TRUE(ResampleTo(src, dst, 2, 2, f));
    EXPECT_EQ(dst.GetPixels_ie8(0, 0), 180) << resampleFilterName(f);
  }
}

TEST(Resample, InPlaceRules) {
  TIEBitmap b = noiseBitmap(40, 30, ie24RGB);
  bool changed = false;
  // Records whether the bitmap signalled a change. A resample to the same size succeeds without
  // signalling one.
  b.OnChanged = [&](void*) { changed = true; };
  EXPECT_TRUE(Resample(b, 40, 30, rfLanczos3));
  EXPECT_FALSE(changed);
  // 80 is wider than 40, so the width must stay 40, yet the call still succeeds and signals a
  // change.
  EXPECT_TRUE(Resample(b, 80, 10, rfLanczos3, false, true));  // shrink only: not both smaller
  EXPECT_EQ(b.Width(), 40);
  EXPECT_TRUE(changed);
  // 1 << 20 squared is 2^40 pixels, the same case the size rule refuses in its table.
  EXPECT_FALSE(Resample(b, 1 << 20, 1 << 20, rfNone));  // beyond the budget: nothing changes
  EXPECT_EQ(b.Width(), 40);
  // The scale form halves both sides: 40 x 30 becomes 20 x 15.
  EXPECT_TRUE(Resample(b, 0.5, rfNone));
  EXPECT_EQ(b.Width(), 20);
  EXPECT_EQ(b.Height(), 15);
}

// A 20 x 15 plane on a 40 x 30 image must grow to the image size. Its far corner keeps the fill of
// 90, and the plane stays flagged as alpha.
TEST(Resample, SyncAlphaChannelResizesThePlane) {
  TIEBitmap b = noiseBitmap(40, 30, ie24RGB);
  auto alpha = std::make_unique<TIEBitmap>(20, 15, ie8g);
  alpha->Fill(90);
  b.ReplaceAlphaChannel(std::move(alpha));
  SyncAlphaChannel(b, true);
  EXPECT_EQ(b.AlphaChannelOpt()->Width(), 40);
  EXPECT_EQ(b.AlphaChannelOpt()->Height(), 30);
  EXPECT_EQ(b.AlphaChannelOpt()->GetPixels_ie8(39, 29), 90);
  EXPECT_TRUE(b.AlphaChannelOpt()->IsAlpha());
}

// Every filter's name must parse back to the same filter. The enum spelling parses too, while
// "lanczos" yields an empty result.
TEST(ResampleKernels, NamesRoundTrip) {
  for (int f = 0; f < kResampleFilterCount; ++f)
    EXPECT_EQ(resampleFilterFromName(resampleFilterName(TResampleFilter(f))), TResampleFilter(f));
  EXPECT_EQ(resampleFilterFromName("rfLanczos3"), rfLanczos3);
  EXPECT_FALSE(resampleFilterFromName("lanczos"));
}

}  // namespace
}  // namespace vm
