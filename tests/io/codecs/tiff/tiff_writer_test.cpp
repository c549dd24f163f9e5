// The page writer: what it writes for each bitmap and compression reads back the same, its
// strips, predictor and extra samples are as the format's readers expect, and pages go into
// an existing file's chain where they are asked for.
#include <gtest/gtest.h>

#include <utility>

#include "io/codecs/tiff/compress/tiff_lzw.h"
#include "io/codecs/tiff/tiff_codec.h"
#include "io/codecs/tiff/tiff_directory.h"
#include "proc/bitmap_geometry.h"
#include "tiff_bytes.h"
#include "tiff_test_support.h"

namespace vm::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Saves to memory. When `used` is given, it receives the parameters after the save, showing what
// the writer settled on.
Bytes save(const TIEBitmap& bitmap, const std::function<void(TIOParams&)>& setup, TIOParams* used = nullptr) {
  TIEBitmap copy(bitmap);
  TImageIO io(&copy);
  if (setup) setup(io.Params());
  TIEMemoryStream stream;
  EXPECT_TRUE(io.SaveToStream(stream, ioTIFF)) << io.LastError();
  if (used) *used = io.Params();
  return stream.TakeData();
}

// With `native` true, the bitmap keeps the file's own pixel format instead of being converted, so
// pixels can be compared format for format.
bool loadBytes(const Bytes& file, TIEBitmap& bitmap, bool native, int page = 0, TIOParams* params = nullptr) {
  TImageIO io(&bitmap);
  io.Params().NativePixelFormat = native;
  io.Params().SetImageIndex(page);
  TIEMemoryStream stream(file);
  const bool ok = io.LoadFromStream(stream, ioTIFF);
  EXPECT_TRUE(ok) << io.LastError();
  if (params) *params = io.Params();
  return ok;
}

// The page directory of a file, for checking tags.
struct Directory {
  // `stream` is declared before `reader`, so it is built first and already holds the bytes when
  // the reader's constructor reads the header. Swapping the two fields would break this. `page`
  // selects the directory along the chain from the first one.
  explicit Directory(const Bytes& file, int page = 0) : stream(file), reader(stream, 0, *readTIFFHeader(stream, 0)) {
    int pages = 0;
    EXPECT_TRUE(reader.ReadIFD(page, readTIFFHeader(stream, 0)->FirstIFD, pages));
  }
  // Yields -1 when the tag is absent, which tests use to check that a tag was left out.
  int64_t value(uint16_t tag, uint64_t i = 0) const { return reader.ReadInteger(tag, i, -1); }
  // The count is capped at 2^20 entries, well above the strips any page here has.
  size_t count(uint16_t tag) const { return reader.ReadArrayIntegers(tag, 1u << 20).size(); }
  TIEMemoryStream stream;
  TIETIFFIFDReader reader;
};

TEST(TiffWriter, EveryBitmapFormatAndCompressionReadsBack) {
  struct Case {
    TIEPixelFormat format;
    int bits, samples;
  } formats[] = {{ie1g, 1, 1}, {ie8g, 8, 1}, {ie16g, 16, 1}, {ie24RGB, 8, 3}, {ie32f, 32, 1},
                 {ieCMYK, 8, 4}, {ie48RGB, 16, 3}, {ie8p, 8, 1}};
  const TIOTIFFCompression common[] = {ioTIFF_UNCOMPRESSED, ioTIFF_LZW, ioTIFF_PACKBITS, ioTIFF_ZIP, ioTIFF_DEFLATE};
  const TIOTIFFCompression fax[] = {ioTIFF_CCITT1D, ioTIFF_G3FAX1D, ioTIFF_G3FAX2D, ioTIFF_G4FAX};
  for (const auto& f : formats) {
    // The format's own value is the seed, so each format gets different noise.
    const TIEBitmap original = noiseBitmap(37, 23, f.format, uint32_t(f.format));
    std::vector<TIOTIFFCompression> compressions(std::begin(common), std::end(common));
    if (f.format == ie1g) compressions.insert(compressions.end(), std::begin(fax), std::end(fax));
    for (TIOTIFFCompression c : compressions) {
      for (int fillOrder : {1, 2}) {
        // Fill order 2 is tried with bilevel pages only; every other format is written with fill
        // order 1 alone.
        if (fillOrder == 2 && f.format != ie1g) continue;
        SCOPED_TRACE(std::string(pixelFormatName(f.format)) + " compression " + std::to_string(c) + " fill " +
                     std::to_string(fillOrder));
        const Bytes file = save(original, [&](TIOParams& p) {
          p.TIFF_Compression = c;
          p.BitsPerSample = f.bits;
          p.SamplesPerPixel = f.samples;
          p.TIFF_FillOrder = fillOrder;
          p.TIFF_StripCount = 3;  // several strips: each codec starts afresh in each
        });
        TIEBitmap back;
        // Loaded in native format, so `samePixels` compares bitmaps of the same format.
        if (!loadBytes(file, back, true)) continue;
        EXPECT_TRUE(samePixels(back, original));
        if (f.format == ie8p) {
          // Pixels alone cannot show a wrong palette, so one entry is compared as well.
          EXPECT_EQ(back.Palette(200), original.Palette(200));
        }
      }
    }
  }
}

TEST(TiffWriter, PredictorAndStripsByCompression) {
  const TIEBitmap rgb = noiseBitmap(20, 10, ie24RGB);
  const Directory lzw(save(rgb, [](TIOParams& p) { p.TIFF_Compression = ioTIFF_LZW; }));
  // 5 is LZW's code in the Compression tag.
  EXPECT_EQ(lzw.value(tiff_tag::Compression), 5);
  // 2 is horizontal differencing.
  EXPECT_EQ(lzw.value(tiff_tag::Predictor), 2);
  const Directory zip(save(rgb, [](TIOParams& p) {
    p.TIFF_Compression = ioTIFF_ZIP;
    p.TIFF_StripCount = 4;  // Deflate pages are one strip
  }));
  // 32946 is the Deflate code this writer uses for ioTIFF_ZIP.
  EXPECT_EQ(zip.value(tiff_tag::Compression), 32946);
  EXPECT_EQ(zip.value(tiff_tag::Predictor), -1);
  EXPECT_EQ(zip.count(tiff_tag::StripOffsets), 1u);
}

TEST(TiffWriter, StripsOfAboutHalfAMegabyte) {
  struct Case {
    int width, height, stripCount;
    size_t strips;
    int rowsPerStrip;
  } cases[] = {
      {1000, 1100, 0, 7, 183},  // 3,300,000 bytes: 6 strips of 183 rows and one of 2
      {1000, 1000, 0, 5, 200},
      {10, 10, 7, 10, 1},   // 7 strips of 1 row would leave 3 rows out
      {10, 10, 500, 10, 1},  // more strips than rows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const TIEBitmap original = noiseBitmap(c.width, c.height, ie24RGB);
    // A strip count of 0 leaves the choice of strips to the writer.
    const Bytes file = save(original, [&](TIOParams& p) { p.TIFF_StripCount = c.stripCount; });
    const Directory ifd(file);
    EXPECT_EQ(ifd.count(tiff_tag::StripOffsets), c.strips);
    EXPECT_EQ(ifd.value(tiff_tag::RowsPerStrip), c.rowsPerStrip);
    TIEBitmap back;
    if (loadBytes(file, back, false)) {
      EXPECT_TRUE(samePixels(back, original));
    }
  }
}

TEST(TiffWriter, AlphaGoesOutAsAnExtraSampleWhenTheCompressionAllowsIt) {
  TIEBitmap original = noiseBitmap(9, 5, ie24RGB);
  original.AlphaChannel()->Fill(255);
  // One pixel differs from the rest, so a lost or reordered alpha sample would show.
  original.AlphaChannel()->Scanline(2)[3] = 17;
  const Bytes plain = save(original, {});
  const Directory ifd(plain);
  EXPECT_EQ(ifd.value(tiff_tag::SamplesPerPixel), 4);
  // 2 marks unassociated alpha.
  EXPECT_EQ(ifd.value(tiff_tag::ExtraSamples), 2);
  // BitsPerSample has one entry per sample, alpha included.
  EXPECT_EQ(ifd.count(tiff_tag::BitsPerSample), 4u);
  TIEBitmap back;
  ASSERT_TRUE(loadBytes(plain, back, false));
  ASSERT_TRUE(back.HasAlphaChannel());
  EXPECT_EQ(back.AlphaChannelOpt()->Scanline(2)[3], 17);
  EXPECT_TRUE(samePixels(back, original));
  const Directory zip(save(original, [](TIOParams& p) { p.TIFF_Compression = ioTIFF_ZIP; }));
  // Under ZIP the alpha plane is left out, and only the three colour samples are written.
  EXPECT_EQ(zip.value(tiff_tag::SamplesPerPixel), 3);
}

TEST(TiffWriter, NormalisedParameters) {
  // A colour image with few colours at 4 bits: a palette, and PackBits gives way to none.
  TIEBitmap few(16, 4, ie24RGB);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) few.SetPixels(x, y, TRGB{uint8_t(x % 4 * 60), uint8_t(y * 50), 200});  // 16 colours
  TIOParams used;
  const Bytes palette = save(few, [](TIOParams& p) {
    p.BitsPerSample = 4;
    p.SamplesPerPixel = 1;
    p.TIFF_Compression = ioTIFF_PACKBITS;
  }, &used);
  EXPECT_EQ(used.TIFF_PhotometInterpret, ioTIFF_RGBPALETTE);
  // `used` shows that PackBits was replaced by no compression.
  EXPECT_EQ(used.TIFF_Compression, ioTIFF_UNCOMPRESSED);
  EXPECT_EQ(Directory(palette).value(tiff_tag::BitsPerSample), 4);
  TIEBitmap back;
  ASSERT_TRUE(loadBytes(palette, back, false));
  EXPECT_TRUE(samePixels(back, few));

  // A grey image asked for 8 bits in 1 sample: grey levels.
  TIEBitmap grey(8, 2, ie24RGB);
  // Row 0 is a grey ramp from 0 to 210 and row 1 a flat grey of 7; every pixel has r = g = b, so
  // grey levels lose nothing.
  for (int x = 0; x < 8; ++x) grey.SetPixels(x, 0, TRGB{uint8_t(x * 30), uint8_t(x * 30), uint8_t(x * 30)});
  for (int x = 0; x < 8; ++x) grey.SetPixels(x, 1, TRGB{7, 7, 7});
  const Bytes levels = save(grey, [](TIOParams& p) { p.SamplesPerPixel = 1; }, &used);
  EXPECT_EQ(used.TIFF_PhotometInterpret, ioTIFF_BLACKISZERO);
  EXPECT_EQ(Directory(levels).value(tiff_tag::PhotometricInterpretation), 1);
  ASSERT_TRUE(loadBytes(levels, back, false));
  EXPECT_TRUE(samePixels(back, grey));

  // CMYK from colour needs 3 samples asked (as after reading an RGB file); 4 give RGB.
  const TIEBitmap colour = noiseBitmap(4, 4, ie24RGB);
  // 5 is the separated (CMYK) interpretation; with the default parameters it is written from an
  // RGB bitmap.
  EXPECT_EQ(Directory(save(colour, [](TIOParams& p) { p.TIFF_PhotometInterpret = ioTIFF_CMYK; }))
                .value(tiff_tag::PhotometricInterpretation), 5);
  // Asking for 4 samples with CMYK gives plain RGB (2) instead.
  EXPECT_EQ(Directory(save(colour, [](TIOParams& p) {
              p.TIFF_PhotometInterpret = ioTIFF_CMYK;
              p.SamplesPerPixel = 4;
            })).value(tiff_tag::PhotometricInterpretation), 2);
}

// The smallest data that pass for an ICC profile: a 132-byte header with its signature.
Bytes iccProfile() {
  Bytes icc(132, 7);
  // Bytes 0–3 hold the profile size 132 as a big-endian word, and the signature goes at offset 36;
  // the other bytes are filler 7s.
  icc[0] = icc[1] = icc[2] = 0;
  icc[3] = 132;
  std::copy_n("acsp", 4, icc.begin() + 36);
  return icc;
}

TEST(TiffWriter, PageTagsAndMetadataReadBack) {
  const TIEBitmap bitmap = noiseBitmap(3, 2, ie24RGB);
  TIOParams read;
  TIEBitmap back;
  const Bytes file = save(bitmap, [](TIOParams& p) {
    p.TIFF_DocumentName = "document";
    p.TIFF_ImageDescription = "described";
    p.TIFF_PageName = "page";
    p.TIFF_PageNumber = 2;
    p.TIFF_PageCount = 9;
    p.TIFF_XPos = 3;
    p.SetDpiX(150);
    p.XMP_Info = "<x:xmpmeta/>";
    p.IPTC_Info.AddStringInfo(2, 120, "caption");
    // An odd length, so the value's size is not a multiple of two.
    p.ImagingAnnot.LoadFromBuffer(Bytes{1, 2, 3, 4, 5});  // an odd size
    p.InputICCProfile.LoadFromBuffer(iccProfile());
  });
  ASSERT_TRUE(loadBytes(file, back, false, 0, &read));
  EXPECT_EQ(read.TIFF_DocumentName, "document");
  EXPECT_EQ(read.TIFF_ImageDescription, "described");
  EXPECT_EQ(read.TIFF_PageName, "page");
  EXPECT_EQ(read.TIFF_PageNumber, 2);
  EXPECT_EQ(read.TIFF_PageCount, 9);
  EXPECT_EQ(read.TIFF_XPos, 3);
  EXPECT_EQ(read.DpiX(), 150);
  EXPECT_EQ(read.XMP_Info, "<x:xmpmeta/>");
  ASSERT_EQ(read.IPTC_Info.Count(), 1);
  EXPECT_EQ(read.IPTC_Info.StringItem(0), "caption");
  EXPECT_EQ(read.ImagingAnnot.Buffer(), (Bytes{1, 2, 3, 4, 5}));
  EXPECT_EQ(read.InputICCProfile.Raw(), iccProfile());
  EXPECT_EQ(back.ColorProfile().Raw(), iccProfile());  // attached to the pixels it describes
  // Turned upright the pixels keep it; the next file without a profile clears it.
  ASSERT_TRUE(ApplyOrientation(back, 6));
  EXPECT_EQ(back.ColorProfile().Raw(), iccProfile());
  // Reuses `back`, so a profile left over from the previous load would show here.
  ASSERT_TRUE(loadBytes(save(noiseBitmap(4, 4, ie24RGB), {}), back, false));
  EXPECT_TRUE(back.ColorProfile().IsEmpty());
  // Setting the TIFF orientation sets the EXIF one with it.
  read.SetTIFF_Orientation(6);
  EXPECT_EQ(read.EXIF_Orientation, 6);
}

TEST(TiffWriter, LZWFunctionsSetInTheParameters) {
  const TIEBitmap original = noiseBitmap(37, 23, ie24RGB, 5);
  // A function of the caller's gets every row and the strip's end, and writes the strip.
  int rows = 0, ends = 0;
  const Bytes file = save(original, [&](TIOParams& p) {
    p.TIFF_Compression = ioTIFF_LZW;
    // A null row marks the end of a strip. `id` carries the encoder's state from call to call, so
    // it goes to the default encoder unchanged.
    p.TIFF_LZWCompFunc = [&](const uint8_t* row, int length, TIEStream& out, std::shared_ptr<void>& id) {
      (row ? rows : ends) += 1;
      // 37 pixels × 3 bytes = 111 bytes per row.
      if (row) EXPECT_EQ(length, 37 * 3);
      TIFFDefaultLZWCompress(row, length, out, id);
    };
  });
  EXPECT_EQ(rows, 23);
  // One end call means the whole page went out as a single strip.
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(Directory(file).value(tiff_tag::Compression), 5);
  TIEBitmap back;
  ASSERT_TRUE(loadBytes(file, back, false));
  EXPECT_EQ(rgbaBytes(back), rgbaBytes(original));
  // Without any LZW encoder the page is written uncompressed.
  const TTIFFLZWCompFunc saved = std::exchange(DefTIFF_LZWCOMPFUNC(), nullptr);
  const Bytes plain = save(original, [](TIOParams& p) { p.TIFF_Compression = ioTIFF_LZW; });
  DefTIFF_LZWCOMPFUNC() = saved;
  EXPECT_EQ(Directory(plain).value(tiff_tag::Compression), 1);
}

TEST(TiffWriter, PagesInsertedWhereTheyAreAsked) {
  // Pages told apart by their width.
  const auto page = [](int width) { return noiseBitmap(width, 2, ie24RGB, uint32_t(width)); };
  // The stream starts as a one-page file whose page is 1 pixel wide.
  TIEMemoryStream file(save(page(1), {}));
  const auto insert = [&](int width, int index) {
    TIOParams params;
    params.TIFF_ImageIndex = index;
    TProgressRec progress;
    bool aborting = false;
    progress.Aborting = &aborting;
    // Returns the file's page count afterwards; the abort flag must stay clear on success.
    const int pages = TIFFWriteStream(file, true, page(width), params, progress);
    EXPECT_FALSE(aborting);
    return pages;
  };
  // Trace: [1] → 2 past the end gives [1, 2] → 3 at index 1 gives [1, 3, 2] → 4 at index 0 gives
  // [4, 1, 3, 2], which is `widths`.
  EXPECT_EQ(insert(2, 5), 2);  // past the end: last
  EXPECT_EQ(insert(3, 1), 3);  // becomes page 1
  EXPECT_EQ(insert(4, 0), 4);  // first
  const Bytes bytes = file.Data();
  const int widths[] = {4, 1, 3, 2};
  for (int i = 0; i < 4; ++i) {
    TIEBitmap back;
    TIOParams params;
    if (!loadBytes(bytes, back, false, i, &params)) continue;
    EXPECT_EQ(back.Width(), widths[i]) << "page " << i;
    EXPECT_EQ(params.ImageCount(), 4);
  }
}

TEST(TiffWriter, InsertingRefusesWhatItCannotLinkInto) {
  TiffBytes bigEndian(false);
  // A one-entry directory at offset 8 holding only tag 256 with value 2, and 0 as the
  // next-directory offset.
  bigEndian.header(8).u16(1).entry(256, tdtShort, 1, 1, 2).u32(0);
  TiffBytes loop(true);
  // The same directory, but its next-directory offset is 8, pointing back to itself, so the chain
  // never ends.
  loop.header(8).u16(1).entry(256, tdtShort, 1, 1, 2).u32(8);
  for (const Bytes& original : {bigEndian.bytes, loop.bytes}) {
    TIEMemoryStream file(original);
    TIOParams params;
    params.TIFF_ImageIndex = 7;
    TProgressRec progress;
    bool aborting = false;
    progress.Aborting = &aborting;
    // A refused insertion returns 0 pages, sets the abort flag and leaves the stream's bytes
    // exactly as they were.
    EXPECT_EQ(TIFFWriteStream(file, true, noiseBitmap(2, 2, ie24RGB), params, progress), 0);
    EXPECT_TRUE(aborting);
    EXPECT_EQ(file.Data(), original);
  }
}

}  // namespace
}  // namespace vm::test
