// The BMP writer: what it stores for each depth, header and compression, read back through
// the reader.
#include <gtest/gtest.h>

#include "io/codecs/bmp/bmp_format.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "support/raster_test_support.h"

namespace vm::test {
namespace {

// Fixes the file type to ioBMP for every save in this file; `setup` edits the save parameters, and
// `error`, when given, receives the failure message.
std::vector<uint8_t> save(TIEBitmap& bitmap, const std::function<void(TIOParams&)>& setup, std::string* error = nullptr) {
  return saveBytes(bitmap, ioBMP, setup, error);
}

// Reads a little-endian 32-bit field at byte offset `at`, for example bytes 36 00 00 00 give 54.
// `at()` throws if the file is too short, so a truncated file fails the test instead of reading
// past the end. The top byte is widened to uint32_t before the 24-bit shift so that it never lands
// in an int's sign bit.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) { return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | uint32_t(b.at(at + 3)) << 24; }

// An image of `colours` distinct colours in blocks, wide enough for runs and literal stretches.
TIEBitmap blocks(int width, int height, int colours) {
  TIEBitmap b(width, height, ie24RGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Columns come in groups of three that share an index, and every fifth column adds 1, which
      // breaks some groups. At y = 0, x = 0 gives 1 and x = 3 gives 7 % colours. Repeated and
      // broken groups give the RLE writer both runs and literal stretches.
      const int i = ((x / 3) * 7 + y * 5 + (x % 5 == 0 ? 1 : 0)) % colours;
      // Channel values wrap through uint8_t. TRGB lists blue first, as the red/blue comments
      // further down show.
      b.SetPixels(x, y, TRGB{uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 91)});
    }
  return b;
}

TEST(BmpWriter, LosslessRoundTrips) {
  struct Case {
    const char* name;
    int bitsPerSample, samples, colours;
    TIOBMPVersion version;
    TIOBMPCompression compression;
    // Bits per pixel the reader is expected to report, computed as BitsPerSample *
    // SamplesPerPixel.
    int storedBits;
  } cases[] = {
      {"24 bits", 8, 3, 0, ioBMP_BM3, ioBMP_UNCOMPRESSED, 24},
      {"24 bits, OS/2 core header", 8, 3, 0, ioBMP_BMOS2V1, ioBMP_UNCOMPRESSED, 24},
      {"24 bits, OS/2 2.x header", 8, 3, 0, ioBMP_BMOS2V2, ioBMP_UNCOMPRESSED, 24},
      {"8 bits", 8, 1, 200, ioBMP_BM3, ioBMP_UNCOMPRESSED, 8},
      {"8 bits RLE", 8, 1, 200, ioBMP_BM3, ioBMP_RLE, 8},
      {"8 bits, core header (no RLE there)", 8, 1, 200, ioBMP_BMOS2V1, ioBMP_RLE, 8},
      {"4 bits", 4, 1, 16, ioBMP_BM3, ioBMP_UNCOMPRESSED, 4},
      {"4 bits RLE", 4, 1, 13, ioBMP_BM3, ioBMP_RLE, 4},
      {"1 bit", 1, 1, 2, ioBMP_BM3, ioBMP_UNCOMPRESSED, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The 37-pixel width makes rows need padding: 37 * 3 = 111 bytes are padded to 112, and 37
    // four-bit pixels take 18.5 bytes, padded to 20. Palette cases use blocks with no more colours
    // than the depth holds, so the comparison can demand exactness. Cases with colours 0 use
    // noise.
    TIEBitmap source = c.colours ? blocks(37, 9, c.colours) : noiseBitmap(37, 9, ie24RGB);
    const auto file = save(source, [&](TIOParams& p) {
      p.BitsPerSample = c.bitsPerSample;
      p.SamplesPerPixel = c.samples;
      p.BMP_Version = c.version;
      p.BMP_Compression = c.compression;
    });
    // An empty result means the writer refused the save.
    ASSERT_FALSE(file.empty());
    LoadedImage back = loadBytes(file, ioBMP);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.params.BitsPerSample * back.params.SamplesPerPixel, c.storedBits);
    // The header version asked for must come back, even where the compression request cannot be
    // met, as in the core-header RLE case.
    EXPECT_EQ(back.params.BMP_Version, c.version);
    // Palette images are widened to 24 bits so they can be compared channel by channel with the
    // source.
    back.bitmap->SetPixelFormat(ie24RGB);
    EXPECT_EQ(maxChannelDifference(*back.bitmap, source), 0);
    // Bytes 2 to 5 of the file header hold the file size, which must equal the whole output.
    EXPECT_EQ(le32(file, 2), file.size());
  }
}

TEST(BmpWriter, RleEndsRowsAndBitmap) {
  // Five colours fit an 8-bit palette. The save sets only SamplesPerPixel and leaves the depth to
  // the writer.
  TIEBitmap source = blocks(9, 2, 5);
  const auto rle8 = save(source, [](TIOParams& p) {
    p.SamplesPerPixel = 1;
    p.BMP_Compression = ioBMP_RLE;
  });
  ASSERT_GE(rle8.size(), 4u);
  // The expected stream closes with an end-of-line escape (0 0) followed by the end-of-bitmap
  // escape (0 1).
  EXPECT_EQ(std::vector<uint8_t>(rle8.end() - 4, rle8.end()), (std::vector<uint8_t>{0, 0, 0, 1}));
  // Offset 30 is the compression field: the 14-byte file header plus 16 bytes into the 40-byte
  // info header.
  EXPECT_EQ(le32(rle8, 30), 1u);  // compression RLE8
  // Offset 34 holds the image size and offset 10 holds the start of the pixel data, so the image
  // size must cover every byte from that start to the end of the file.
  EXPECT_EQ(le32(rle8, 34), rle8.size() - le32(rle8, 10));  // image size: the pixel data
}

// Absolute runs of 3 and 5 pixels: 0 3 (a b) (c 0), and 0 5 (a b) (c d) (e 0) plus a pad byte.
TEST(BmpWriter, Rle4AbsoluteRuns) {
  for (int width : {3, 5}) {
    TIEBitmap source(width, 1, ie24RGB);
    // Each pixel gets a different value, so no two neighbours can form a run and the writer must
    // use an absolute run.
    for (int x = 0; x < width; ++x) source.SetPixels(x, 0, TRGB{uint8_t(40 * x), 0, 0});
    const auto file = save(source, [](TIOParams& p) {
      p.BitsPerSample = 4;
      p.SamplesPerPixel = 1;
      p.BMP_Compression = ioBMP_RLE;
    });
    // Pixel data starts at the offset stored in bytes 10 to 13.
    const size_t data = le32(file, 10);
    // An absolute run is the escape 0 followed by the count, then two nibbles per byte. Width 3
    // fills two bytes (0 1, 2 and an empty nibble), an even total. Width 5 fills three bytes, so a
    // zero pad byte keeps the run on a 16-bit boundary.
    std::vector<uint8_t> expected = width == 3 ? std::vector<uint8_t>{0, 3, 0x01, 0x20} : std::vector<uint8_t>{0, 5, 0x01, 0x23, 0x40, 0};
    // A single row ends with end of line followed by end of bitmap.
    expected.insert(expected.end(), {0, 0, 0, 1});
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + long(data), file.end()), expected) << width;
  }
}

TEST(BmpWriter, TwoColourOneBitPutsTheDarkerFirst) {
  TIEBitmap source(3, 1, ie24RGB);
  source.SetPixels(0, 0, TRGB{0, 0, 255});  // red, met first
  source.SetPixels(1, 0, TRGB{120, 0, 0});  // dark blue
  source.SetPixels(2, 0, TRGB{0, 0, 255});
  // Only the depth is set, so the writer picks the two-entry palette itself.
  const auto file = save(source, [](TIOParams& p) { p.BitsPerSample = 1; });
  // The palette starts at byte 54, after the 14-byte and 40-byte headers, and stores four bytes
  // per entry in blue, green, red, zero order. Entry 0 is the darker colour {120,0,0} even though
  // red appears first in the row.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.begin() + 62), (std::vector<uint8_t>{120, 0, 0, 0, 0, 0, 255, 0}));
  // The pixels are 1, 0, 1 from the top bit down, giving 1010 0000 = 0xA0. The remaining bits are
  // padding.
  EXPECT_EQ(file.at(62), 0xA0);  // red pixels are 1
}

TEST(BmpWriter, ResolutionInPixelsPerMetre) {
  TIEBitmap source(1, 1, ie24RGB);
  const auto file = save(source, [](TIOParams& p) { p.SetDpi(96); });
  // Offset 38 is the horizontal resolution in pixels per metre: 96 / 0.0254 = 3779.5, stored as
  // 3780.
  EXPECT_EQ(le32(file, 38), 3780u);
  // 3780 * 0.0254 = 96.01, so the reader rounds back to 96.
  EXPECT_EQ(loadBytes(file, ioBMP).params.DpiX(), 96);
}

TEST(BmpWriter, AlphaWrittenOrMergedOntoWhite) {
  TIEBitmap source(2, 1, ie24RGB);
  source.SetPixels(0, 0, TRGB{0, 0, 0});
  source.SetPixels(1, 0, TRGB{0, 0, 0});
  // Only pixel 1 is made fully transparent.
  source.AlphaChannel()->SetPixels_ie8(1, 0, 0);
  // With transparency handling on for both the save and the load, the file is expected to store
  // four samples and give the alpha back.
  const auto withAlpha = save(source, [](TIOParams& p) { p.BMP_HandleTransparency = true; });
  LoadedImage kept = loadBytes(withAlpha, ioBMP, [](TIOParams& p) { p.BMP_HandleTransparency = true; });
  EXPECT_EQ(kept.params.SamplesPerPixel, 4);
  ASSERT_TRUE(kept.bitmap->HasAlphaChannel());
  EXPECT_EQ(kept.bitmap->AlphaChannel()->GetPixels_ie8(1, 0), 0);

  // With transparency handling off, the writer merges the pixels onto white, so transparent black
  // becomes white and opaque black stays black.
  const auto merged = save(source, [](TIOParams& p) { p.BMP_HandleTransparency = false; });
  LoadedImage flat = loadBytes(merged, ioBMP);
  EXPECT_EQ(flat.params.SamplesPerPixel, 3);
  EXPECT_EQ(flat.bitmap->GetPixels(1, 0), (TRGB{255, 255, 255}));
  EXPECT_EQ(flat.bitmap->GetPixels(0, 0), (TRGB{0, 0, 0}));
  // The merge must work on a copy, leaving the source's alpha in place.
  EXPECT_TRUE(source.HasAlphaChannel());  // the caller's bitmap is untouched
}

TEST(BmpWriter, PaletteAndGreyBitmapsKeepTheirIndices) {
  TIEBitmap palette = noiseBitmap(7, 3, ie8p);
  TIEBitmap grey = noiseBitmap(7, 3, ie8g);
  for (TIEBitmap* source : {&palette, &grey}) {
    const auto file = save(*source, [](TIOParams& p) { p.SamplesPerPixel = 1; });
    // NativePixelFormat keeps the stored 8-bit form. The grey source comes back as ie8p too, so it
    // is compared through its colours rather than its format.
    LoadedImage back = loadBytes(file, ioBMP, [](TIOParams& p) { p.NativePixelFormat = true; });
    ASSERT_EQ(back.bitmap->PixelFormat(), ie8p);
    // Both sides are widened to 24 bits so that palette and grey sources compare by the colours
    // their indices name.
    TIEBitmap expected(*source);
    expected.SetPixelFormat(ie24RGB);
    back.bitmap->SetPixelFormat(ie24RGB);
    EXPECT_EQ(maxChannelDifference(*back.bitmap, expected), 0);
  }
}

// A core header holds 16-bit sizes: wider images get the Windows 3 header instead of a wrapped width.
TEST(BmpWriter, CoreHeaderOnlyForSizesItHolds) {
  // A width of 70000 does not fit in the core header's 16-bit width field.
  TIEBitmap wide(70000, 1, ie24RGB);
  wide.Fill(0);
  const auto file = save(wide, [](TIOParams& p) { p.BMP_Version = ioBMP_BMOS2V1; });
  // Offset 14 is the info header's own size: 40 means the Windows 3 header was written instead of
  // the requested core header.
  EXPECT_EQ(le32(file, 14), 40u);
  LoadedImage back = loadBytes(file, ioBMP);
  EXPECT_EQ(back.bitmap->Width(), 70000);
}

}  // namespace
}  // namespace vm::test
