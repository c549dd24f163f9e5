// The JPEG codec on its own: colour spaces both ways, the parameters a load fills, markers and
// ICC chunks, the reading options the TIFF reader uses, and damaged or hostile input.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>

#include "image/global_settings.h"
#include "io/codecs/jpeg/jpeg_exif.h"
#include "io/codecs/jpeg/jpeg_format.h"
#include "io/codecs/jpeg/jpeg_markers.h"
#include "io/codecs/tiff/tiff_codec.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

using Configure = std::function<void(TIOParams&)>;
using Bytes = std::vector<uint8_t>;

// A smooth picture (JPEG's error on it stays small) with a white corner.
TIEBitmap gradient(int width = 40, int height = 24) {
  // Red grows with y and blue with x while green falls with x; at 40 × 24 the channels stay within
  // 40..132, 83..200 and 60..177.
  TIEBitmap bitmap(width, height, ie24RGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.SetPixels_ie24RGB(x, y, TRGB{uint8_t(40 + 4 * y), uint8_t(200 - 3 * x), uint8_t(60 + 3 * x)});
  bitmap.FillRect(0, 0, 7, 7, double(makeColor(255, 255, 255)));
  return bitmap;
}

// Saves a copy, so conversions and alpha merging during the save never touch the caller's bitmap.
Bytes encode(const TIEBitmap& bitmap, const Configure& configure = {}) {
  TIEBitmap copy(bitmap);
  TImageIO io(&copy);
  if (configure) configure(io.Params());
  TIEMemoryStream stream;
  EXPECT_TRUE(io.SaveToStream(stream, ioJPEG)) << io.LastError();
  return stream.TakeData();
}

struct Decoded {
  bool ok;
  TIEBitmap bitmap;
  TIOParams params;
  std::string error;
};

// Returns success, bitmap, parameters and error text even when the load fails, so tests can check
// failures.
Decoded decode(const Bytes& bytes, const Configure& configure = {}) {
  Decoded d;
  TImageIO io(&d.bitmap);
  if (configure) configure(io.Params());
  TIEMemoryStream stream = TIEMemoryStream::View(bytes);
  d.ok = io.LoadFromStream(stream, ioJPEG);
  d.params = io.Params();
  d.error = io.LastError();
  return d;
}

// Largest per-channel difference over a's size; b must be at least as large.
int maxDifference(const TIEBitmap& a, const TIEBitmap& b) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TRGB p = a.GetPixels(x, y), q = b.GetPixels(x, y);
      worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    }
  return worst;
}

TEST(JpegCodec, ColourSpacesRoundTrip) {
  const TIEBitmap image = gradient();
  TIEBitmap grey(image);
  grey.SetPixelFormat(ie8g);
  const struct {
    TIOJPEGColorspace space;
    bool native;
    TIEPixelFormat loaded;
    int samples;
    int tolerance;  // YCCK files keep the library's halved chroma, which blurs the white corner
  } cases[] = {
      {ioJPEG_YCbCr, false, ie24RGB, 3, 4}, {ioJPEG_RGB, false, ie24RGB, 3, 4},
      {ioJPEG_GRAYLEV, false, ie24RGB, 1, 4}, {ioJPEG_GRAYLEV, true, ie8g, 1, 4},
      {ioJPEG_CMYK, false, ie24RGB, 4, 4}, {ioJPEG_CMYK, true, ieCMYK, 4, 4},
      {ioJPEG_YCbCrK, false, ie24RGB, 4, 48}, {ioJPEG_YCbCrK, true, ieCMYK, 4, 48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "space " << c.space << " native " << c.native);
    // Grey files are written from grey rows (from colour ones the library's weights apply).
    const TIEBitmap& source = c.space == ioJPEG_GRAYLEV ? grey : image;
    const Bytes bytes = encode(source, [&](TIOParams& p) {
      p.JPEG_ColorSpace = c.space;
      p.JPEG_Quality = 100;
      // Quality 100 without chroma subsampling keeps most cases within 4 per channel.
      p.JPEG_CromaSubsampling = ioJPEG_NONE;
    });
    const Decoded d = decode(bytes, [&](TIOParams& p) { p.NativePixelFormat = c.native; });
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.params.JPEG_ColorSpace, c.space);
    EXPECT_EQ(d.params.SamplesPerPixel, c.samples);
    EXPECT_EQ(d.bitmap.PixelFormat(), c.loaded);
    EXPECT_LE(maxDifference(d.bitmap, source), c.tolerance);
    // The white corner must come back exactly white in every colour space.
    EXPECT_EQ(d.bitmap.GetPixels(0, 0), (TRGB{255, 255, 255}));
  }
}

TEST(JpegCodec, GreyFilesLoadWithEqualChannelsUnlessNative) {
  TIEBitmap grey(gradient());
  grey.SetPixelFormat(ie8g);  // the writer feeds grey rows as they are
  const Bytes bytes = encode(grey, [](TIOParams& p) { p.JPEG_ColorSpace = ioJPEG_GRAYLEV; });
  const Decoded rgb = decode(bytes);
  ASSERT_EQ(rgb.bitmap.PixelFormat(), ie24RGB);
  const TRGB p = rgb.bitmap.GetPixels_ie24RGB(20, 12);
  // Grey loaded as RGB repeats one value in all three channels, and the native ie8g load gives
  // that same value.
  EXPECT_TRUE(p.r == p.g && p.g == p.b);
  const Decoded native = decode(bytes, [](TIOParams& p) { p.NativePixelFormat = true; });
  ASSERT_EQ(native.bitmap.PixelFormat(), ie8g);
  EXPECT_EQ(native.bitmap.GetPixels_ie8(20, 12), p.r);
}

TEST(JpegCodec, WriterTakesAnyPixelFormatAndMergesAlphaOntoWhite) {
  TIEBitmap image = gradient();
  image.AlphaChannel()->FillRect(0, 12, 39, 23, 0);  // bottom half transparent
  const Decoded merged = decode(encode(image, [](TIOParams& p) { p.JPEG_Quality = 100; }));
  // (30,20) lies in the transparent half, so after merging onto white it reads pure white.
  EXPECT_EQ(merged.bitmap.GetPixels(30, 20), (TRGB{255, 255, 255}));
  EXPECT_FALSE(merged.bitmap.HasAlphaChannel());
  EXPECT_TRUE(image.HasAlphaChannel());  // the caller's bitmap is as it was

  for (TIEPixelFormat format : {ie1g, ie16g, ie48RGB, ieCIELab, ie32RGB}) {
    SCOPED_TRACE(pixelFormatName(format));
    TIEBitmap converted(gradient());
    converted.SetPixelFormat(format);
    const Decoded d = decode(encode(converted, [](TIOParams& p) {
      p.JPEG_Quality = 100;
      p.JPEG_CromaSubsampling = ioJPEG_NONE;
    }));
    ASSERT_TRUE(d.ok);
    // A 1-bit image is allowed a difference of 80; the other formats must stay within 6.
    EXPECT_LE(maxDifference(d.bitmap, converted), format == ie1g ? 80 : 6);
  }
}

TEST(JpegCodec, CmykInkFreeSamplesLoadWhite) {
  TIEBitmap cmyk(16, 16, ieCMYK);
  cmyk.Fill(double(makeColor(255, 255, 255)));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(cmyk.GetPixels_ieCMYK(x, y), (TCMYK{255, 255, 255, 255}));
  const Decoded d = decode(encode(cmyk, [](TIOParams& p) { p.JPEG_ColorSpace = ioJPEG_CMYK; }));
  EXPECT_EQ(d.bitmap.GetPixels_ie24RGB(8, 8), (TRGB{255, 255, 255}));
}

TEST(JpegCodec, JfifDensityGivesTheResolution) {
  const Bytes plain = encode(gradient());
  // SOI, the APP0 marker and its 2-byte length come first, so "JFIF" and its zero start at offset
  // 6. The unit is at 13, and the big-endian X and Y densities are at 14–15 and 16–17.
  ASSERT_EQ(std::memcmp(&plain[6], "JFIF", 5), 0);
  const struct {
    uint8_t unit;
    uint16_t x, y;
    int dpiX, dpiY;
  } cases[] = {
      {2, 38, 38, 96, 96},    // per centimetre: 38 x 2.54 = 96.52, truncated
      {1, 300, 72, 300, 72},  // per inch
      {0, 1, 1, 300, 300},    // aspect ratio 1:1 only: the default resolution
      {0, 72, 72, 72, 72},    // an aspect ratio in dots is taken as dots per inch
  };
  for (const auto& c : cases) {
    Bytes bytes = plain;
    bytes[13] = c.unit;
    bytes[14] = uint8_t(c.x >> 8), bytes[15] = uint8_t(c.x);
    bytes[16] = uint8_t(c.y >> 8), bytes[17] = uint8_t(c.y);
    const Decoded d = decode(bytes);
    EXPECT_EQ(d.params.DpiX(), c.dpiX) << int(c.unit) << " " << c.x;
    EXPECT_EQ(d.params.DpiY(), c.dpiY) << int(c.unit) << " " << c.y;
  }
}

TEST(JpegCodec, AutomaticScaleTakesTheLargestReductionThatKeepsTheRequestedSize) {
  const Bytes bytes = encode(gradient(400, 300));
  const struct {
    int width, height, used;
  } cases[] = {{50, 37, 8}, {100, 75, 4}, {150, 100, 2}, {300, 200, 1}, {0, 0, 1}};
  for (const auto& c : cases) {
    const Decoded d = decode(bytes, [&](TIOParams& p) {
      p.JPEG_Scale = ioJPEG_AUTOCALC;
      p.Width = c.width;
      p.Height = c.height;
    });
    EXPECT_EQ(d.params.JPEG_Scale_Used, c.used) << c.width;
    EXPECT_EQ(d.bitmap.Width(), 400 / c.used);
    // The original height is still reported when the image was decoded smaller.
    EXPECT_EQ(d.params.OriginalHeight, 300);
  }
}

TEST(JpegCodec, MarkersComeBackInTypeOrderWithoutTheJfifMarker) {
  TIEBitmap image = gradient();
  const Bytes first = encode(image, [](TIOParams& p) {
    TIEMarkerList& m = p.JPEG_MarkerList;
    m.AddMarker(kMarkerCom, Bytes{'h', 'i'});
    m.AddMarker(0xE9, Bytes{1, 2, 3});
    m.AddMarker(kMarkerApp14, Bytes{'A', 'd', 'o', 'b', 'e'});  // the library writes its own
    m.AddMarker(kMarkerApp1, Bytes{'o', 't', 'h', 'e', 'r'});
  });
  const Decoded d = decode(first);
  const TIEMarkerList& m = d.params.JPEG_MarkerList;
  // Only three markers come back: the JFIF APP0 and the APP14 added here are absent, and the rest
  // are ordered APP1, 0xE9, COM by type.
  ASSERT_EQ(m.GetCount(), 3);
  EXPECT_EQ(m.GetMarkerType(0), kMarkerApp1);
  EXPECT_EQ(m.GetMarkerType(1), 0xE9);
  EXPECT_EQ(m.GetMarkerType(2), kMarkerCom);
  // Loaded and saved again, the markers are the same.
  TIEBitmap copy(d.bitmap);
  TImageIO io(&copy);
  io.Params().JPEG_MarkerList = m;
  TIEMemoryStream stream;
  ASSERT_TRUE(io.SaveToStream(stream, ioJPEG));
  // Saving the loaded list and loading it again yields the same list.
  EXPECT_EQ(decode(stream.Data()).params.JPEG_MarkerList, m);
}

TEST(JpegCodec, ExifBlockFollowsTheFieldsAndTheImageWritten) {
  TIEBitmap thumbnail(16, 12, ie24RGB);
  thumbnail.Fill(double(makeColor(200, 120, 40)));
  const Bytes first = encode(gradient(), [&](TIOParams& p) {
    p.EXIF_HasEXIFData = true;
    p.EXIF_Make = "Maker";
    p.EXIF_Orientation = 6;
    p.EXIF_ExifImageWidth = 10;  // stale: the image written is 40 x 24
    p.EXIF_ExifImageHeight = 10;
    p.EXIF_Bitmap = std::make_shared<TIEBitmap>(thumbnail);
  });
  const Decoded d = decode(first);
  EXPECT_TRUE(d.params.EXIF_HasEXIFData);
  EXPECT_EQ(d.params.EXIF_Make, "Maker");
  EXPECT_EQ(d.params.EXIF_Orientation, 6);
  // The stale 10 × 10 is replaced by the size of the image actually written, 40 × 24.
  EXPECT_EQ(d.params.EXIF_ExifImageWidth, 40);
  EXPECT_EQ(d.params.EXIF_ExifImageHeight, 24);
  ASSERT_TRUE(d.params.EXIF_Bitmap);
  EXPECT_LE(maxDifference(*d.params.EXIF_Bitmap, thumbnail), 2);
  // The EXIF block is the first marker in the loaded list.
  EXPECT_TRUE(isExifPayload(d.params.JPEG_MarkerList.GetMarkerData(0)));
}

TEST(JpegCodec, ExifThumbnailsStoredAsSamplesGoThroughTheTiffReader) {
  // An EXIF block whose second directory is an uncompressed page, as some cameras write it.
  TIEMemoryStream tiff;
  bool aborting = false;
  TProgressRec progress;
  progress.Aborting = &aborting;
  TIOParams params;
  params.EXIF_HasEXIFData = true;
  params.EXIF_Make = "Maker";
  // Writes page 0 with the EXIF fields; the second call, with its flag set to true, adds the
  // thumbnail as page 1 of the same stream.
  TIFFWriteStream(tiff, false, TIEBitmap(2, 2, ie24RGB), params, progress);
  TIEBitmap thumbnail = gradient(16, 12);
  TIOParams pageParams;
  pageParams.SetImageIndex(1);
  TIFFWriteStream(tiff, true, thumbnail, pageParams, progress);
  ASSERT_FALSE(aborting);
  // An EXIF payload is the six bytes "Exif" 0 0 followed by the TIFF data.
  Bytes payload = {'E', 'x', 'i', 'f', 0, 0};
  payload.insert(payload.end(), tiff.Data().begin(), tiff.Data().end());
  TIOParams read;
  ASSERT_TRUE(readExifBlock(payload, read));
  EXPECT_EQ(read.EXIF_Make, "Maker");
  ASSERT_TRUE(read.EXIF_Bitmap);
  EXPECT_TRUE(samePixels(*read.EXIF_Bitmap, thumbnail));
}

Bytes iccChunk(int number, int count, Bytes payload) {
  // Twelve bytes "ICC_PROFILE" plus a zero, then the chunk's number and the chunk count, then the
  // payload.
  Bytes chunk = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, uint8_t(number), uint8_t(count)};
  chunk.insert(chunk.end(), payload.begin(), payload.end());
  return chunk;
}

TEST(JpegCodec, IccChunksThatDoNotFormOneProfileAreIgnored) {
  const struct {
    const char* what;
    std::vector<Bytes> chunks;
    std::optional<Bytes> profile;
  } cases[] = {
      {"two in order", {iccChunk(1, 2, {1}), iccChunk(2, 2, {2})}, Bytes{1, 2}},
      {"two reversed", {iccChunk(2, 2, {2}), iccChunk(1, 2, {1})}, Bytes{1, 2}},
      {"chunk 0", {iccChunk(0, 1, {1})}, std::nullopt},
      {"number above count", {iccChunk(1, 2, {1}), iccChunk(3, 2, {3})}, std::nullopt},
      {"count 0", {iccChunk(1, 0, {1})}, std::nullopt},
      {"counts differ", {iccChunk(1, 2, {1}), iccChunk(2, 3, {2})}, std::nullopt},
      {"duplicate", {iccChunk(1, 2, {1}), iccChunk(1, 2, {1})}, std::nullopt},
      {"one missing", {iccChunk(1, 3, {1}), iccChunk(3, 3, {3})}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TIEMarkerList markers;
    for (const auto& chunk : c.chunks) markers.AddMarker(kMarkerApp2, chunk);
    // A valid set joins by chunk number whatever the marker order; any rejected set yields no
    // profile at all.
    EXPECT_EQ(joinIccChunks(markers), c.profile);
    // In a file, the image still loads.
    const Decoded d = decode(encode(gradient(), [&](TIOParams& p) { p.JPEG_MarkerList = markers; }));
    EXPECT_TRUE(d.ok);
    // A rejected set leaves the loaded profile empty rather than failing the load.
    EXPECT_EQ(d.params.InputICCProfile.Raw(), c.profile.value_or(Bytes{}));
  }
}

TEST(JpegCodec, ProfilesTooLargeForTheChunkCountGetLargerChunksOrAreLeftOut) {
  TIEMarkerList markers;
  const Bytes nineMegabytes(9'000'000, 7);
  // The 9,000,000 bytes are spread over 255 chunks and join back unchanged.
  ASSERT_TRUE(addIccChunks(markers, nineMegabytes));
  EXPECT_EQ(markers.GetCount(), 255);
  EXPECT_EQ(joinIccChunks(markers), nineMegabytes);
  TIEMarkerList none;
  // A chunk holds at most 65535 - 2 - 14 = 65519 bytes (segment length minus its own field and the
  // chunk header), so this is one byte more than 255 chunks can hold.
  Bytes tooLarge(255 * 65519 + 1, 7);
  EXPECT_FALSE(addIccChunks(none, tooLarge));
  EXPECT_EQ(none.GetCount(), 0);
  // Saved, such a profile leaves no chunks behind, not even the file's older ones.
  tooLarge[0] = tooLarge[1] = tooLarge[2] = tooLarge[3] = 0;
  tooLarge[2] = 0x80;  // declares 32768 bytes
  // "acsp" at offset 36 and the size in the first four bytes make the buffer load as a profile.
  std::memcpy(&tooLarge[36], "acsp", 4);
  const Decoded d = decode(encode(gradient(), [&](TIOParams& p) {
    // An older chunk from the file must also be gone after the save.
    p.JPEG_MarkerList.AddMarker(kMarkerApp2, iccChunk(1, 1, {1, 2, 3}));
    p.InputICCProfile.LoadFromBuffer(tooLarge);
  }));
  EXPECT_TRUE(d.params.InputICCProfile.IsEmpty());
  EXPECT_EQ(d.params.JPEG_MarkerList.IndexOf(kMarkerApp2), -1);
}

TEST(JpegCodec, ImagesOverThePixelBudgetAreRefusedBeforeDecoding) {
  Bytes bytes = encode(gradient());
  // The frame header (SOF0) holds the height and width after its length and precision.
  size_t sof = 2;
  while (!(bytes[sof] == 0xFF && bytes[sof + 1] == 0xC0)) sof += 2 + size_t(bytes[sof + 2] << 8 | bytes[sof + 3]);
  // The height and width are big-endian at offsets 5–8 of the segment; 65500 × 65500 is about 4.3
  // billion pixels.
  bytes[sof + 5] = 0xFF, bytes[sof + 6] = 0xDC;  // 65500 rows
  bytes[sof + 7] = 0xFF, bytes[sof + 8] = 0xDC;  // of 65500 pixels
  const Decoded huge = decode(bytes);
  EXPECT_FALSE(huge.ok);
  EXPECT_NE(huge.error.find("pixel limit"), std::string::npos) << huge.error;
  // A width of 0 shows that no pixels were allocated before the refusal.
  EXPECT_EQ(huge.bitmap.Width(), 0);

  const Bytes fits = encode(gradient());
  const int64_t saved = IEGlobalSettings().MaxImagePixels;
  // 920 pixels is one row short of the 40 × 24 = 960 the file holds; the old limit is restored
  // before any expectation.
  IEGlobalSettings().MaxImagePixels = 40 * 23;
  const Decoded small = decode(fits);
  IEGlobalSettings().MaxImagePixels = saved;
  EXPECT_FALSE(small.ok);
  EXPECT_NE(small.error.find("pixel limit"), std::string::npos) << small.error;
}

TEST(JpegCodec, ProgressiveFilesWithEndlessScansAreRefused) {
  const Bytes progressive = encode(gradient(), [](TIOParams& p) { p.JPEG_Progressive = true; });
  // The last scan repeated: each repeat is one more pass over the whole image.
  size_t lastScan = progressive.size() - 2;
  while (!(progressive[lastScan] == 0xFF && progressive[lastScan + 1] == 0xDA)) --lastScan;
  // The last scan runs from its SOS marker up to the EOI that ends the file.
  const Bytes scan(progressive.begin() + long(lastScan), progressive.end() - 2);
  for (const int repeats : {100, 600}) {
    Bytes bytes(progressive.begin(), progressive.end() - 2);
    for (int i = 0; i < repeats; ++i) bytes.insert(bytes.end(), scan.begin(), scan.end());
    bytes.insert(bytes.end(), {0xFF, 0xD9});
    const Decoded d = decode(bytes);
    // 100 repeated scans still load, while 600 are refused.
    EXPECT_EQ(d.ok, repeats < 500) << repeats << ": " << d.error;
  }
}

// A stream that fails by throwing once `limit` bytes have been read.
class ThrowingStream : public TIEMemoryStream {
 public:
  ThrowingStream(Bytes bytes, size_t limit) : TIEMemoryStream(std::move(bytes)), limit_(limit) {}
  size_t Read(void* buffer, size_t n) override {
    // Throws as soon as a read would reach past limit bytes, even for a read that starts before
    // it.
    if (size_t(Position()) + n > limit_) throw std::runtime_error("device gone");
    return TIEMemoryStream::Read(buffer, n);
  }

 private:
  size_t limit_;
};

TEST(JpegCodec, StreamFailuresInsideTheLibraryEndTheDataLikeATruncatedFile) {
  const Bytes bytes = encode(gradient(64, 64));
  ThrowingStream stream(bytes, 200);  // past the start of image, inside the headers
  TIEBitmap bitmap;
  TIOParams params;
  bool aborting = false;
  TProgressRec progress;
  progress.Aborting = &aborting;
  // The exception stays inside the reader: the load aborts and a warning is counted, as for a
  // truncated file.
  EXPECT_NO_THROW(JPEGReadStream(stream, bitmap, params, progress, TJpegReadOptions{}));
  EXPECT_TRUE(aborting);
  EXPECT_GT(params.JPEG_WarningTot, 0);
}

TEST(JpegCodec, EmptyAndHeaderlessStreamsFail) {
  // SOI followed by a lone 0xFF byte, with no frame header.
  const Bytes soiOnly = {0xFF, 0xD8, 0xFF};
  for (const Bytes& bytes : {Bytes{}, soiOnly, Bytes{'n', 'o', 'p', 'e'}}) {
    const Decoded d = decode(bytes);
    EXPECT_FALSE(d.ok) << bytes.size();
    EXPECT_FALSE(d.error.empty());
  }
}

// Splits a complete file into the abbreviated pair JPEG-in-TIFF stores: the tables (DQT and
// DHT segments between SOI and EOI) and the image without them.
std::pair<Bytes, Bytes> splitTables(const Bytes& full) {
  Bytes tables = {0xFF, 0xD8}, image = {0xFF, 0xD8};
  size_t at = 2;
  // Walks the header segments until the first SOS or a byte that is not 0xFF; each segment's
  // length field counts itself, so 2 is added for the marker.
  while (at + 4 <= full.size() && full[at] == 0xFF && full[at + 1] != 0xDA) {
    const size_t length = 2 + size_t(full[at + 2] << 8 | full[at + 3]);
    // Quantization (DQT, 0xDB) and Huffman (DHT, 0xC4) tables go to the tables stream, and every
    // other segment stays with the image.
    Bytes& target = full[at + 1] == 0xDB || full[at + 1] == 0xC4 ? tables : image;
    target.insert(target.end(), full.begin() + long(at), full.begin() + long(at + length));
    at += length;
  }
  // The rest of the file, from SOS to EOI, goes to the image unchanged.
  image.insert(image.end(), full.begin() + long(at), full.end());
  tables.insert(tables.end(), {0xFF, 0xD9});
  return {tables, image};
}

TEST(JpegCodec, TiffEntryPointReadsSeparateTablesRowLimitsAndRawComponents) {
  const Bytes full = encode(gradient());
  const auto [tables, image] = splitTables(full);
  const Decoded whole = decode(full);
  auto read = [](const Bytes& bytes, const TJpegReadOptions& options, TIEBitmap& bitmap, bool& aborting) {
    TIEMemoryStream stream = TIEMemoryStream::View(bytes);
    TIOParams params;
    TProgressRec progress;
    progress.Aborting = &aborting;
    return JPEGReadStream(stream, bitmap, params, progress, options);
  };
  {
    TIEMemoryStream tablesStream = TIEMemoryStream::View(tables);
    TJpegReadOptions options;
    options.Tables = &tablesStream;
    TIEBitmap bitmap;
    bool aborting = false;
    // The reader returns the number of rows it read: all 24, identical to the full file's decode.
    EXPECT_EQ(read(image, options, bitmap, aborting), 24);
    EXPECT_FALSE(aborting);
    EXPECT_TRUE(samePixels(bitmap, whole.bitmap));
  }
  {
    TIEBitmap bitmap;
    bool aborting = false;
    read(image, TJpegReadOptions{}, bitmap, aborting);  // no tables: the library cannot decode it
    EXPECT_TRUE(aborting);
  }
  {
    TJpegReadOptions options;
    options.MaxRows = 10;
    TIEBitmap bitmap;
    bool aborting = false;
    // MaxRows stops the read after 10 rows; row 9, the last one read, matches the full decode.
    EXPECT_EQ(read(full, options, bitmap, aborting), 10);
    EXPECT_FALSE(aborting);
    EXPECT_EQ(bitmap.GetPixels_ie24RGB(3, 9), whole.bitmap.GetPixels_ie24RGB(3, 9));
  }
  {
    // Pure red stored as YCbCr: without conversion the components are Y 76, Cb 85, Cr 255.
    TIEBitmap red(16, 16, ie24RGB);
    red.Fill(double(makeColor(255, 0, 0)));
    TJpegReadOptions options;
    options.KeepYCbCr = true;
    TIEBitmap bitmap;
    bool aborting = false;
    read(encode(red, [](TIOParams& p) { p.JPEG_Quality = 100; }), options, bitmap, aborting);
    const TRGB p = bitmap.GetPixels_ie24RGB(8, 8);
    // With KeepYCbCr set, the three channels hold Y, Cb and Cr rather than red, green and blue.
    EXPECT_NEAR(p.r, 76, 1);
    EXPECT_NEAR(p.g, 85, 1);
    EXPECT_NEAR(p.b, 255, 1);
  }
}

TEST(JpegCodec, StreamHeaderIsSkippedAndTheStreamLeftAfterTheAnnouncedData) {
  const Bytes jpeg = encode(gradient());
  Bytes framed = {'J', 'F', 'I', 'F', 0, 0, 0, 0};
  // A little-endian length of the JPEG data at offsets 8–11 follows the 8-byte prefix, so the JPEG
  // starts at 12.
  for (int i = 0; i < 4; ++i) framed.push_back(uint8_t(jpeg.size() >> (8 * i)));
  framed.insert(framed.end(), jpeg.begin(), jpeg.end());
  framed.insert(framed.end(), {'n', 'e', 'x', 't'});
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  TIEMemoryStream stream = TIEMemoryStream::View(framed);
  ASSERT_TRUE(io.LoadFromStream(stream));  // found by its content
  EXPECT_EQ(bitmap.Width(), 40);
  // The stream is left right after the announced data, before the trailing "next".
  EXPECT_EQ(stream.Position(), int64_t(12 + jpeg.size()));
}

TEST(JpegCodec, FileTypeDescriptionNamesTheColourSpace) {
  const struct {
    TIOJPEGColorspace space;
    const char* text;
  } cases[] = {{ioJPEG_YCbCr, "JPEG Image (JPEG YCbCr)"}, {ioJPEG_GRAYLEV, "JPEG Image (JPEG Gray Scale)"},
               {ioJPEG_RGB, "JPEG Image (JPEG)"}, {ioJPEG_YCbCrK, "JPEG Image (JPEG YCbCrK)"}};
  for (const auto& c : cases) {
    const Decoded d = decode(encode(gradient(), [&](TIOParams& p) { p.JPEG_ColorSpace = c.space; }));
    // RGB files are described without naming a colour space.
    EXPECT_EQ(GetFileTypeStr(d.params), c.text);
  }
}

}  // namespace
}  // namespace vm::test
