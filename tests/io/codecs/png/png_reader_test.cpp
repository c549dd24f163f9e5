// The PNG reader: layouts and parameters, chunks around the image, damaged files.
#include <gtest/gtest.h>

#include <set>

#include "image/system_colors.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "png_builder.h"
#include "support/color_test_support.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// Ties a bitmap to the TImageIO that reads into it. The bitmap is declared before io, so it
// already exists when io is built with its address, and ok holds what LoadFromStream returned so a
// test can check it together with LastError.
struct Loaded {
  TIEBitmap bitmap;
  TImageIO io{&bitmap};
  bool ok = false;
};

// Loads bytes as PNG; `prepare` may set reading options first.
std::unique_ptr<Loaded> load(const std::vector<uint8_t>& bytes, const std::function<void(TIOParams&)>& prepare = {}) {
  // The object lives on the heap and is handed back by pointer, so Loaded never moves and the
  // address io was given stays that of its own bitmap.
  auto loaded = std::make_unique<Loaded>();
  // Options go into Params before the load because the reader reads them while decoding; an empty
  // function leaves the defaults as they are.
  if (prepare) prepare(loaded->io.Params());
  TIEMemoryStream stream(bytes);
  loaded->ok = loaded->io.LoadFromStream(stream, ioPNG);
  return loaded;
}

// Loads one file from the suite's png folder by name, e.g. "basn0g01" becomes
// pngsuite/png/basn0g01.png, with NativePixelFormat set to `native`.
std::unique_ptr<Loaded> loadSuite(const std::string& name, bool native) {
  return load(readFile(corpusDir() / "pngsuite" / "png" / (name + ".png")), [&](TIOParams& p) { p.NativePixelFormat = native; });
}

TEST(PngReader, LayoutAndParametersFollowTheFileAndTheNativeOption) {
  struct Case {
    const char* file;
    bool native;
    TIEPixelFormat format;
    bool alpha;
    int bits, samples, colours;
  };
  // Each row gives file, native option, then the expected pixel format, alpha plane, bits per
  // sample, samples per pixel and colour-map count. Without the native option every file but the
  // 1-bit grey one comes out ie24RGB. With it, 8-bit palette and 8 or 16-bit grey keep ie8p, ie8g
  // and ie16g, while the 4-bit files still widen to ie24RGB. The parameters report the file's own
  // depth and samples whatever the bitmap layout is.
  const Case cases[] = {
      {"basn6a08", false, ie24RGB, true, 8, 4, 0},   {"tbrn2c08", false, ie24RGB, true, 8, 3, 0},
      {"basn2c16", false, ie24RGB, false, 16, 3, 0}, {"basn3p04", false, ie24RGB, false, 8, 1, 15},
      {"basn0g01", false, ie1g, false, 1, 1, 0},     {"basn0g04", false, ie24RGB, false, 4, 1, 0},
      {"basn4a16", false, ie24RGB, true, 16, 2, 0},  {"basn3p08", true, ie8p, false, 8, 1, 256},
      {"tbbn3p08", true, ie8p, true, 8, 1, 246},     {"basn0g16", true, ie16g, false, 16, 1, 0},
      {"basn0g08", true, ie8g, false, 8, 1, 0},      {"basn3p04", true, ie24RGB, false, 8, 1, 15},
      {"basn0g04", true, ie24RGB, false, 4, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.native ? " native" : ""));
    auto l = loadSuite(c.file, c.native);
    // ASSERT ends the whole test on a failed load, printing LastError, since the checks below
    // would otherwise read an empty bitmap.
    ASSERT_TRUE(l->ok) << l->io.LastError();
    const TIOParams& p = l->io.Params();
    EXPECT_EQ(l->bitmap.PixelFormat(), c.format);
    EXPECT_EQ(l->bitmap.HasAlphaChannel(), c.alpha);
    // A file with transparency must give a plane that is not all opaque, so the alpha really came
    // from the file.
    if (c.alpha) {
      EXPECT_FALSE(l->bitmap.AlphaChannelOpt()->Full());
    }
    EXPECT_EQ(p.BitsPerSample, c.bits);
    EXPECT_EQ(p.SamplesPerPixel, c.samples);
    EXPECT_EQ(p.ColorMapCount(), c.colours);
    // Every suite file used here is 32 by 32 and holds a single image.
    EXPECT_EQ(p.Width, 32);
    EXPECT_EQ(p.OriginalHeight, 32);
    EXPECT_EQ(p.ImageCount(), 1);
    EXPECT_EQ(p.FileType, ioPNG);
    // tbbn3p08 reports 246 colours in the file, yet every ie8p bitmap must still carry a palette
    // of 256 entries.
    if (c.format == ie8p) {
      EXPECT_EQ(l->bitmap.PaletteUsed(), 256);
    }
  }
}

TEST(PngReader, ResolutionFromThePhysicalSizeChunk) {
  struct Case {
    uint32_t x, y;
    uint8_t unit;
    int dpiX, dpiY;
  };
  // Worked: 2835 pixels per metre × 0.0254 gives 72 dpi and 3780 gives 96, with unit 1 meaning
  // metres. With unit 0 (no unit) or with zero counts, the test expects 300 on both axes.
  for (const Case& c : {Case{2835, 3780, 1, 72, 96}, Case{2835, 2835, 0, 300, 300}, Case{0, 0, 1, 300, 300}}) {
    PngChunk phys{"pHYs", {}};
    appendBE32(phys.data, c.x);
    appendBE32(phys.data, c.y);
    phys.data.push_back(c.unit);
    // The pHYs chunk goes before the image data of a single 8-bit grey pixel of value 7.
    auto l = load(pngFile(ihdr(1, 1, 8, 0), {phys}, zlibCompress(unfiltered({{7}}))));
    ASSERT_TRUE(l->ok);
    EXPECT_EQ(l->io.Params().DpiX(), c.dpiX) << c.x;
    EXPECT_EQ(l->io.Params().DpiY(), c.dpiY) << c.y;
  }
}

TEST(PngReader, BackgroundChunkInEachColourType) {
  const std::vector<uint8_t> palette = {10, 20, 30, 40, 50, 60};
  struct Case {
    const char* what;
    PngChunk header;
    std::vector<PngChunk> chunks;
    std::vector<uint8_t> row;
    TRGB expected;
  };
  // Expected colours are written blue first: palette entry 1 is 40,50,60 and comes back as
  // TRGB{60,50,40}. Index 5 lies past the two entries and leaves the preset. The 4-bit grey value
  // 15 scales by 17 to 255. The 16-bit colour keeps the high byte of each sample: 0x12, 0x56 and
  // 0x9A.
  const Case cases[] = {
      {"palette index", ihdr(1, 1, 8, 3), {{"PLTE", palette}, {"bKGD", {1}}}, {0}, TRGB{60, 50, 40}},
      {"palette index past the end", ihdr(1, 1, 8, 3), {{"PLTE", palette}, {"bKGD", {5}}}, {0}, TRGB{1, 2, 3}},
      {"4-bit grey scaled to 8 bits", ihdr(1, 1, 4, 0), {{"bKGD", {0, 15}}}, {0}, TRGB{255, 255, 255}},
      {"8-bit grey", ihdr(1, 1, 8, 0), {{"bKGD", {0, 77}}}, {0}, TRGB{77, 77, 77}},
      {"16-bit colour", ihdr(1, 1, 16, 2), {{"bKGD", {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}}}, {0, 0, 0, 0, 0, 0}, TRGB{0x9A, 0x56, 0x12}},
      {"no chunk keeps the preset", ihdr(1, 1, 8, 0), {}, {0}, TRGB{1, 2, 3}},
  };
  for (const Case& c : cases) {
    // The view's background presets the field.
    TIEBitmap bitmap;
    TImageIO io(&bitmap);
    // The loader calls this function for the preset. It returns 1,2,3, so any case that leaves the
    // field untouched shows up as exactly that value.
    io.AttachedView.Background = [] { return rgbToColor(TRGB{1, 2, 3}); };
    TIEMemoryStream stream(pngFile(c.header, c.chunks, zlibCompress(unfiltered({c.row}))));
    ASSERT_TRUE(io.LoadFromStream(stream, ioPNG)) << c.what << ": " << io.LastError();
    EXPECT_EQ(io.Params().PNG_Background, c.expected) << c.what;
  }
}

TEST(PngReader, BackgroundComesFromTheViewAndGoesBackToIt) {
  // A view's background (a system colour here) presets PNG_Background; a file with a background
  // chunk gives the view its colour, one without leaves the view alone; a load of another
  // format resets the field, so no earlier file's background is saved into the next PNG.
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  TColor viewBackground = clBtnFace;
  io.AttachedView.Background = [&] { return viewBackground; };
  io.AttachedView.SetBackground = [&](TColor c) { viewBackground = c; };
  // Each call loads a 1×1 8-bit grey file, with the given chunks before its data, into the same
  // io, so the view's state carries over from one load to the next.
  auto loadPng = [&](const std::vector<PngChunk>& chunks) {
    TIEMemoryStream stream(pngFile(ihdr(1, 1, 8, 0), chunks, zlibCompress(unfiltered({{0}}))));
    ASSERT_TRUE(io.LoadFromStream(stream, ioPNG)) << io.LastError();
  };

  loadPng({});
  // Without bKGD the field holds the view's system colour resolved to RGB, and SetBackground is
  // not called.
  EXPECT_EQ(io.Params().PNG_Background, resolvedRGB(clBtnFace));
  EXPECT_EQ(viewBackground, clBtnFace);

  loadPng({{"bKGD", {0, 77}}});
  EXPECT_EQ(viewBackground, makeColor(77, 77, 77));
  TIEMemoryStream saved;
  io.Params().SamplesPerPixel = 3;  // truecolour, whose background chunk holds the colour itself
  // The save writes the background left by the previous load; reading the bytes with a fresh
  // reader shows that it reached the file.
  ASSERT_TRUE(io.SaveToStream(saved, ioPNG));
  saved.Seek(0);
  TIEBitmap readBack;
  TImageIO reader(&readBack);
  ASSERT_TRUE(reader.LoadFromStream(saved, ioPNG));
  EXPECT_EQ(reader.Params().PNG_Background, (TRGB{77, 77, 77}));

  // A 1×1 binary PGM with maxval 255 and one sample of 9. Loading it as ioPXM must zero
  // PNG_Background.
  TIEMemoryStream pgm(std::vector<uint8_t>{'P', '5', ' ', '1', ' ', '1', ' ', '2', '5', '5', '\n', 9});
  ASSERT_TRUE(io.LoadFromStream(pgm, ioPXM)) << io.LastError();
  EXPECT_EQ(io.Params().PNG_Background, (TRGB{0, 0, 0}));
}

TEST(PngReader, TextChunksBeforeAndAfterTheImageAsUtf8) {
  // zTXt layout: keyword "Comment", its zero byte, compression method 0, then the zlib stream of
  // the text.
  std::vector<uint8_t> ztxt = bytesOf(std::string("Comment") + '\0' + '\0');
  const auto packed = zlibCompress(bytesOf("packed text"));
  ztxt.insert(ztxt.end(), packed.begin(), packed.end());
  // iTXt layout: keyword "Title" and its zero, compression flag 0, method 0, language tag "ja" and
  // its zero, an empty translated keyword ending in zero, then the UTF-8 text.
  const auto itxt = bytesOf(std::string("Title") + '\0' + '\0' + '\0' + "ja" + '\0' + '\0' + "\xE6\x97\xA5\xE6\x9C\xAC");
  // tEXt and zTXt sit before the image data and iTXt after it. The tEXt value is Latin-1 ("Ren"
  // plus byte 0xE9), so the keys come back in chunk order and that value comes back as UTF-8, 0xC3
  // 0xA9.
  auto l = load(pngFile(ihdr(1, 1, 8, 0), {{"tEXt", bytesOf(std::string("Author") + '\0' + "Ren\xE9")}, {"zTXt", ztxt}},
                        zlibCompress(unfiltered({{0}})), {{"iTXt", itxt}}));
  ASSERT_TRUE(l->ok) << l->io.LastError();
  const TIOParams& p = l->io.Params();
  EXPECT_EQ(p.PNG_TextKeys, (std::vector<std::string>{"Author", "Comment", "Title"}));
  EXPECT_EQ(p.PNG_TextValues, (std::vector<std::string>{"Ren\xC3\xA9", "packed text", "\xE6\x97\xA5\xE6\x9C\xAC"}));
}

TEST(PngReader, OneBitPaletteWithIndicesPastItsEnd) {
  // One palette entry, but every other pixel uses index 1: those read as black.
  auto l = load(pngFile(ihdr(8, 2, 1, 3), {{"PLTE", {200, 100, 50}}}, zlibCompress(unfiltered({{0x55}, {0xAA}}))));
  ASSERT_TRUE(l->ok) << l->io.LastError();
  ASSERT_EQ(l->bitmap.PixelFormat(), ie24RGB);
  // The PLTE bytes 200,100,50 are red, green and blue, which is why entry is written blue first.
  const TRGB black{0, 0, 0}, entry{50, 100, 200};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(l->bitmap.GetPixels(x, 0), x % 2 ? black : entry) << x;
    EXPECT_EQ(l->bitmap.GetPixels(x, 1), x % 2 ? entry : black) << x;
  }
}

TEST(PngReader, TransparencyOfLayoutsLibpngLeavesAlone) {
  struct Case {
    const char* what;
    PngChunk header;
    std::vector<PngChunk> chunks;
    bool native;
    TIEPixelFormat format;
  };
  // Each image is one row of 8 pixels whose first pixel is transparent and the rest opaque.
  const Case cases[] = {
      {"1-bit palette", ihdr(8, 1, 1, 3), {{"PLTE", {0, 0, 0, 255, 0, 0}}, {"tRNS", {0}}}, false, ie24RGB},
      {"1-bit grey", ihdr(8, 1, 1, 0), {{"tRNS", {0, 0}}}, false, ie1g},
      {"native 8-bit palette", ihdr(8, 1, 8, 3), {{"PLTE", {0, 0, 0, 255, 0, 0}}, {"tRNS", {0}}}, true, ie8p},
      {"native 8-bit grey", ihdr(8, 1, 8, 0), {{"tRNS", {0, 0}}}, true, ie8g},
      {"native 16-bit grey", ihdr(8, 1, 16, 0), {{"tRNS", {0, 0}}}, true, ie16g},
  };
  // rows[i] belongs to cases[i]. The 1-bit 0x7F is 01111111, so only the first pixel is 0. The
  // 8-bit rows are 0 followed by 1s, and the 16-bit row is a big-endian 0x0000 followed by seven
  // 0x0001. tRNS makes palette entry 0, or grey value 0, transparent.
  const std::vector<uint8_t> rows[] = {{0x7F}, {0x7F}, {0, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1},
                                       {0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    auto l = load(pngFile(c.header, c.chunks, zlibCompress(unfiltered({rows[i]}))), [&](TIOParams& p) { p.NativePixelFormat = c.native; });
    ASSERT_TRUE(l->ok) << c.what << ": " << l->io.LastError();
    EXPECT_EQ(l->bitmap.PixelFormat(), c.format) << c.what;
    ASSERT_TRUE(l->bitmap.HasAlphaChannel()) << c.what;
    EXPECT_FALSE(l->bitmap.AlphaChannelOpt()->Full()) << c.what;
    // Pixel 0 must read alpha 0 and the other seven must read 255.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(l->bitmap.AlphaChannelOpt()->GetPixels_ie8(x, 0), x == 0 ? 0 : 255) << c.what << " " << x;
  }
}

TEST(PngReader, ExtraCompressedDataIsIgnored) {
  std::vector<uint8_t> raw = unfiltered({{1, 2, 3}, {4, 5, 6}});
  // The image is 3×2 grey with 3 bytes a row, so these 40 bytes of 9 follow the real rows inside
  // the same compressed stream.
  raw.insert(raw.end(), 40, 9);  // more data than the image holds
  auto l = load(pngFile(ihdr(3, 2, 8, 0), {}, zlibCompress(raw)));
  ASSERT_TRUE(l->ok) << l->io.LastError();
  // The last pixel, value 6, still comes from its own row and not from the extra bytes.
  EXPECT_EQ(l->bitmap.GetPixels(2, 1), (TRGB{6, 6, 6}));
}

TEST(PngReader, TruncatedImageDataFailsAndKeepsTheRowsReadSoFar) {
  std::vector<std::vector<uint8_t>> rows;
  // Row y holds y+1, so no row is ever 0; a zero pixel therefore means that row was never read.
  for (int y = 0; y < 200; ++y) rows.push_back(std::vector<uint8_t>(200, uint8_t(y + 1)));
  std::vector<uint8_t> file = pngFile(ihdr(200, 200, 8, 0), {}, zlibCompress(unfiltered(rows), 0));
  // The rows hold 200 × 200 = 40,000 pixel bytes; cutting the file in half is expected to end it
  // inside them, with the first rows read and the last not.
  file.resize(file.size() / 2);
  auto l = load(file);
  EXPECT_FALSE(l->ok);
  EXPECT_FALSE(l->io.LastError().empty());
  // The bitmap keeps the full height from the header even though the load failed.
  ASSERT_EQ(l->bitmap.Height(), 200);
  EXPECT_EQ(l->bitmap.GetPixels(5, 0), (TRGB{1, 1, 1}));
  EXPECT_EQ(l->bitmap.GetPixels(5, 199), (TRGB{0, 0, 0}));
}

TEST(PngReader, DamagedFilesAreRefusedCleanly) {
  // A 4×4 8-bit colour file (PNG colour type 2). Its first 33 bytes are the 8-byte signature and
  // the 25-byte IHDR chunk, which the damaged copies below rely on.
  const std::vector<uint8_t> good = pngFile(ihdr(4, 4, 8, 2), {}, zlibCompress(unfiltered({std::vector<uint8_t>(12, 5)})));
  std::vector<uint8_t> badCrc = good;
  badCrc[29] ^= 1;  // inside the IHDR checksum
  // Depth 3 is not a depth PNG allows for colour type 2, which takes only 8 or 16.
  std::vector<uint8_t> badDepth = pngFile(ihdr(4, 4, 3, 2), {}, zlibCompress(unfiltered({std::vector<uint8_t>(12, 5)})));
  // 60000 × 60000 is 3.6 billion pixels.
  const std::vector<uint8_t> overBudget = pngFile(ihdr(60000, 60000, 8, 0), {}, zlibCompress({0}));
  // 1 << 24 gives a width of 16,777,216 on a single row.
  const std::vector<uint8_t> overLibraryLimit = pngFile(ihdr(1u << 24, 1, 8, 0), {}, zlibCompress({0}));
  // A text chunk declaring nearly 2 GB in a file of a few bytes: refused without allocating
  // that much (the sanitizer build runs this test with an allocation cap).
  std::vector<uint8_t> hugeText(good.begin(), good.begin() + 33);
  // The length field of a new chunk, right after signature and IHDR, followed by its type and the
  // keyword "Title" with its zero; nothing backs the declared length.
  appendBE32(hugeText, 0x7FFFFFF0);
  hugeText.insert(hugeText.end(), {'i', 'T', 'X', 't', 'T', 'i', 't', 'l', 'e', 0});
  // The last entry keeps only the first 20 bytes, so it stops inside IHDR. Every entry must fail
  // and leave a message.
  for (const auto& bytes : {badCrc, badDepth, overBudget, overLibraryLimit, hugeText, std::vector<uint8_t>(good.begin(), good.begin() + 20)}) {
    auto l = load(bytes);
    EXPECT_FALSE(l->ok);
    EXPECT_FALSE(l->io.LastError().empty());
  }
}

// iCCP: the profile libpng inflates reaches the bitmap; one whose header does not match its
// length, or whose compressed stream inflates to more than the chunk limit, is dropped and the
// image still reads. A file without a profile clears the one an earlier file left.
TEST(PngReader, EmbeddedProfileReachesTheBitmap) {
  // Builds an iCCP chunk: keyword "ICC profile" with its zero byte, compression method 0, then the
  // zlib stream of the profile.
  const auto iccp = [](const std::vector<uint8_t>& profile) {
    PngChunk c{"iCCP", bytesOf(std::string("ICC profile", 12))};  // with the name's zero byte
    c.data.push_back(0);                                           // deflate
    const auto compressed = zlibCompress(profile);
    c.data.insert(c.data.end(), compressed.begin(), compressed.end());
    return c;
  };
  // A 2×1 8-bit colour image with every sample 90, with the given chunks placed before its data.
  const auto image = [](std::vector<PngChunk> before) {
    return pngFile(ihdr(2, 1, 8, 2), before, zlibCompress(unfiltered({std::vector<uint8_t>(6, 90)})));
  };
  const auto wide = wideRGBProfile();
  auto shortened = wide;
  // Dropping 40 bytes leaves the size written in the profile's header 40 larger than the bytes
  // that follow.
  shortened.resize(wide.size() - 40);
  std::vector<uint8_t> oversized = wide;
  oversized.resize(64u << 20);  // declared 64 MiB, inflated from a few kilobytes
  // Writes the new size, big-endian, into the profile's first four bytes. 64 MiB is 0x04000000, so
  // i = 0 (shift 24) stores 4 and the other three bytes store 0. The zero padding compresses to
  // very little.
  for (int i = 0; i < 4; ++i) oversized[size_t(i)] = uint8_t(oversized.size() >> (24 - 8 * i));
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    std::vector<uint8_t> profile;
  } cases[] = {
      {"whole profile", image({iccp(wide)}), wide},
      {"shorter than its header says", image({iccp(shortened)}), {}},
      {"inflating past the chunk limit", image({iccp(oversized)}), {}},
      {"no profile", image({}), {}},
  };
  // One Loaded object serves every case, so each load starts on a bitmap that already carries a
  // profile.
  Loaded loaded;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loaded.bitmap.ColorProfile().LoadFromBuffer(greyProfile(1.0));  // an earlier file's
    TIEMemoryStream stream(c.file);
    ASSERT_TRUE(loaded.io.LoadFromStream(stream, ioPNG)) << loaded.io.LastError();
    // Both the bitmap's profile and InputICCProfile must hold the file's bytes, or be empty where
    // the profile is dropped or absent.
    EXPECT_EQ(loaded.bitmap.ColorProfile().Raw(), c.profile);
    EXPECT_EQ(loaded.io.Params().InputICCProfile.Raw(), c.profile);
    // The pixels read the same in every case, whatever happened to the profile.
    EXPECT_EQ(loaded.bitmap.GetPixels(1, 0), (TRGB{90, 90, 90}));
  }
}

TEST(PngReader, InterlacedProgressRunsOnceToOneHundred) {
  std::vector<int> reported;
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  // Records each percentage handed to OnProgress, in order.
  io.OnProgress = [&](void*, int per) { reported.push_back(per); };
  ASSERT_TRUE(io.LoadFromFile(corpusDir() / "pngsuite" / "png" / "basi2c08.png", ioPNG));
  ASSERT_FALSE(reported.empty());
  EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
  EXPECT_EQ(reported.back(), 100);
  // Changed percentages only: at most one repeat where each of the seven passes starts.
  const auto distinct = std::set<int>(reported.begin(), reported.end()).size();
  EXPECT_LE(reported.size(), distinct + 7 + 1) << "the finish step adds one 100";
}

TEST(PngReader, ParamsWithoutPixels) {
  // A 3×3 ie8g bitmap is set up before the call so it can show that the pixels are left alone.
  TIEBitmap bitmap(3, 3, ie8g);
  TImageIO io(&bitmap);
  // Params are filled from the file, an interlaced 32-pixel-wide palette of 4 colours, without
  // decoding into the bitmap, which stays 3 wide.
  ASSERT_TRUE(io.ParamsFromFile(corpusDir() / "pngsuite" / "png" / "basi3p02.png"));
  EXPECT_EQ(io.Params().Width, 32);
  EXPECT_TRUE(io.Params().PNG_Interlaced);
  EXPECT_EQ(io.Params().ColorMapCount(), 4);
  EXPECT_EQ(GetFileTypeStr(io.Params()), "Portable Network Graphics (PNG Interlaced)");
  EXPECT_EQ(bitmap.Width(), 3);
}

}  // namespace
}  // namespace vm::test
