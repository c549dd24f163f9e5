// Colour management: which bitmaps get a display transform, what it does to pixels in the
// view's layout, why a profile is ignored, and conversions of the pixels to another profile.
// The profiles are built with lcms2 at test time.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "image/color_management.h"
#include "support/color_test_support.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// Packs a colour in the view's 32-bit layout, with 0xFF in the top byte, then red, green and blue;
// for example (0, 200, 0) gives 0xFF00C800. red, green and blue below read the same bytes back.
uint32_t viewPixel(uint8_t r, uint8_t g, uint8_t b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b; }
int red(uint32_t p) { return int(p >> 16 & 0xFF); }
int green(uint32_t p) { return int(p >> 8 & 0xFF); }
int blue(uint32_t p) { return int(p & 0xFF); }

// An 8 x 4 noise bitmap in the given format, carrying the given ICC bytes as its profile. Most
// tests look only at the transform chosen for it, not at its pixels.
TIEBitmap withProfile(std::vector<uint8_t> profile, TIEPixelFormat format = ie24RGB) {
  TIEBitmap bitmap = noiseBitmap(8, 4, format);
  bitmap.ColorProfile().LoadFromBuffer(profile);
  return bitmap;
}

// Same as withProfile, but with PNG colour chunks in place of an ICC profile.
TIEBitmap withChunks(TIEPNGColorChunks chunks) {
  TIEBitmap bitmap = noiseBitmap(8, 4, ie24RGB);
  bitmap.ColorProfile().PNGChunks() = chunks;
  return bitmap;
}

// sRGB's encoding of a linear value (0..1), in levels.
double srgbLevel(double linear) {
  // Linear segment below 0.0031308, power 1/2.4 above. For example, linear 128/255 (about 0.502)
  // gives 0.7367 x 255, about 188 levels.
  return 255 * (linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055);
}

// Each expected difference is given to four decimals, so the 1e-4 tolerance leaves room only for
// rounding.
TEST(DeltaE2000, MatchesPublishedPairs) {
  struct Pair {
    Lab p, q;
    double expected;
  } pairs[] = {
      {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
      {{50, -1.3802, -84.2814}, {50, 0, -82.7485}, 1.0000},
      {{50, 2.5, 0}, {50, 0, -2.5}, 4.3065},
      {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
      {{22.7233, 20.0904, -46.694}, {23.0331, 14.973, -42.5619}, 2.0373},
  };
  for (const Pair& pair : pairs) EXPECT_NEAR(deltaE2000(pair.p, pair.q), pair.expected, 1e-4);
}

// Three ways of needing no display transform with the default display: no colour data, ICC bytes
// equal to sRGB's, or a PNG sRGB chunk.
TEST(DisplayTransform, NothingToDoForImagesWithoutProfileOrInSRGB) {
  const TIEBitmap plain = noiseBitmap(4, 4, ie24RGB);
  TIEPNGColorChunks srgbChunk;
  srgbChunk.SRGB = true;
  const TIEBitmap cases[] = {noiseBitmap(4, 4, ie24RGB), withProfile(SRGBProfileBytes()), withChunks(srgbChunk)};
  for (const TIEBitmap& bitmap : cases) {
    // Starts as "stale" so the test shows that the call clears the note rather than leaving it
    // untouched.
    std::string note = "stale";
    EXPECT_EQ(DisplayTransformFor(bitmap, {}, &note), nullptr);
    EXPECT_EQ(note, "");
  }
  EXPECT_EQ(ColorProfileDescription(cases[0]), "");
  EXPECT_EQ(ColorProfileDescription(cases[2]), "sRGB (PNG chunk)");
  // A profile equal to the display's needs no transform either, even when it is not sRGB.
  EXPECT_EQ(DisplayTransformFor(withProfile(wideRGBProfile()), wideRGBProfile()), nullptr) << "same profile on both sides";
  // An sRGB image still needs converting when the display is wide, so "sRGB on both sides" is
  // decided per pair.
  EXPECT_NE(DisplayTransformFor(cases[2], wideRGBProfile()), nullptr) << "sRGB shown on a wide display";
}

TEST(DisplayTransform, ConvertsWideRGBToTheDisplayInPlace) {
  const TIEBitmap bitmap = withProfile(wideRGBProfile());
  EXPECT_EQ(ColorProfileDescription(bitmap), "Test wide RGB");
  std::string note;
  const auto transform = DisplayTransformFor(bitmap, {}, &note);
  ASSERT_NE(transform, nullptr);
  EXPECT_EQ(note, "");
  // The fifth pixel is the second one with 0x12 in place of 0xFF in the top byte. It checks that
  // the top byte passes through and plays no part in the colour.
  uint32_t pixels[] = {viewPixel(128, 128, 128), viewPixel(0, 200, 0), viewPixel(255, 255, 255), viewPixel(0, 0, 0),
                       (viewPixel(0, 200, 0) & 0xFFFFFF) | 0x12000000u};
  transform->Apply(pixels, std::size(pixels));
  // Neutral stays neutral: 128 in gamma 2.2 is 0.2195 linear, which sRGB encodes as 129.
  EXPECT_NEAR(red(pixels[0]), srgbLevel(std::pow(128 / 255.0, 2.2)), 1.5);
  EXPECT_EQ(red(pixels[0]), green(pixels[0]));
  EXPECT_EQ(red(pixels[0]), blue(pixels[0]));
  // The wide green lies outside sRGB: red clips to 0, and green stays the strongest channel.
  EXPECT_EQ(red(pixels[1]), 0);
  EXPECT_GT(green(pixels[1]), 200);
  // The ends of the range map exactly onto white and black, with no rounding.
  EXPECT_EQ(pixels[2], viewPixel(255, 255, 255));
  EXPECT_EQ(pixels[3], viewPixel(0, 0, 0));
  EXPECT_EQ(pixels[4] >> 24, 0x12u) << "the fourth byte is left alone";
  // The colour bytes of the fifth pixel match the second's, so the top byte did not change the
  // conversion.
  EXPECT_EQ(pixels[4] & 0xFFFFFF, pixels[1] & 0xFFFFFF);
}

TEST(DisplayTransform, IsCachedByProfileContent) {
  // The cache key is the profile bytes, so these two bitmaps get the same shared object. EXPECT_EQ
  // on the pointers checks that identity, not equal contents.
  const auto a = DisplayTransformFor(withProfile(wideRGBProfile()), {});
  const auto b = DisplayTransformFor(withProfile(wideRGBProfile(), ie48RGB), {});
  EXPECT_EQ(a, b) << "the same profile bytes in another bitmap";
  // The display profile is part of the key: an explicit sRGB display gives a different object from
  // the one for {}.
  EXPECT_NE(DisplayTransformFor(withProfile(wideRGBProfile()), SRGBProfileBytes()), a) << "another display";
  const auto greyDisplay = DisplayTransformFor(withProfile(wideRGBProfile()), greyProfile(1.0));
  ASSERT_NE(greyDisplay, nullptr) << "a display profile that is not RGB counts as sRGB";
  // The same green goes through the {} transform and the grey-display transform. Equal results
  // show that the grey display was treated as sRGB.
  uint32_t pixels[] = {viewPixel(0, 200, 0), viewPixel(0, 200, 0)};
  a->Apply(&pixels[0], 1);
  greyDisplay->Apply(&pixels[1], 1);
  EXPECT_EQ(pixels[0], pixels[1]);
}

TEST(DisplayTransform, GivesTheSameResultOnSeveralThreads) {
  const auto transform = DisplayTransformFor(withProfile(wideRGBProfile()), {});
  ASSERT_NE(transform, nullptr);
  std::vector<uint32_t> expected(4096);
  // Gives 4096 varied colours, each with 0xFF in the top byte.
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  std::vector<std::vector<uint32_t>> runs(4, expected);
  transform->Apply(expected.data(), expected.size());
  std::vector<std::thread> threads;
  // All four threads share one transform object, each on its own buffer. Any state the transform
  // changes while applying would show up as a mismatch.
  for (auto& run : runs) threads.emplace_back([&] { transform->Apply(run.data(), run.size()); });
  for (auto& t : threads) t.join();
  for (const auto& run : runs) EXPECT_EQ(run, expected);
}

// A grey profile describes grey pixels, whether the reader kept them grey or gave them as RGB.
TEST(DisplayTransform, AppliesAGreyProfileToGreyPixels) {
  // The same grey profile goes on 8-bit grey pixels and on RGB pixels.
  TIEBitmap grey = withProfile(greyProfile(1.0), ie8g);
  TIEBitmap greyAsRGB = withProfile(greyProfile(1.0), ie24RGB);
  // Every RGB pixel becomes 0x808080, grey in RGB form, unlike the noise pixels that carry a grey
  // profile in the "grey on colour" case below.
  greyAsRGB.Fill(0x808080);
  for (const TIEBitmap* bitmap : {&grey, &greyAsRGB}) {
    std::string note;
    const auto transform = DisplayTransformFor(*bitmap, {}, &note);
    ASSERT_NE(transform, nullptr) << note;
    uint32_t pixel = viewPixel(128, 128, 128);
    transform->Apply(&pixel, 1);
    // With this profile, 128 is taken as linear 0.502, which sRGB encodes as about 188.
    EXPECT_NEAR(red(pixel), srgbLevel(128 / 255.0), 1.5) << "linear grey";
    EXPECT_EQ(red(pixel), blue(pixel));
  }
}

// Profiles that are damaged, too large, or do not fit the pixels: no transform, and a note
// that info and the properties window show in place of the description.
TEST(DisplayTransform, IgnoresUnfitProfilesWithANote) {
  const auto wide = wideRGBProfile();
  // The first half of the profile's bytes.
  auto truncated = std::vector<uint8_t>(wide.begin(), wide.begin() + long(wide.size() / 2));
  auto huge = wide;
  huge.resize(5u << 20);
  // Grows the profile to 5 MiB and writes the new size into the first four bytes, the big-endian
  // size field of the ICC header. Only the 4 MiB limit then rejects it.
  for (int i = 0; i < 4; ++i) huge[size_t(i)] = uint8_t(huge.size() >> (24 - 8 * i));
  auto scrambledTags = wide;
  // Keeps the 128-byte header and the 4-byte tag count, and overwrites everything after them.
  for (size_t i = 132; i < scrambledTags.size(); ++i) scrambledTags[i] = uint8_t(i * 7);
  struct Case {
    const char* name;
    std::vector<uint8_t> profile;
    TIEPixelFormat format;
    const char* note;
  } cases[] = {
      {"truncated", truncated, ie24RGB, "ICC profile ignored: truncated or not a profile"},
      {"not a profile", std::vector<uint8_t>(300, 'x'), ie24RGB, "ICC profile ignored: truncated or not a profile"},
      {"over 4 MiB", huge, ie24RGB, "ICC profile ignored: larger than 4 MiB"},
      {"colorant tag of 100 MB", withTagSize(wide, "rXYZ", 100'000'000), ie24RGB, "ICC profile ignored: the colour engine cannot convert from it"},
      {"scrambled tags", scrambledTags, ie24RGB, "ICC profile ignored: the colour engine cannot convert from it"},
      {"grey on colour", greyProfile(2.2), ie24RGB, "ICC profile ignored: a grey profile on colour pixels"},
      {"RGB on grey", wide, ie8g, "ICC profile ignored: an RGB profile on grey pixels"},
      {"Lab", withHeaderField(wide, 16, "Lab "), ie24RGB, "ICC profile ignored: a profile for Lab colours does not fit the pixels"},
      {"device link", withHeaderField(wide, 12, "link"), ie24RGB, "ICC profile ignored: not a profile of image colours"},
      {"CMYK, pixels converted", withHeaderField(wide, 16, "CMYK"), ie24RGB, "CMYK profile not used: the pixels were converted to RGB when read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TIEBitmap bitmap = withProfile(c.profile, c.format);
    std::string note;
    EXPECT_EQ(DisplayTransformFor(bitmap, {}, &note), nullptr);
    // Only the start of the note is compared, because the note may carry detail after the fixed
    // text.
    EXPECT_EQ(note.substr(0, std::string(c.note).size()), c.note) << note;
    // For an ignored profile, the description is the note itself.
    EXPECT_EQ(ColorProfileDescription(bitmap), note);
    TIEBitmap converted(bitmap);
    // An ignored profile leaves the pixels taken as sRGB, so converting to the default sRGB target
    // succeeds and keeps every colour.
    EXPECT_TRUE(ConvertToProfile(converted, {})) << "taken as sRGB";
    EXPECT_TRUE(sameColours(converted, bitmap)) << "sRGB to sRGB changes nothing";
  }
}

TEST(DisplayTransform, UsesPNGChunksAsBrowsersDo) {
  // The gamma is the PNG file gamma, so 1/2.2 describes a 2.2 curve and 0 means no gamma. Without
  // primaries the chunks count as sRGB primaries with a D65 white.
  const auto chunks = [](double gamma, bool primaries, TIEChromaticity red = {0.64, 0.33}) {
    TIEPNGColorChunks c;
    c.Gamma = gamma;
    c.HasPrimaries = primaries;
    c.White = {0.3127, 0.3290};
    c.Red = red;
    c.Green = {0.30, 0.60};
    c.Blue = {0.15, 0.06};
    return c;
  };
  struct Case {
    const char* name;
    TIEPNGColorChunks chunks;
    int midGrey;  // what 128 becomes; -1: no transform
    const char* description;
  } cases[] = {
      {"linear gamma", chunks(1.0, false), int(std::lround(srgbLevel(128 / 255.0))), "gamma 1, sRGB primaries (PNG chunk)"},
      {"linear with sRGB primaries", chunks(1.0, true), int(std::lround(srgbLevel(128 / 255.0))),
       "gamma 1, primaries R 0.64,0.33 G 0.3,0.6 B 0.15,0.06 white 0.3127,0.329 (PNG chunks)"},
      {"gamma 2.2", chunks(1 / 2.2, false), int(std::lround(srgbLevel(std::pow(128 / 255.0, 2.2)))), "gamma 2.2, sRGB primaries (PNG chunk)"},
      {"primaries only", chunks(0, true), -1, "PNG colour chunks ignored: primaries without a gamma"},
      {"gamma out of range", chunks(50, false), -1, "PNG colour chunks ignored: a gamma out of range"},
      {"red beyond the spectrum", chunks(1.0, true, {0.9, 0.3}), -1, "PNG colour chunks ignored: primaries out of range"},
      {"red on green", chunks(1.0, true, {0.30, 0.60}), -1, "PNG colour chunks ignored: primaries out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TIEBitmap bitmap = withChunks(c.chunks);
    EXPECT_EQ(ColorProfileDescription(bitmap), c.description);
    const auto transform = DisplayTransformFor(bitmap, {});
    // A case with -1 must give no transform, and has no pixel to check.
    if (c.midGrey < 0) {
      EXPECT_EQ(transform, nullptr);
      continue;
    }
    ASSERT_NE(transform, nullptr);
    uint32_t pixel = viewPixel(128, 128, 128);
    transform->Apply(&pixel, 1);
    EXPECT_NEAR(red(pixel), c.midGrey, 1);
    EXPECT_EQ(red(pixel), blue(pixel));
  }
  // Gets both PNG chunks and an ICC profile; the description follows the profile.
  TIEBitmap both = withChunks(chunks(1.0, false));
  both.ColorProfile().LoadFromBuffer(wideRGBProfile());
  EXPECT_EQ(ColorProfileDescription(both), "Test wide RGB") << "a profile wins over chunks";
}

TEST(ConvertToProfile, ConvertsEachLayoutLikeTheDisplayTransform) {
  const auto wide = wideRGBProfile();
  const auto display = DisplayTransformFor(withProfile(wide), {});
  ASSERT_NE(display, nullptr);
  struct Case {
    TIEPixelFormat format, result;
  } cases[] = {{ie24RGB, ie24RGB}, {ie32RGB, ie32RGB}, {ie8p, ie8p}, {ie48RGB, ie48RGB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(pixelFormatName(c.format));
    TIEBitmap bitmap = withProfile(wide, c.format);
    const TIEBitmap before(bitmap);
    // Starts as "stale" to show that success clears the note.
    std::string note = "stale";
    ASSERT_TRUE(ConvertToProfile(bitmap, {}, &note));
    EXPECT_EQ(note, "");
    EXPECT_EQ(bitmap.PixelFormat(), c.result);
    // After converting, the bitmap carries the target's bytes (sRGB here) as its profile.
    EXPECT_EQ(bitmap.ColorProfile().Raw(), SRGBProfileBytes());
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x) {
        const TRGB in = before.GetPixels(x, y), out = bitmap.GetPixels(x, y);
        // The reference for each pixel is its old colour in the view layout, run through the
        // display transform. Both paths must agree within one level.
        uint32_t expected = viewPixel(in.r, in.g, in.b);
        display->Apply(&expected, 1);
        EXPECT_NEAR(out.r, red(expected), 1);
        EXPECT_NEAR(out.g, green(expected), 1);
        EXPECT_NEAR(out.b, blue(expected), 1);
      }
  }
}

TEST(ConvertToProfile, GivesGreyImagesColourLayoutsAndKeepsAlpha) {
  struct Case {
    TIEPixelFormat format, result;
  } cases[] = {{ie1g, ie24RGB}, {ie8g, ie24RGB}, {ie16g, ie48RGB}, {ieCMYK, ie24RGB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(pixelFormatName(c.format));
    TIEBitmap bitmap = noiseBitmap(6, 3, c.format);
    bitmap.AlphaChannel()->Fill(77);
    // Copied after the alpha fill, so the reference has the same alpha. A plain format change
    // gives the colours expected, since these sources carry no profile.
    TIEBitmap expected(bitmap);
    expected.SetPixelFormat(c.result);
    ASSERT_TRUE(ConvertToProfile(bitmap, {}));
    EXPECT_EQ(bitmap.PixelFormat(), c.result);
    EXPECT_TRUE(sameColours(bitmap, expected));
    ASSERT_TRUE(bitmap.HasAlphaChannel());
    // (5, 2) is the last pixel of the 6 x 3 alpha plane.
    EXPECT_EQ(bitmap.AlphaChannel()->Scanline(2)[5], 77);
  }
}

TEST(ConvertToProfile, RefusesProfilesItCannotConvertToAndLeavesTheBitmap) {
  const auto wide = wideRGBProfile();
  // A grey profile, 200 bytes of a profile, and an RGB profile relabelled CMYK: none can be a
  // target.
  const std::vector<uint8_t> refused[] = {greyProfile(2.2), std::vector<uint8_t>(wide.begin(), wide.begin() + 200),
                                          withHeaderField(wide, 16, "CMYK")};
  for (const auto& profile : refused) {
    TIEBitmap bitmap = withProfile(wide);
    const TIEBitmap before(bitmap);
    std::string note;
    EXPECT_FALSE(ConvertToProfile(bitmap, profile, &note));
    EXPECT_NE(note.find("profile refused"), std::string::npos) << note;
    // On refusal, both the pixels and the old profile stay as they were.
    EXPECT_TRUE(samePixels(bitmap, before));
    EXPECT_EQ(bitmap.ColorProfile().Raw(), wide);
  }
}

TEST(ConvertToProfile, ReplacesChunksByTheNewProfile) {
  TIEPNGColorChunks linear;
  linear.Gamma = 1.0;
  TIEBitmap bitmap = withChunks(linear);
  // 0x808080 is 128 in every channel, read as linear 0.502 under the gamma-1 chunk.
  bitmap.Fill(0x808080);
  const auto wide = wideRGBProfile();
  ASSERT_TRUE(ConvertToProfile(bitmap, wide));
  EXPECT_EQ(bitmap.ColorProfile().Raw(), wide);
  // The chunks are cleared, so the new ICC profile is the only colour description left.
  EXPECT_TRUE(bitmap.ColorProfile().PNGChunks().IsEmpty());
  // Linear 0.502 in gamma 2.2 is 0.502^(1/2.2).
  EXPECT_NEAR(bitmap.GetPixels(0, 0).r, 255 * std::pow(128 / 255.0, 1 / 2.2), 1.5);
}

}  // namespace
}  // namespace vm::test
