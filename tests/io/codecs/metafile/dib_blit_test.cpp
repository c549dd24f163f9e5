// Block transfers of DIBs in WMF and EMF records: which part of the bitmap lands where (the
// DIB functions count source rows from the bottom of a bottom-up DIB, the blits from a device
// context from the top), mirroring, raster operations, and records whose bitmap cannot be read.
#include <gtest/gtest.h>

#include "io/codecs/metafile/metafile_import.h"
#include "io/image_io.h"
#include "support/test_support.h"
#include "io/codecs/metafile/metafile_builder.h"

namespace vm::test {
namespace {

// Colours in the metafile's COLORREF form, for comparing with the probed pixels.
const uint32_t kRed = colorRef(255, 0, 0), kGreen = colorRef(0, 255, 0), kBlue = colorRef(0, 0, 255),
               kWhite = colorRef(255, 255, 255), kCyan = colorRef(0, 255, 255);
// kSrcCopy and kSrcAnd are the GDI raster operations SRCCOPY and SRCAND.
constexpr int32_t kSrcCopy = 0xCC0020, kSrcAnd = 0x8800C6, kOne = 0x3F800000;  // 1.0f

// 20 x 20 pixels in quadrants: red, green over blue, white.
Dib quadrants(bool topDown = false) {
  std::vector<std::vector<uint32_t>> pixels(20, std::vector<uint32_t>(20));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) pixels[size_t(y)][size_t(x)] = y < 10 ? (x < 10 ? kRed : kGreen) : (x < 10 ? kBlue : kWhite);
  // By default the DIB is stored bottom-up, so its first stored row is the bottom (blue and white)
  // row of the picture.
  return dib24(pixels, topDown);
}

// Builds the fields of an EMF StretchDIBits record after its type and size. Fields 10 to 13 hold
// the offsets and sizes of the bitmap header and rows, left zero here. usage 1 selects
// palette-index colours.
std::vector<int32_t> stretchDiBits(int x, int y, int w, int h, int sx, int sy, int sw, int sh, int32_t rop = kSrcCopy,
                                   int usage = 0) {
  return {0, 0, 0, 0, x, y, sx, sy, sw, sh, 0, 0, 0, 0, usage, rop, w, h};
}

// A WMF raster operation as its two parameter words.
std::vector<int> ropWords(int32_t rop) { return {rop & 0xFFFF, int(uint32_t(rop) >> 16)}; }
// Concatenates the two vectors, so ropWords(...) can be followed by the other WMF parameter words.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Probe {
  int x, y;
  uint32_t colour;  // kNone: left transparent
};
// A sentinel with the high byte set, meaning the probe expects alpha 0 rather than a colour.
constexpr uint32_t kNone = 0xFF000000;

class DibBlit : public ::testing::Test {
 protected:
  // Registers the metafile importer once for the whole suite, before LoadFromStream is asked to
  // recognise WMF or EMF bytes.
  static void SetUpTestSuite() { installMetafileImport(); }

  // Without an alpha channel every pixel counts as opaque. A kNone probe needs alpha 0; any other
  // probe needs alpha 255 and the exact colour.
  static void expectProbes(const std::vector<uint8_t>& file, const std::vector<Probe>& probes) {
    TIEBitmap bitmap;
    TImageIO io(&bitmap);
    TIEMemoryStream stream(file);
    ASSERT_TRUE(io.LoadFromStream(stream)) << io.LastError();
    for (const auto& p : probes) {
      const int alpha = bitmap.HasAlphaChannel() ? bitmap.AlphaChannelOpt()->Scanline(p.y)[p.x] : 255;
      if (p.colour == kNone) {
        EXPECT_EQ(alpha, 0) << p.x << "," << p.y;
        continue;
      }
      EXPECT_EQ(alpha, 255) << p.x << "," << p.y;
      const TRGB c = bitmap.GetPixels(p.x, p.y);
      EXPECT_EQ(colorRef(c.r, c.g, c.b), p.colour) << p.x << "," << p.y;
    }
  }
};

TEST_F(DibBlit, RecordsPlaceTheirBitmaps) {
  // Whole bitmap into (10,10)-(50,50): quadrants of 20 pixels.
  const std::vector<Probe> whole = {{15, 15, kRed}, {45, 15, kGreen}, {15, 45, kBlue}, {45, 45, kWhite}, {5, 5, kNone},
                                    {55, 30, kNone}};
  // The source quadrant at (0,0) stretched over the same rectangle.
  const auto all = [](uint32_t c) { return std::vector<Probe>{{15, 15, c}, {45, 45, c}, {55, 55, kNone}}; };
  // Unscaled at (10,10): quadrants of 10 pixels.
  const std::vector<Probe> unscaled = {{12, 12, kRed}, {27, 12, kGreen}, {12, 27, kBlue}, {27, 27, kWhite}, {35, 35, kNone}};
  const Dib dib = quadrants();
  // The packed form (header followed by rows) is what WMF records carry after their parameter
  // words.
  const auto packed = dib.packed();
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::vector<Probe> probes;
  };
  // A source rectangle of (0,0) and 10x10 picks a different quadrant per record. It is blue for
  // the DIB functions on a bottom-up bitmap, because they count rows from the bottom, and red for
  // a top-down bitmap or for the blits, which count from the top. Negative destination sizes
  // mirror both axes, so white lands at the top left. The last record has no bitmap and a PATCOPY
  // operation, so the selected green brush fills the rectangle.
  const Case cases[] = {
      {"EMF StretchDIBits", EmfBuilder(60, 60).withDib(81, stretchDiBits(10, 10, 40, 40, 0, 0, 20, 20), 10, dib).bytes(), whole},
      {"EMF StretchDIBits, source counted from the bottom row",
       EmfBuilder(60, 60).withDib(81, stretchDiBits(10, 10, 40, 40, 0, 0, 10, 10), 10, dib).bytes(), all(kBlue)},
      {"EMF StretchDIBits, top-down bitmap",
       EmfBuilder(60, 60).withDib(81, stretchDiBits(10, 10, 40, 40, 0, 0, 10, 10), 10, quadrants(true)).bytes(), all(kRed)},
      {"EMF StretchDIBits, mirrored",
       EmfBuilder(60, 60).withDib(81, stretchDiBits(50, 50, -40, -40, 0, 0, 20, 20), 10, dib).bytes(),
       {{15, 15, kWhite}, {45, 15, kBlue}, {15, 45, kGreen}, {45, 45, kRed}}},
      {"EMF SetDIBitsToDevice",
       EmfBuilder(60, 60).withDib(80, {0, 0, 0, 0, 10, 10, 0, 0, 20, 20, 0, 0, 0, 0, 0, 0, 20}, 10, dib).bytes(), unscaled},
      {"EMF BitBlt",
       EmfBuilder(60, 60)
           .withDib(76, {0, 0, 0, 0, 10, 10, 20, 20, kSrcCopy, 0, 0, kOne, 0, 0, kOne, 0, 0, 0, 0, 0, 0, 0, 0}, 19, dib)
           .bytes(),
       unscaled},
      {"EMF StretchBlt, source counted from the top row",
       EmfBuilder(60, 60)
           .withDib(77, {0, 0, 0, 0, 10, 10, 40, 40, kSrcCopy, 0, 0, kOne, 0, 0, kOne, 0, 0, 0, 0, 0, 0, 0, 0, 10, 10}, 19, dib)
           .bytes(),
       all(kRed)},
      {"WMF StretchDIB, source counted from the bottom row",
       WmfBuilder(60, 60).record(0x0F43, ropWords(kSrcCopy) + std::vector<int>{0, 10, 10, 0, 0, 40, 40, 10, 10}, packed).bytes(),
       all(kBlue)},
      {"WMF StretchDIB, whole",
       WmfBuilder(60, 60).record(0x0F43, ropWords(kSrcCopy) + std::vector<int>{0, 20, 20, 0, 0, 40, 40, 10, 10}, packed).bytes(),
       whole},
      {"WMF DIBStretchBlt, source counted from the top row",
       WmfBuilder(60, 60).record(0x0B41, ropWords(kSrcCopy) + std::vector<int>{10, 10, 0, 0, 40, 40, 10, 10}, packed).bytes(),
       all(kRed)},
      {"WMF DIBBitBlt",
       WmfBuilder(60, 60).record(0x0940, ropWords(kSrcCopy) + std::vector<int>{0, 0, 20, 20, 10, 10}, packed).bytes(), unscaled},
      {"WMF SetDIBitsToDevice",
       WmfBuilder(60, 60).record(0x0D33, {0, 20, 0, 0, 0, 20, 20, 10, 10}, packed).bytes(), unscaled},
      {"WMF DIBBitBlt without a bitmap fills with the brush",
       WmfBuilder(60, 60).brush(kGreen).select(0).record(0x0940, ropWords(0xF00021) + std::vector<int>{0, 0, 0, 20, 20, 10, 10}).bytes(),
       {{15, 15, kGreen}, {27, 27, kGreen}, {35, 35, kNone}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectProbes(c.file, c.probes);
  }
}

// SRCAND keeps the bits common to source and destination. Over cyan (0,255,255): red gives black,
// green and blue stay as they are, white gives cyan, and the uncovered (5,5) stays cyan.
TEST_F(DibBlit, RasterOperationsCombineWithTheDestination) {
  // A cyan square, then the bitmap ANDed over it.
  const auto file = EmfBuilder(60, 60)
                        .brush(1, kCyan)
                        .select(1)
                        .nullPen()
                        .rectangle(0, 0, 60, 60)
                        .withDib(81, stretchDiBits(10, 10, 40, 40, 0, 0, 20, 20, kSrcAnd), 10, quadrants())
                        .bytes();
  expectProbes(file, {{15, 15, colorRef(0, 0, 0)}, {45, 15, kGreen}, {15, 45, kBlue}, {45, 45, kCyan}, {5, 5, kCyan}});
}

// Bitmaps that cannot be read are left out; the records after them still draw.
TEST_F(DibBlit, UnreadableBitmapsAreSkipped) {
  const Dib dib = quadrants();
  Dib huge = dib;  // 30000 x 30000 pixels promised, 1200 bytes of rows given
  // Bytes 4 and 8 start the little-endian width and height, so 0x30 and 0x75 make each 0x7530 =
  // 30000.
  huge.header[4] = huge.header[8] = 0x30;
  huge.header[5] = huge.header[9] = 0x75;
  Dib truncated = dib;
  // 100 bytes instead of 20 rows of 60 bytes.
  truncated.rows.resize(100);
  // Places the given DIB with StretchDIBits over (10,10)-(50,50); the fields can be swapped to
  // vary usage or the source size.
  const auto stretch = [](const Dib& d, std::vector<int32_t> fields = stretchDiBits(10, 10, 40, 40, 0, 0, 20, 20)) {
    return EmfBuilder(60, 60).withDib(81, std::move(fields), 10, d);
  };
  // The record with its DIB behind the fields, one of its DIB fields then changed.
  const auto changed = [&](size_t field, int32_t value) {
    auto fields = stretchDiBits(10, 10, 40, 40, 0, 0, 20, 20);
    // The header sits right after the 8-byte type-and-size prefix and the 18 fields, at 8 + 72 =
    // 80. The rows follow its 40 bytes, at 120.
    const int32_t headerAt = int32_t(8 + 4 * fields.size());
    fields[10] = headerAt, fields[11] = 40, fields[12] = headerAt + 40, fields[13] = int32_t(dib.rows.size());
    fields[field] = value;
    const auto packed = dib.packed();
    std::vector<uint8_t> record;
    const auto put = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) record.push_back(uint8_t(v >> (8 * i)));
    };
    put(81);
    // The size counts the whole record, so the importer sees the DIB as lying inside it.
    put(uint32_t(8 + 4 * fields.size() + packed.size()));
    for (int32_t v : fields) put(uint32_t(v));
    record.insert(record.end(), packed.begin(), packed.end());
    return EmfBuilder(60, 60).raw(record);
  };
  struct Case {
    const char* name;
    EmfBuilder file;
  };
  // Fields 10 to 13 are the header offset, header size, rows offset and rows size. -8 points
  // before the record, and 0x7FFFFFF0 reaches far past its end.
  const Case cases[] = {
      {"header offset past the record", changed(10, 0x7FFFFFF0)},
      {"header size past the record", changed(11, 0x7FFFFFF0)},
      {"rows offset past the record", changed(12, -8)},
      {"rows size past the record", changed(13, 0x7FFFFFF0)},
      {"size larger than its rows", stretch(huge)},
      {"truncated rows", stretch(truncated)},
      {"palette-index colours", stretch(dib, stretchDiBits(10, 10, 40, 40, 0, 0, 20, 20, kSrcCopy, 1))},
      {"empty source", stretch(dib, stretchDiBits(10, 10, 40, 40, 0, 0, 0, 20))},
  };
  // Each case gets a green 5x5 rectangle after the bad record. Green at (2,2) shows the later
  // records still drew, and transparency at (30,30) shows the bitmap was left out.
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    c.file.brush(1, kGreen).select(1).nullPen().rectangle(0, 0, 5, 5);
    expectProbes(c.file.bytes(), {{2, 2, kGreen}, {30, 30, kNone}});
  }
  // A packed DIB whose palette runs past the WMF record.
  auto shortPacked = dib.packed();
  shortPacked[32] = 200;  // colours used, with 24 bits: a palette of 200 entries
  // Cut to 60 bytes, the packed DIB cannot hold the 200-entry palette its header now claims.
  shortPacked.resize(60);
  expectProbes(WmfBuilder(60, 60).record(0x0F43, ropWords(kSrcCopy) + std::vector<int>{0, 20, 20, 0, 0, 40, 40, 10, 10}, shortPacked).bytes(),
               {{30, 30, kNone}});
}

}  // namespace
}  // namespace vm::test
