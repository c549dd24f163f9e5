// The page reader on small files built in the test: the rules for photometrics, bit depths,
// extra samples and resolution, and files whose numbers do not add up.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>

#include "io/codecs/common/bit_reader.h"
#include "io/codecs/tiff/compress/tiff_lzw.h"
#include "io/codecs/tiff/tiff_directory_writer.h"
#include "tiff_test_support.h"

namespace vm::test {
namespace {

using Bytes = std::vector<uint8_t>;
using Tags = std::function<void(TIETIFFIFDWriter&)>;

// A one-page little-endian file: `strip` at offset 8, then the directory `tags` fill, with
// the strip's offset and byte count unless they set their own.
Bytes tiffFile(const Bytes& strip, const Tags& tags) {
  TIEMemoryStream out;
  out.Write("IIxxxxxx", 8);
  out.Write(strip.data(), strip.size());
  TIETIFFIFDWriter ifd;
  ifd.WriteSingleLong(tiff_tag::StripOffsets, 8);
  ifd.WriteSingleLong(tiff_tag::StripByteCounts, uint32_t(strip.size()));
  tags(ifd);
  const auto offset = ifd.Write(out, 0, 0);
  EXPECT_TRUE(offset && writeTIFFHeader(out, 0, *offset));
  return out.TakeData();
}

Tags image(uint32_t width, uint32_t height, int photometric, std::vector<uint16_t> bits, const Tags& more = {}) {
  return [=](TIETIFFIFDWriter& ifd) {
    ifd.WriteSingleLong(tiff_tag::ImageWidth, width);
    ifd.WriteSingleLong(tiff_tag::ImageLength, height);
    ifd.WriteSingleShort(tiff_tag::PhotometricInterpretation, uint16_t(photometric));
    ifd.WriteMultiShort(tiff_tag::BitsPerSample, bits);
    ifd.WriteSingleShort(tiff_tag::SamplesPerPixel, uint16_t(bits.size()));
    if (more) more(ifd);
  };
}

struct Loaded {
  bool ok = false;
  std::string error;
  TIEBitmap bitmap;
  TIOParams params;
};

Loaded load(const Bytes& file, bool native = false, const std::function<void(TIOParams&)>& options = {}) {
  Loaded r;
  TImageIO io(&r.bitmap);
  io.Params().NativePixelFormat = native;
  if (options) options(io.Params());
  TIEMemoryStream stream(file);
  r.ok = io.LoadFromStream(stream, ioTIFF);
  r.error = io.LastError();
  r.params = io.Params();
  return r;
}

TRGB pixel(const TIEBitmap& b, int x, int y) { return b.GetPixels(x, y); }

TEST(TiffReader, BilevelPhotometricsAndCompressions) {
  // One row of 8 pixels: 0b10110000.
  const Bytes strip = {0xB0};
  struct Case {
    const char* name;
    int photometric;
    bool inverted;
  } cases[] = {{"black is zero", 1, false}, {"white is zero", 0, true}, {"RGB claims, uncompressed: white is zero", 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Loaded r = load(tiffFile(strip, image(8, 1, c.photometric, {1})));
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.bitmap.PixelFormat(), ie1g);
    EXPECT_EQ(r.bitmap.Scanline(0)[0], c.inverted ? 0x4F : 0xB0);
  }
}

TEST(TiffReader, NarrowGreyAndSixteenBitGrey) {
  // 4-bit 15 is white, 2-bit 3 is white; 16-bit values shift by 8, or by 4 for one writer
  // of 12-bit data.
  EXPECT_EQ(pixel(load(tiffFile({0xF0}, image(2, 1, 1, {4}))).bitmap, 0, 0), (TRGB{255, 255, 255}));
  EXPECT_EQ(pixel(load(tiffFile({0xC0}, image(4, 1, 1, {2}))).bitmap, 0, 0), (TRGB{255, 255, 255}));
  const Bytes word = {0xF0, 0x0A};  // 0x0AF0 little-endian
  EXPECT_EQ(pixel(load(tiffFile(word, image(1, 1, 1, {16}))).bitmap, 0, 0).g, 0x0A);
  const Loaded molli = load(tiffFile(word, image(1, 1, 1, {16}, [](TIETIFFIFDWriter& ifd) {
                                       ifd.WriteString(tiff_tag::Software, "Look@Molli v1.1 scanner");
                                     })));
  EXPECT_EQ(pixel(molli.bitmap, 0, 0).g, 0xAF);
  const Loaded native = load(tiffFile(word, image(1, 1, 1, {16})), true);
  EXPECT_EQ(native.bitmap.PixelFormat(), ie16g);
  EXPECT_EQ(native.bitmap.GetPixels_ie16g(0, 0), 0x0AF0);
}

TEST(TiffReader, FourSamplesOfRGBCarryAlpha) {
  const Bytes strip = {10, 20, 30, 40, 50, 60, 70, 255};
  const Loaded r = load(tiffFile(strip, image(2, 1, 2, {8, 8, 8, 8})));
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(r.bitmap.HasAlphaChannel());
  EXPECT_EQ(r.bitmap.AlphaChannelOpt()->Scanline(0)[0], 40);
  EXPECT_EQ(pixel(r.bitmap, 1, 0), (TRGB{70, 60, 50}));
  // Associated alpha is divided out of the colour.
  const Loaded associated = load(tiffFile({64, 32, 0, 128}, image(1, 1, 2, {8, 8, 8, 8}, [](TIETIFFIFDWriter& ifd) {
                                              ifd.WriteSingleShort(tiff_tag::ExtraSamples, 1);
                                            })));
  EXPECT_EQ(pixel(associated.bitmap, 0, 0), (TRGB{0, 63, 127}));
}

TEST(TiffReader, YCbCrWithTwoByOneSubsamplingAndAnOddWidth) {
  // Three pixels: units (Y0 Y1 Cb Cr) for pixels 0-1 and 2 (its Y1 is padding).
  const Bytes strip = {100, 150, 128, 128, 200, 0, 128, 255};
  const Loaded r = load(tiffFile(strip, image(3, 1, 6, {8, 8, 8}, [](TIETIFFIFDWriter& ifd) {
                                   const uint16_t sampling[] = {2, 1};
                                   ifd.WriteMultiShort(tiff_tag::YCbCrSubSampling, sampling);
                                 })));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(pixel(r.bitmap, 0, 0), (TRGB{100, 100, 100}));
  EXPECT_EQ(pixel(r.bitmap, 1, 0), (TRGB{150, 150, 150}));
  EXPECT_EQ(pixel(r.bitmap, 2, 0), (TRGB{200, 109, 255}));  // r = 200 + 1.402 x 127, clamped
}

TEST(TiffReader, PalettesWithShortColourMaps) {
  // A 4-bit page whose map has 2 entries of 16: the other indices are black.
  const Bytes strip = {0x01, 0xF0};
  const Loaded r = load(tiffFile(strip, image(4, 1, 3, {4}, [](TIETIFFIFDWriter& ifd) {
                                   const uint16_t map[] = {0, 65535, 0, 32768, 0, 0};
                                   ifd.WriteMultiShort(tiff_tag::ColorMap, map);
                                 })));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(pixel(r.bitmap, 0, 0), (TRGB{0, 0, 0}));
  EXPECT_EQ(pixel(r.bitmap, 1, 0), (TRGB{0, 128, 255}));
  EXPECT_EQ(pixel(r.bitmap, 2, 0), (TRGB{0, 0, 0}));  // index 15
  // No map at all.
  EXPECT_TRUE(load(tiffFile(strip, image(4, 1, 3, {4}))).ok);
}

TEST(TiffReader, ResolutionInCentimetres) {
  const Loaded r = load(tiffFile({0}, image(1, 1, 1, {8}, [](TIETIFFIFDWriter& ifd) {
                                   ifd.WriteSingleRational(tiff_tag::XResolution, 118.11);
                                   ifd.WriteSingleRational(tiff_tag::YResolution, 39.37);
                                   ifd.WriteSingleShort(tiff_tag::ResolutionUnit, 3);
                                   ifd.WriteSingleRational(tiff_tag::XPosition, 2);
                                 })));
  EXPECT_EQ(r.params.DpiX(), 300);
  EXPECT_EQ(r.params.DpiY(), 100);
  EXPECT_NEAR(r.params.EXIF_XResolution, 299.9994, 1e-3);
  EXPECT_EQ(r.params.TIFF_XPos, 5);
  EXPECT_EQ(load(tiffFile({0}, image(1, 1, 1, {8}))).params.DpiX(), 300);  // none given: the default
}

TEST(TiffReader, UncompressedStripsShorterThanTheirRows) {
  // A byte count too small is raised to the rows' size; data past the file's end reads as 0.
  const Bytes strip = {1, 2, 3, 4, 5, 6};
  const Loaded r = load(tiffFile(strip, image(2, 2, 1, {8}, [](TIETIFFIFDWriter& ifd) {
                                   ifd.WriteSingleLong(tiff_tag::StripByteCounts, 1);
                                 })));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(pixel(r.bitmap, 1, 1).g, 4);
}

TEST(TiffReader, FilesThatAreRefused) {
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"unequal bits", tiffFile({0, 0, 0}, image(1, 1, 2, {8, 8, 16}))},
      {"no strips", tiffFile({0}, image(1, 1, 1, {8}, [](TIETIFFIFDWriter& ifd) { ifd.RemoveTag(tiff_tag::StripOffsets); }))},
      {"zero width", tiffFile({0}, image(0, 1, 1, {8}))},
      {"over the pixel budget", tiffFile({0}, image(0xFFFFFFFF, 0xFFFFFFFF, 1, {8}))},
      {"rows of more than 2^64 bits", tiffFile({0}, image(0x40000000, 1, 2, std::vector<uint16_t>(4, 0xFFFF)))},
      {"unknown compression", tiffFile({0}, image(1, 1, 1, {8}, [](TIETIFFIFDWriter& ifd) {
                                          ifd.WriteSingleShort(tiff_tag::Compression, 34712);
                                        }))},
      {"YCbCr 2 x 2", tiffFile({0, 0, 0}, image(1, 1, 6, {8, 8, 8}))},
      {"tiles of 2^31 pixels", tiffFile({0}, image(16, 16, 1, {8}, [](TIETIFFIFDWriter& ifd) {
                                           ifd.WriteSingleLong(tiff_tag::TileWidth, 0x80000000);
                                           ifd.WriteSingleLong(tiff_tag::TileLength, 16);
                                         }))},
  };
  for (const auto& c : cases) {
    const Loaded r = load(c.file);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_FALSE(r.error.empty()) << c.name;
  }
}

TEST(TiffReader, TilesMissingFromTheOffsetsArray) {
  // Four 16 x 16 tiles, offsets for two: those two read, the rest stays black.
  Bytes strip(512, 200);
  const Loaded r = load(tiffFile(strip, image(32, 32, 1, {8}, [](TIETIFFIFDWriter& ifd) {
                                   ifd.WriteSingleLong(tiff_tag::TileWidth, 16);
                                   ifd.WriteSingleLong(tiff_tag::TileLength, 16);
                                   const uint32_t offsets[] = {8, 264}, counts[] = {256, 256};
                                   ifd.WriteMultiLongEx(tiff_tag::TileOffsets, offsets);
                                   ifd.WriteMultiLongEx(tiff_tag::TileByteCounts, counts);
                                 })));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(pixel(r.bitmap, 31, 0).g, 200);
  EXPECT_EQ(pixel(r.bitmap, 0, 31).g, 0);
}

TEST(TiffReader, JpegStripsWhoseOwnHeaderDisagreesWithThePage) {
  // A grey JPEG stream of w x h pixels as the only strip of a 16 x 8 page (RowsPerStrip 8).
  const auto jpegStrip = [](int w, int h) {
    TIEBitmap grey(w, h, ie8g);
    for (int y = 0; y < h; ++y) std::memset(grey.Scanline(y), 180, size_t(w));
    TImageIO io(&grey);
    TIEMemoryStream out;
    EXPECT_TRUE(io.SaveToStream(out, ioJPEG));
    return out.TakeData();
  };
  const auto page = [](TIETIFFIFDWriter& ifd) { ifd.WriteSingleShort(tiff_tag::Compression, 7); };
  struct Case {
    const char* name;
    int width, height;
    bool ok;
  } cases[] = {{"the strip's size", 16, 8, true},
               {"fewer rows: the rest stays black", 16, 4, true},
               {"narrower than the page", 8, 8, false},
               {"wider than the page", 32, 8, false},
               {"more rows than the strip", 16, 64, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Loaded r = load(tiffFile(jpegStrip(c.width, c.height), image(16, 8, 1, {8}, page)));
    EXPECT_EQ(r.ok, c.ok) << r.error;
    if (!c.ok) {
      EXPECT_NE(r.error.find("does not fit its page"), std::string::npos) << r.error;
      continue;
    }
    EXPECT_NEAR(pixel(r.bitmap, 15, c.height - 1).g, 180, 1);
    if (c.height < 8) EXPECT_EQ(pixel(r.bitmap, 15, 7).g, 0);
  }
}

TEST(TiffReader, OneTileAndOneSubIFD) {
  Bytes data(256 + 4);
  for (size_t i = 0; i < 256; ++i) data[i] = uint8_t(i);
  data[256] = 77;  // the SubIFD's 2 x 2 page: 77, 77, 77, 77
  data[257] = data[258] = data[259] = 77;
  const Bytes file = tiffFile(data, image(16, 32, 1, {8}, [](TIETIFFIFDWriter& ifd) {
    ifd.WriteSingleLong(tiff_tag::TileWidth, 16);
    ifd.WriteSingleLong(tiff_tag::TileLength, 16);
    const uint32_t offsets[] = {8, 8}, counts[] = {256, 256};
    ifd.WriteMultiLongEx(tiff_tag::TileOffsets, offsets);
    ifd.WriteMultiLongEx(tiff_tag::TileByteCounts, counts);
    TIETIFFIFDWriter sub;
    sub.WriteSingleLong(tiff_tag::ImageWidth, 2);
    sub.WriteSingleLong(tiff_tag::ImageLength, 2);
    sub.WriteSingleShort(tiff_tag::PhotometricInterpretation, 1);
    sub.WriteSingleShort(tiff_tag::BitsPerSample, 8);
    sub.WriteSingleLong(tiff_tag::StripOffsets, 8 + 256);
    sub.WriteSingleLong(tiff_tag::StripByteCounts, 4);
    ifd.AddSubIFD(tiff_tag::SubIFDs, std::move(sub));
  }));
  const Loaded tile = load(file, false, [](TIOParams& p) { p.TIFF_GetTile = 1; });
  ASSERT_TRUE(tile.ok) << tile.error;
  EXPECT_EQ(tile.bitmap.Width(), 16);
  EXPECT_EQ(tile.bitmap.Height(), 16);
  EXPECT_EQ(pixel(tile.bitmap, 3, 2).g, 35);
  const Loaded sub = load(file, false, [](TIOParams& p) { p.TIFF_SubIndex = 0; });
  ASSERT_TRUE(sub.ok) << sub.error;
  EXPECT_EQ(sub.bitmap.Width(), 2);
  EXPECT_EQ(pixel(sub.bitmap, 1, 1).g, 77);
  EXPECT_FALSE(load(file, false, [](TIOParams& p) { p.TIFF_SubIndex = 1; }).ok);
}

// An LZW strip of a clear code, literal codes (the bytes it decodes to) and the end code,
// written code by code: low bits first with the code width growing when the next free code
// reaches 512, 1024 and 2048 (software from before 1991), or the format's way, high bits
// first and one code earlier.
template <bool MsbFirst>
Bytes literalLZW(const Bytes& bytes) {
  BitWriter<MsbFirst> out;
  int width = 9, nextFree = 258;
  out.write(256, width);
  for (size_t i = 0; i < bytes.size(); ++i) {
    out.write(bytes[i], width);
    if (i > 0) ++nextFree;  // every code after the first adds a string
    if (nextFree + (MsbFirst ? 1 : 0) == (1 << width)) ++width;
  }
  out.write(257, width);
  return out.finish();
}

// 30 x 64 grey pixels: 1920 codes, past every width change.
Bytes greyRamp() {
  Bytes pixels(30 * 64);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 + i / 30);
  return pixels;
}

TEST(TiffReader, LZWWrittenLowBitsFirstDecodesLikeTheFormatsOwn) {
  const Bytes pixels = greyRamp();
  const Bytes oldStyle = literalLZW<false>(pixels), modern = literalLZW<true>(pixels);
  ASSERT_EQ(oldStyle[0], 0);
  ASSERT_EQ(oldStyle[1] & 1, 1);
  const auto lzwPage = [](int fillOrder) {
    return image(30, 64, 1, {8}, [=](TIETIFFIFDWriter& ifd) {
      ifd.WriteSingleShort(tiff_tag::Compression, 5);
      ifd.WriteSingleShort(tiff_tag::FillOrder, uint16_t(fillOrder));
    });
  };
  for (int fillOrder : {1, 2}) {
    SCOPED_TRACE(fillOrder);
    const auto stored = [&](Bytes strip) {
      if (fillOrder == 2) std::transform(strip.begin(), strip.end(), strip.begin(), reverseBits);
      return strip;
    };
    for (const Bytes* strip : {&oldStyle, &modern}) {
      const Loaded r = load(tiffFile(stored(*strip), lzwPage(fillOrder)), true);
      ASSERT_TRUE(r.ok) << r.error;
      ASSERT_EQ(r.bitmap.PixelFormat(), ie8g);
      for (int y = 0; y < 64; ++y)
        ASSERT_EQ(Bytes(r.bitmap.Scanline(y), r.bitmap.Scanline(y) + 30), Bytes(pixels.begin() + 30 * y, pixels.begin() + 30 * (y + 1)))
            << "row " << y << (strip == &oldStyle ? " low bits first" : " high bits first");
    }
  }
  // Old-style data that break the rules (a code above the next free one) fail the page.
  LsbBitWriter broken;
  for (int code : {256, 65, 300, 257}) broken.write(uint32_t(code), 9);
  const Loaded bad = load(tiffFile(broken.finish(), lzwPage(1)));
  EXPECT_FALSE(bad.ok);
}

TEST(TiffReader, LZWFunctionsSetInTheParameters) {
  const Bytes pixels = greyRamp();
  const Tags lzwPage = image(30, 64, 1, {8}, [](TIETIFFIFDWriter& ifd) { ifd.WriteSingleShort(tiff_tag::Compression, 5); });
  const Bytes file = tiffFile(literalLZW<true>(pixels), lzwPage);
  // A function of the caller's: called once per row and once more to end the strip.
  int rows = 0, ends = 0;
  const Loaded r = load(file, true, [&](TIOParams& p) {
    p.TIFF_LZWDecompFunc = [&](std::span<const uint8_t> data, int lineSize, std::shared_ptr<void>& id, int fillOrder) {
      EXPECT_EQ(fillOrder, 1);
      (data.empty() ? ends : rows) += 1;
      return TIFFDefaultLZWDecompress(data, lineSize, id, fillOrder);
    };
  });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(rows, 64);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(r.bitmap.Scanline(63)[29], pixels.back());
  // One that fails fails the page; without any the page is refused.
  EXPECT_FALSE(load(file, true, [](TIOParams& p) {
                 p.TIFF_LZWDecompFunc = [](std::span<const uint8_t>, int, std::shared_ptr<void>&, int) {
                   return static_cast<const uint8_t*>(nullptr);
                 };
               }).ok);
  const TTIFFLZWDecompFunc saved = std::exchange(DefTIFF_LZWDECOMPFUNC(), nullptr);
  const Loaded none = load(file);
  DefTIFF_LZWDECOMPFUNC() = saved;
  EXPECT_FALSE(none.ok);
  EXPECT_NE(none.error.find("LZW"), std::string::npos) << none.error;
}

}  // namespace
}  // namespace vm::test
