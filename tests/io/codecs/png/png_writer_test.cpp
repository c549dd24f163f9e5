// The PNG writer: the kind of file the parameters and the bitmap choose, and what reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "image/exception.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "png_builder.h"
#include "support/color_test_support.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// The bytes of a written PNG. Accessors read fixed IHDR offsets and so need IHDR first: after the
// 8-byte signature, the length and the type, width sits at 16 and height at 20, so depth is at 24,
// colour type at 25 and the interlace method at 28. has() looks for the chunk's four-letter type
// anywhere in the file.
struct Written {
  std::vector<uint8_t> bytes;
  int depth() const { return bytes[24]; }
  int colourType() const { return bytes[25]; }
  bool interlaced() const { return bytes[28] != 0; }
  bool has(const std::string& chunk) const {
    return std::search(bytes.begin(), bytes.end(), chunk.begin(), chunk.end()) != bytes.end();
  }
};

// Saves a copy, because TImageIO takes a non-const bitmap while the caller's is const. prepare
// sets Params after the copy is attached and before the save, and the function returns the
// stream's bytes.
Written save(const TIEBitmap& bitmap, const std::function<void(TIOParams&)>& prepare = {}) {
  TIEBitmap copy(bitmap);
  TImageIO io(&copy);
  if (prepare) prepare(io.Params());
  TIEMemoryStream stream;
  // EXPECT rather than ASSERT, since gtest's ASSERT works only in functions that return void; a
  // failed save still returns whatever the stream holds.
  EXPECT_TRUE(io.SaveToStream(stream, ioPNG)) << io.LastError();
  return {stream.TakeData()};
}

// As with the reader's helper, io comes after bitmap so that the bitmap exists when io takes its
// address.
struct ReadBack {
  TIEBitmap bitmap;
  TImageIO io{&bitmap};
};

std::unique_ptr<ReadBack> readBack(const Written& w, bool native = false) {
  // Kept on the heap so the object never moves and io keeps pointing at this bitmap.
  auto r = std::make_unique<ReadBack>();
  // native is set before reading, for tests that need ie8p or ie16g back rather than the widened
  // layout.
  r->io.Params().NativePixelFormat = native;
  TIEMemoryStream stream(w.bytes);
  EXPECT_TRUE(r->io.LoadFromStream(stream, ioPNG)) << r->io.LastError();
  return r;
}

// Returns a Params setter that holds the three values by copy, so it outlives this call and can be
// stored in a case table.
auto samples(int spp, int bps, bool interlaced = false) {
  return [=](TIOParams& p) {
    p.SamplesPerPixel = spp;
    p.BitsPerSample = bps;
    p.PNG_Interlaced = interlaced;
  };
}

// An ie24RGB image of `count` colours spread over its pixels.
TIEBitmap fewColours(int width, int height, int count) {
  TIEBitmap bitmap(width, height, ie24RGB);
  // The fixed seed 5 gives the same image on every run.
  std::mt19937 random(5);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int k = int(random() % unsigned(count));
      // k below count picks the colour. The third component k*5+1 differs for every k up to 50, so
      // there are at most count distinct colours; with 40 it reaches at most 196.
      bitmap.SetPixels_ie24RGB(x, y, TRGB{uint8_t(k * 37), uint8_t(255 - k * 11), uint8_t(k * 5 + 1)});
    }
  return bitmap;
}

TIEBitmap greyImage(int width, int height) {
  // Noise in grey, widened to ie24RGB, so each pixel has equal channels in a colour bitmap; the
  // tables below expect a grey file from it.
  TIEBitmap bitmap = noiseBitmap(width, height, ie8g);
  bitmap.SetPixelFormat(ie24RGB);
  return bitmap;
}

TIEBitmap withAlpha(TIEBitmap bitmap, bool partial) {
  TIEBitmap* alpha = bitmap.AlphaChannel();
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) alpha->SetPixels_ie8(x, y, partial ? uint8_t((x * 37 + y * 11) % 256) : 255);
  return bitmap;
}

TEST(PngWriter, KindOfFileAndLosslessReadBack) {
  struct Case {
    const char* what;
    TIEBitmap bitmap;
    std::function<void(TIOParams&)> params;
    int colourType, depth;
  };
  // PNG colour types: 0 grey, 2 truecolour, 3 palette. One sample with few colours gives a palette
  // file; equal channels give grey. A 1-bit source with three samples is written as 8-bit colour,
  // and a palette asked for at 16 bits is still written at 8.
  Case cases[] = {
      {"colour", noiseBitmap(21, 13, ie24RGB), samples(3, 8), 2, 8},
      {"colour, interlaced", noiseBitmap(21, 13, ie24RGB), samples(3, 8, true), 2, 8},
      {"opaque alpha plane", withAlpha(noiseBitmap(21, 13, ie24RGB), false), samples(3, 8), 2, 8},
      {"few colours as a palette", fewColours(30, 20, 40), samples(1, 8), 3, 8},
      {"grey levels", greyImage(17, 9), samples(1, 8), 0, 8},
      {"grey levels, interlaced", greyImage(17, 9), samples(1, 8, true), 0, 8},
      {"grey plane", noiseBitmap(17, 9, ie8g), samples(1, 8), 0, 8},
      {"bilevel", noiseBitmap(19, 5, ie1g), samples(1, 1), 0, 1},
      {"bilevel as colour", noiseBitmap(19, 5, ie1g), samples(3, 8), 2, 8},
      {"palette bitmap", noiseBitmap(12, 12, ie8p), samples(1, 8), 3, 8},
      {"colour asked for 16-bit palette", fewColours(30, 20, 40), samples(1, 16), 3, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Written w = save(c.bitmap, c.params);
    EXPECT_EQ(w.colourType(), c.colourType);
    EXPECT_EQ(w.depth(), c.depth);
    // No case writes tRNS, and an all-255 alpha plane counts as no alpha, so nothing reads back
    // with a plane.
    EXPECT_FALSE(w.has("tRNS"));
    auto r = readBack(w);
    EXPECT_TRUE(sameColours(r->bitmap, c.bitmap));
    EXPECT_FALSE(r->bitmap.HasAlphaChannel());
  }
}

TEST(PngWriter, GreyLevelsAtSixteenBits) {
  TIEBitmap grey16 = noiseBitmap(9, 7, ie16g);
  Written w = save(grey16, samples(1, 16));
  EXPECT_EQ(w.colourType(), 0);
  EXPECT_EQ(w.depth(), 16);
  // The native read keeps ie16g, so the whole 16-bit value can be compared.
  EXPECT_TRUE(samePixels(readBack(w, true)->bitmap, grey16)) << "all 16 bits are kept";

  TIEBitmap grey8 = noiseBitmap(9, 7, ie8g);
  // One white pixel, to check the top of the range.
  grey8.SetPixels_ie8(0, 0, 255);
  w = save(grey8, samples(1, 16));
  ASSERT_EQ(w.depth(), 16);
  auto r = readBack(w, true);
  ASSERT_EQ(r->bitmap.PixelFormat(), ie16g);
  EXPECT_EQ(r->bitmap.GetPixels_ie16g(0, 0), 65535) << "white stays white";
  // An 8-bit value v is widened to v*257: 255 gives 65535 and 128 gives 32896.
  EXPECT_EQ(r->bitmap.GetPixels_ie16g(3, 2), grey8.GetPixels_ie8(3, 2) * 257);
}

TEST(PngWriter, AlphaBelowOpaqueGivesColourWithAlpha) {
  for (bool interlaced : {false, true}) {
    const TIEBitmap bitmap = withAlpha(noiseBitmap(23, 11, ie24RGB), true);
    const Written w = save(bitmap, samples(3, 8, interlaced));
    // Colour type 6 (colour with alpha) is written in both interlace modes, and both colours and
    // alpha must come back exactly.
    EXPECT_EQ(w.colourType(), 6);
    auto r = readBack(w);
    EXPECT_TRUE(samePixels(r->bitmap, bitmap));
    ASSERT_TRUE(r->bitmap.HasAlphaChannel());
    EXPECT_TRUE(samePixels(*r->bitmap.AlphaChannelOpt(), *bitmap.AlphaChannelOpt()));
  }
}

TEST(PngWriter, PaletteWithTransparencyKeepsEntryZeroForTransparentPixels) {
  for (TIEPixelFormat format : {ie24RGB, ie8p, ie8g}) {
    SCOPED_TRACE(pixelFormatName(format));
    TIEBitmap opaque = fewColours(16, 8, 30);
    opaque.SetPixelFormat(format);
    const TIEBitmap bitmap = withAlpha(opaque, true);
    // Grey images get the quantizer's grey ramp of 255 levels, which may be one level off.
    const int tolerance = format == ie8g ? 1 : 0;
    // One 8-bit sample with alpha below opaque asks for a palette file. The background 1,2,3 makes
    // it clear what transparent pixels read as.
    const Written w = save(bitmap, [](TIOParams& p) {
      samples(1, 8)(p);
      p.PNG_Background = TRGB{1, 2, 3};
    });
    EXPECT_EQ(w.colourType(), 3);
    EXPECT_TRUE(w.has("tRNS"));
    auto r = readBack(w);
    ASSERT_TRUE(r->bitmap.HasAlphaChannel());
    EXPECT_EQ(r->io.Params().PNG_Background, (TRGB{1, 2, 3}));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool opaque = bitmap.AlphaChannelOpt()->GetPixels_ie8(x, y) == 255;
        // Read-back alpha has only two levels: 255 where the source was fully opaque and 0
        // everywhere else.
        EXPECT_EQ(r->bitmap.AlphaChannelOpt()->GetPixels_ie8(x, y), opaque ? 255 : 0);
        // Transparent pixels come back in the background colour, and opaque ones in their own
        // colour.
        const TRGB got = r->bitmap.GetPixels(x, y), expected = opaque ? bitmap.GetPixels(x, y) : TRGB{1, 2, 3};
        // The channel differences must sum to at most 3 × tolerance: 0 for colour and palette, 3
        // for grey.
        EXPECT_LE(std::abs(got.r - expected.r) + std::abs(got.g - expected.g) + std::abs(got.b - expected.b), 3 * tolerance);
      }
  }
}

TEST(PngWriter, PaletteBitmapKeepsItsIndices) {
  const TIEBitmap bitmap = noiseBitmap(12, 12, ie8p);
  // The native read keeps ie8p, so indices can be compared directly rather than colours.
  auto r = readBack(save(bitmap, samples(1, 8)), true);
  ASSERT_EQ(r->bitmap.PixelFormat(), ie8p);
  EXPECT_TRUE(samePixels(r->bitmap, bitmap));
  // All 256 palette entries must match, not only those in use.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(r->bitmap.Palette(i), bitmap.Palette(i));
}

TEST(PngWriter, BilevelFromColour) {
  // Two colours: the darker one (red, by the grey weights) becomes black.
  TIEBitmap two(10, 4, ie24RGB);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 10; ++x) two.SetPixels_ie24RGB(x, y, (x + y) % 3 ? TRGB{0, 255, 255} : TRGB{0, 0, 255});
  auto r = readBack(save(two, samples(1, 1)));
  ASSERT_EQ(r->bitmap.PixelFormat(), ie1g);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(r->bitmap.GetPixels_ie1g(x, y), (x + y) % 3 != 0);

  // More colours: the bitmap's own conversion to ie1g.
  const TIEBitmap photo = noiseBitmap(10, 4, ie24RGB);
  TIEBitmap expected(photo);
  // The expected result is the bitmap's own ie1g conversion of the same photo.
  expected.SetPixelFormat(ie1g);
  const Written w = save(photo, samples(1, 1));
  EXPECT_EQ(w.depth(), 1);
  EXPECT_TRUE(samePixels(readBack(w)->bitmap, expected));

  // Bilevel with three samples per pixel is written as colour.
  EXPECT_TRUE(sameColours(readBack(save(photo, samples(3, 1)))->bitmap, expected));
}

TEST(PngWriter, ParametersRecordedInChunks) {
  const Written w = save(noiseBitmap(4, 4, ie24RGB), [](TIOParams& p) {
    p.SetDpiX(72);
    p.SetDpiY(150);
    p.PNG_Background = TRGB{30, 20, 10};
    // Three keys but two values: "Orphan" has no value and is missing from what reads back.
    p.PNG_TextKeys = {"Author", "Title", "Orphan"};
    p.PNG_TextValues = {"Ren\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC"};
    p.PNG_Filter = ioPNG_FILTER_ALL;
    // Filter and compression level leave no trace in the read-back; they only have to produce a
    // file that reads.
    p.PNG_Compression = 9;
  });
  // "Ren\xC3\xA9" is UTF-8 for a Latin-1 character, so tEXt can hold it.
  EXPECT_TRUE(w.has("tEXt"));
  EXPECT_TRUE(w.has("iTXt")) << "text outside Latin-1";
  auto r = readBack(w);
  const TIOParams& p = r->io.Params();
  EXPECT_EQ(p.DpiX(), 72);
  EXPECT_EQ(p.DpiY(), 150);
  EXPECT_EQ(p.PNG_Background, (TRGB{30, 20, 10}));
  EXPECT_EQ(p.PNG_TextKeys, (std::vector<std::string>{"Author", "Title"}));
  EXPECT_EQ(p.PNG_TextValues, (std::vector<std::string>{"Ren\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC"}));
}

// A profile goes into iCCP where it fits the kind of file and comes back byte for byte, on
// the bitmap and in the parameters; one that cannot describe the file is left out.
TEST(PngWriter, ProfileRoundTripsWhereItFits) {
  const auto wide = wideRGBProfile(), grey = greyProfile(2.2);
  struct Case {
    const char* what;
    TIEBitmap bitmap;
    std::function<void(TIOParams&)> params;
    std::vector<uint8_t> profile;
    int colourType;
    bool written;
  };
  // An RGB profile on grey levels makes a palette file rather than a grey one. A grey profile on
  // colour, and an RGB profile on bilevel, are left out while the image is still written.
  Case cases[] = {
      {"RGB profile on colour", noiseBitmap(9, 5, ie24RGB), samples(3, 8), wide, 2, true},
      {"RGB profile on a palette", fewColours(9, 5, 12), samples(1, 8), wide, 3, true},
      {"RGB profile on grey levels: a palette file", greyImage(9, 5), samples(1, 8), wide, 3, true},
      {"grey profile on grey levels", greyImage(9, 5), samples(1, 8), grey, 0, true},
      {"grey profile on colour: left out", noiseBitmap(9, 5, ie24RGB), samples(3, 8), grey, 2, false},
      {"RGB profile on bilevel: left out", noiseBitmap(9, 5, ie1g), samples(1, 1), wide, 0, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Written w = save(c.bitmap, [&](TIOParams& p) {
      c.params(p);
      // The profile is loaded after the case's sample setter has run.
      p.InputICCProfile.LoadFromBuffer(c.profile);
    });
    EXPECT_EQ(w.colourType(), c.colourType);
    EXPECT_EQ(w.has("iCCP"), c.written);
    auto r = readBack(w);
    EXPECT_TRUE(sameColours(r->bitmap, c.bitmap));
    // Where the profile is left out, both the bitmap and the parameters must read back empty.
    const std::vector<uint8_t> expected = c.written ? c.profile : std::vector<uint8_t>{};
    EXPECT_EQ(r->bitmap.ColorProfile().Raw(), expected);
    EXPECT_EQ(r->io.Params().InputICCProfile.Raw(), expected);
  }
}

TEST(PngWriter, ProfilesLeftOutWhenAppliedOrUnsound) {
  auto scrambled = wideRGBProfile();
  // The ICC header is 128 bytes and the tag count sits at bytes 128 to 131. From 132 on, the tag
  // table and data are overwritten with i*7, e.g. byte 132 becomes 924 % 256 = 156.
  for (size_t i = 132; i < scrambled.size(); ++i) scrambled[i] = uint8_t(i * 7);
  const Written unsound = save(noiseBitmap(4, 4, ie24RGB), [&](TIOParams& p) { p.InputICCProfile.LoadFromBuffer(scrambled); });
  EXPECT_FALSE(unsound.has("iCCP")) << "libpng refuses its tag table; the file is written without it";
  EXPECT_TRUE(readBack(unsound)->bitmap.ColorProfile().IsEmpty());
  const Written applied = save(noiseBitmap(4, 4, ie24RGB), [&](TIOParams& p) {
    p.InputICCProfile.LoadFromBuffer(wideRGBProfile());
    // A profile marked as applied must not be written at all.
    p.InputICCProfile.SetApplied(true);
  });
  EXPECT_FALSE(applied.has("iCCP"));
}

TEST(PngWriter, ColourChunksRoundTrip) {
  // Three sets: sRGB with intent 1, gamma 0.5 with primaries, and gamma 1.0 alone.
  TIEPNGColorChunks srgb;
  srgb.SRGB = true;
  srgb.SRGBIntent = 1;
  TIEPNGColorChunks primaries;
  primaries.Gamma = 0.5;
  primaries.HasPrimaries = true;
  primaries.White = {0.3457, 0.3585};
  primaries.Red = {0.7347, 0.2653};
  primaries.Green = {0.1596, 0.8404};
  primaries.Blue = {0.0366, 0.0001};
  TIEPNGColorChunks gammaOnly;
  gammaOnly.Gamma = 1.0;
  for (const TIEPNGColorChunks& chunks : {srgb, primaries, gammaOnly}) {
    const Written w = save(noiseBitmap(4, 4, ie24RGB), [&](TIOParams& p) { p.InputICCProfile.PNGChunks() = chunks; });
    EXPECT_EQ(w.has("sRGB"), chunks.SRGB);
    EXPECT_EQ(w.has("cHRM"), chunks.SRGB || chunks.HasPrimaries) << "sRGB goes with its gamma and primaries";
    const TIEPNGColorChunks back = readBack(w)->bitmap.ColorProfile().PNGChunks();
    EXPECT_EQ(back.SRGB, chunks.SRGB);
    // For sRGB only the flag and the intent are compared.
    if (chunks.SRGB) {
      EXPECT_EQ(back.SRGBIntent, chunks.SRGBIntent);
      continue;
    }
    // The 1e-5 tolerance matches the PNG fixed-point scale of 100000 units used by gAMA and cHRM.
    EXPECT_NEAR(back.Gamma, chunks.Gamma, 1e-5);
    ASSERT_EQ(back.HasPrimaries, chunks.HasPrimaries);
    const std::pair<TIEChromaticity, TIEChromaticity> points[] = {
        {back.White, chunks.White}, {back.Red, chunks.Red}, {back.Green, chunks.Green}, {back.Blue, chunks.Blue}};
    for (const auto& [got, want] : points) {
      EXPECT_NEAR(got.x, want.x, 1e-5);
      EXPECT_NEAR(got.y, want.y, 1e-5);
    }
  }
}

TEST(PngWriter, InterlacedProgressRunsOnceToOneHundred) {
  TIEBitmap bitmap = noiseBitmap(8, 50, ie24RGB);
  TImageIO io(&bitmap);
  // An 8-wide, 50-row interlaced image: each of the seven passes is expected to report every row.
  io.Params().PNG_Interlaced = true;
  std::vector<int> reported;
  io.OnProgress = [&](void*, int per) { reported.push_back(per); };
  TIEMemoryStream stream;
  ASSERT_TRUE(io.SaveToStream(stream, ioPNG));
  // 50 × 7 + 1 = 351 calls.
  EXPECT_EQ(reported.size(), 50u * 7 + 1) << "every row of every pass, then the finish step";
  EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
  // The last row of the last pass already reports 100, before the finish step.
  EXPECT_EQ(reported[reported.size() - 2], 100);
}

// Accepts `limit` bytes, then refuses everything.
class ShortStream : public TIEMemoryStream {
 public:
  explicit ShortStream(size_t limit) : limit_(limit) {}
  size_t Write(const void* buffer, size_t n) override {
    // room is what remains up to limit, and 0 once the size reaches it, which keeps the unsigned
    // subtraction from wrapping; Write then reports fewer bytes than asked.
    const size_t room = limit_ > size_t(Size()) ? limit_ - size_t(Size()) : 0;
    return TIEMemoryStream::Write(buffer, std::min(n, room));
  }

 private:
  size_t limit_;
};

TEST(PngWriter, ShortWriteFails) {
  TIEBitmap bitmap = noiseBitmap(64, 64, ie24RGB);
  TImageIO io(&bitmap);
  // 64×64 colour noise needs far more than 1000 bytes, so the save must run short.
  ShortStream stream(1000);
  EXPECT_FALSE(io.SaveToStream(stream, ioPNG));
  EXPECT_FALSE(io.LastError().empty());
}

TEST(PngWriter, LibraryErrorRaisesAndLeavesTheTargetAlone) {
  ScratchDir dir;
  const auto target = dir / "kept.png";
  // The target holds "old" beforehand, so any overwrite would show.
  writeFile(target, std::string("old"));
  TIEBitmap bitmap = noiseBitmap(4, 4, ie24RGB);
  TImageIO io(&bitmap);
  io.Params().PNG_TextKeys = {""};  // libpng refuses an empty keyword
  io.Params().PNG_TextValues = {"text"};
  try {
    // SaveToFile is expected to throw EIEException rather than return false.
    io.SaveToFile(target);
    ADD_FAILURE() << "no error raised";
  } catch (const EIEException& e) {
    EXPECT_STREQ(e.what(), "Error on creating PNG");
  }
  EXPECT_EQ(readFile(target), bytesOf("old"));
  // The scratch directory must still hold only the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file left";
}

}  // namespace
}  // namespace vm::test
