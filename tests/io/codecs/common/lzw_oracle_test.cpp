// LZW against the outside tools: ImageMagick (through libtiff) writes LZW TIFF strips that our
// TIFF decoder must read, and reads back what our TIFF encoder writes; giflib's gif2rgb reads
// what our GIF encoder writes. The containers around the codes are built here by hand, as
// small as the tools accept.
#include <gtest/gtest.h>

#include <random>

#include "io/codecs/common/lzw.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// Grey pixels, one byte each, stored row by row, width * height bytes in all.
struct GreyImage {
  int width;
  int height;
  std::vector<uint8_t> pixels;
};

// Noise in blocks: repeated strings for the table and enough entropy to force clear codes.
GreyImage blockNoise(int width, int height, int block, uint32_t seed) {
  std::mt19937 random(seed);
  // One random value per block. The tile grid rounds up, so 733 columns with block 3 give 245
  // tiles per row, and the last tile covers a single column.
  std::vector<uint8_t> tile(size_t((width + block - 1) / block) * size_t((height + block - 1) / block));
  for (auto& v : tile) v = uint8_t(random());
  GreyImage image{width, height, std::vector<uint8_t>(size_t(width) * size_t(height))};
  const int tilesPerRow = (width + block - 1) / block;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.pixels[size_t(y) * width + x] = tile[size_t(y / block) * tilesPerRow + x / block];
  return image;
}

void writePgm(const std::filesystem::path& path, const GreyImage& image) {
  // Binary PGM (P5) with maxval 255, so each pixel is a single byte after the header.
  std::string bytes = "P5\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  bytes.append(image.pixels.begin(), image.pixels.end());
  writeFile(path, bytes);
}

uint32_t le(const std::vector<uint8_t>& b, size_t at, int n) {
  uint32_t v = 0;
  // Builds the value from the highest byte down, so byte `at` ends up least significant.
  for (int i = n - 1; i >= 0; --i) v = v << 8 | b.at(at + size_t(i));
  return v;
}

// The strips of a little-endian, single-directory TIFF.
struct TiffStrips {
  int width = 0, height = 0, rowsPerStrip = 0;
  std::vector<uint32_t> offsets, counts;
};

TiffStrips readStrips(const std::vector<uint8_t>& file) {
  // "II" marks a little-endian TIFF; the other fields are read assuming that order.
  EXPECT_EQ(le(file, 0, 2), 0x4949u);
  TiffStrips s;
  // Bytes 4 to 7 hold the offset of the first image file directory. Only that directory is read.
  const size_t ifd = le(file, 4, 4);
  const int entries = int(le(file, ifd, 2));
  for (int i = 0; i < entries; ++i) {
    // Entries are 12 bytes each and follow the 2-byte entry count.
    const size_t e = ifd + 2 + size_t(i) * 12;
    const uint32_t tag = le(file, e, 2), type = le(file, e + 2, 2), count = le(file, e + 4, 4);
    // Type 3 (SHORT) takes 2 bytes per value; any other type is read as 4-byte LONG.
    const int size = type == 3 ? 2 : 4;
    // Values that fit in 4 bytes sit inside the entry itself. Larger lists are stored elsewhere,
    // and the entry holds their offset: five LONG strip offsets take 20 bytes and so are reached
    // through that offset.
    const size_t values = size_t(count) * size > 4 ? le(file, e + 8, 4) : e + 8;
    std::vector<uint32_t> list;
    for (uint32_t k = 0; k < count; ++k) list.push_back(le(file, values + size_t(k) * size, size));
    // The standard tags read here are ImageWidth 256, ImageLength 257, RowsPerStrip 278,
    // StripOffsets 273 and StripByteCounts 279.
    if (tag == 256) s.width = int(list[0]);
    if (tag == 257) s.height = int(list[0]);
    if (tag == 278) s.rowsPerStrip = int(list[0]);
    if (tag == 273) s.offsets = list;
    if (tag == 279) s.counts = list;
  }
  return s;
}

// An 8-bit grey TIFF with one LZW strip.
std::vector<uint8_t> tiffWithOneStrip(const GreyImage& image, const std::vector<uint8_t>& strip) {
  // The IFD offset in bytes 4 to 7 starts as 0 and is patched once the strip has been placed.
  std::vector<uint8_t> f = {'I', 'I', 42, 0, 0, 0, 0, 0};
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f.push_back(uint8_t(v >> (8 * i)));
  };
  // The strip starts at byte 8, which is the StripOffsets value written below.
  f.insert(f.end(), strip.begin(), strip.end());
  // The directory must start on an even offset.
  if (f.size() % 2) f.push_back(0);
  const uint32_t ifd = uint32_t(f.size());
  for (int i = 0; i < 4; ++i) f[4 + size_t(i)] = uint8_t(ifd >> (8 * i));
  const uint32_t h = uint32_t(image.height);
  // Tags go in ascending order: 8 bits per sample, compression 5 (LZW), photometric 1 (black is
  // zero), one sample per pixel, and rows per strip equal to the height, so the whole image is one
  // strip.
  const std::vector<std::array<uint32_t, 3>> tags = {{256, 4, uint32_t(image.width)}, {257, 4, h}, {258, 3, 8},
                                                     {259, 3, 5}, {262, 3, 1}, {273, 4, 8}, {277, 3, 1},
                                                     {278, 4, h}, {279, 4, uint32_t(strip.size())}};
  put(uint32_t(tags.size()), 2);
  for (const auto& [tag, type, value] : tags) {
    put(tag, 2);
    put(type, 2);
    // Every tag has one value, which fits inline. A SHORT lands in the low two bytes because the
    // file is little-endian.
    put(1, 4);
    put(value, 4);
  }
  // A next-directory offset of 0 ends the chain.
  put(0, 4);
  return f;
}

// Plain 640 x 480 noise, 3-pixel blocks at odd sizes that do not divide evenly, and 40-pixel
// blocks with long repeats.
const GreyImage kImages[] = {blockNoise(640, 480, 1, 5), blockNoise(733, 211, 3, 6), blockNoise(400, 400, 40, 7)};

TEST(LzwOracle, TiffStripsWrittenByLibtiffDecode) {
  for (const auto& image : kImages) {
    ScratchDir dir;
    writePgm(dir / "in.pgm", image);
    // Predictor 1 turns off horizontal differencing, so the decoded strip bytes are the pixels
    // themselves.
    ASSERT_EQ(run({"/usr/bin/convert", (dir / "in.pgm").string(), "-compress", "LZW", "-define", "tiff:predictor=1",
                   (dir / "out.tif").string()})
                  .exitCode, 0);
    const auto file = readFile(dir / "out.tif");
    const auto strips = readStrips(file);
    ASSERT_EQ(strips.width, image.width);
    ASSERT_FALSE(strips.offsets.empty());
    std::vector<uint8_t> decoded;
    for (size_t i = 0; i < strips.offsets.size(); ++i) {
      // The last strip may be short. For example, with a height of 211 and 8 rows per strip, the
      // strip starting at row 208 holds min(8, 3) = 3 rows.
      const int rows = std::min(strips.rowsPerStrip, image.height - int(i) * strips.rowsPerStrip);
      std::vector<uint8_t> out(size_t(rows) * image.width);
      // Each strip is an independent LZW stream and gets its own decoder over exactly its stored
      // bytes.
      TiffLzwDecoder decoder{std::span<const uint8_t>(file).subspan(strips.offsets[i], strips.counts[i])};
      for (int r = 0; r < rows; ++r)  // one row at a time, as the TIFF reader asks
        ASSERT_EQ(decoder.read(std::span(out).subspan(size_t(r) * image.width, size_t(image.width))),
                  size_t(image.width));
      EXPECT_FALSE(decoder.failed());
      decoded.insert(decoded.end(), out.begin(), out.end());
    }
    EXPECT_EQ(decoded, image.pixels);
  }
}

TEST(LzwOracle, TiffStripsWeWriteDecodeInLibtiff) {
  for (const auto& image : kImages) {
    ScratchDir dir;
    TiffLzwEncoder encoder;
    // The image is fed one row at a time and finish() closes the single strip.
    for (int y = 0; y < image.height; ++y)
      encoder.encode(std::span(image.pixels).subspan(size_t(y) * image.width, size_t(image.width)));
    writeFile(dir / "ours.tif", tiffWithOneStrip(image, encoder.finish()));
    ASSERT_EQ(run({"/usr/bin/convert", (dir / "ours.tif").string(), (dir / "back.pgm").string()}).exitCode, 0);
    // tiffcp must also decompress the file without error, as a second libtiff path.
    ASSERT_EQ(run({"/usr/bin/tiffcp", "-c", "none", (dir / "ours.tif").string(), (dir / "plain.tif").string()})
                  .exitCode, 0);
    const auto back = readFile(dir / "back.pgm");
    ASSERT_GE(back.size(), image.pixels.size());
    // The PGM header's length depends on the tool, so only the last width * height bytes are
    // compared.
    EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), back.end() - long(image.pixels.size())));
  }
}

TEST(LzwOracle, GifCodesWeWriteDecodeInGiflib) {
  for (int bits : {1, 4, 8}) {
    for (const auto& source : kImages) {
      SCOPED_TRACE(bits);
      GreyImage image = source;
      // Keeping the top `bits` bits brings each value into the range of the depth.
      for (auto& v : image.pixels) v = uint8_t(v >> (8 - bits));
      GifLzwEncoder encoder(bits);
      encoder.encode(image.pixels);
      const auto codes = encoder.finish();
      // Header, a grey table of 2^bits entries, the descriptor and the codes in sub-blocks.
      std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
      auto put16 = [&](int v) {
        gif.push_back(uint8_t(v));
        gif.push_back(uint8_t(v >> 8));
      };
      put16(image.width);
      put16(image.height);
      // Packed screen byte: 0x80 flags a global table, bits 4 to 6 hold the colour resolution and
      // the low three bits hold the table size minus 1. For 4 bits this gives 0x80 | 0x30 | 3 =
      // 0xB3. The background index and aspect byte follow as 0, 0.
      gif.insert(gif.end(), {uint8_t(0x80 | (bits - 1) << 4 | (bits - 1)), 0, 0});
      const int entries = 1 << bits;
      // A grey ramp of 2^bits entries. bits is at least 1, so entries - 1 is never 0.
      for (int i = 0; i < entries; ++i) gif.insert(gif.end(), 3, uint8_t(i * 255 / (entries - 1)));
      // Image separator, position 0,0, the full size, and a packed byte of 0: no local table and
      // no interlace.
      gif.push_back(0x2C);
      put16(0);
      put16(0);
      put16(image.width);
      put16(image.height);
      gif.push_back(0);
      gif.push_back(uint8_t(GifLzwEncoder::minimumCodeSize(bits)));
      // Codes go out in sub-blocks of at most 255 bytes, each preceded by its length.
      for (size_t at = 0; at < codes.size(); at += 255) {
        const size_t n = std::min<size_t>(255, codes.size() - at);
        gif.push_back(uint8_t(n));
        gif.insert(gif.end(), codes.begin() + long(at), codes.begin() + long(at + n));
      }
      // A 0-length block ends the image data, and 0x3B ends the file.
      gif.insert(gif.end(), {0, 0x3B});
      ScratchDir dir;
      writeFile(dir / "ours.gif", gif);
      ASSERT_EQ(run({"/usr/bin/gif2rgb", "-1", "-o", (dir / "out.rgb").string(), (dir / "ours.gif").string()})
                    .exitCode, 0);
      const auto rgb = readFile(dir / "out.rgb");
      ASSERT_EQ(rgb.size(), image.pixels.size() * 3);
      size_t wrong = 0;
      for (size_t i = 0; i < image.pixels.size(); ++i)
        wrong += rgb[i * 3] != uint8_t(image.pixels[i] * 255 / (entries - 1));
      EXPECT_EQ(wrong, 0u);
    }
  }
}

}  // namespace
}  // namespace vm::test
