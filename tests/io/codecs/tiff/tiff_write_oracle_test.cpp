// What the TIFF writer makes is read the same by libtiff's tools, ImageMagick and exiftool:
// every compression and bitmap format, pages inserted into a file, EXIF and GPS directories.
#include <gtest/gtest.h>

#include "io/codecs/tiff/tiff_codec.h"
#include "tiff_test_support.h"

namespace vm::test {
namespace {

// Result of one save: whether it succeeded and the parameters as the writer left them, so a test
// can see what was actually written.
struct Saved {
  bool ok;
  TIOParams params;
};

// Saves a copy of the bitmap, so nothing the save does to the bitmap it is given reaches the
// caller's. An empty `setup` saves with default parameters. A failed save is already flagged here,
// so callers only skip their further checks.
Saved saveTIFF(const TIEBitmap& bitmap, const std::filesystem::path& file, const std::function<void(TIOParams&)>& setup) {
  TIEBitmap copy(bitmap);
  TImageIO io(&copy);
  if (setup) setup(io.Params());
  const bool ok = io.SaveToFile(file, ioTIFF);
  EXPECT_TRUE(ok) << io.LastError();
  return {ok, io.Params()};
}

// libtiff reads every strip (tiffinfo -D), copies the file uncompressed, and finds the copy
// equal to the original (tiffcmp).
void expectLibtiffReads(const std::filesystem::path& file, const ScratchDir& dir) {
  // `-D` makes tiffinfo read the data of every strip, so a nonzero exit means libtiff could not
  // decode some strip.
  EXPECT_EQ(run({"/usr/bin/tiffinfo", "-D", file.string()}).exitCode, 0) << file;
  // The copy has a fixed name in `dir` and is overwritten on each call; the one-bit test below
  // loads it again after this function returns.
  const std::string copy = (dir / "libtiff-copy.tif").string();
  // ASSERT rather than EXPECT, because `tiffcmp` has nothing to compare against without the copy.
  ASSERT_EQ(run({"/usr/bin/tiffcp", "-c", "none", file.string(), copy}).exitCode, 0) << file;
  EXPECT_EQ(run({"/usr/bin/tiffcmp", file.string(), copy}).exitCode, 0) << file;
}

TEST(TiffWriteOracle, EveryCompressionAndFormatReadsInLibtiffAndImageMagick) {
  ScratchDir dir;
  const auto file = dir / "ours.tif";
  // The alpha plane comes from another seed (10 against 9), so alpha does not repeat the colour
  // noise.
  TIEBitmap withAlpha = noiseBitmap(45, 29, ie24RGB, 9);
  withAlpha.AlphaChannel()->Assign(noiseBitmap(45, 29, ie8g, 10));
  struct Case {
    const char* name;
    TIEBitmap bitmap;
    int bits, samples;
    // Only the compressions listed for a case are tried with it; for example, the CCITT and fax
    // codes are tried with the bilevel case only.
    std::vector<TIOTIFFCompression> compressions;
  } cases[] = {
      {"colour", noiseBitmap(45, 29, ie24RGB), 8, 3, {ioTIFF_UNCOMPRESSED, ioTIFF_LZW, ioTIFF_PACKBITS, ioTIFF_ZIP}},
      {"colour and alpha", TIEBitmap(withAlpha), 8, 3, {ioTIFF_UNCOMPRESSED, ioTIFF_LZW, ioTIFF_PACKBITS}},
      {"bilevel", noiseBitmap(45, 29, ie1g), 1, 1,
       {ioTIFF_UNCOMPRESSED, ioTIFF_CCITT1D, ioTIFF_G3FAX1D, ioTIFF_G3FAX2D, ioTIFF_G4FAX, ioTIFF_LZW, ioTIFF_PACKBITS,
        ioTIFF_ZIP}},
      {"grey", noiseBitmap(45, 29, ie8g), 8, 1, {ioTIFF_UNCOMPRESSED, ioTIFF_LZW, ioTIFF_ZIP}},
      {"16-bit grey", noiseBitmap(45, 29, ie16g), 16, 1, {ioTIFF_UNCOMPRESSED, ioTIFF_LZW}},
      {"48-bit colour", noiseBitmap(45, 29, ie48RGB), 16, 3, {ioTIFF_UNCOMPRESSED, ioTIFF_ZIP}},
      {"CMYK", noiseBitmap(45, 29, ieCMYK), 8, 4, {ioTIFF_UNCOMPRESSED, ioTIFF_PACKBITS}},
      {"palette", noiseBitmap(45, 29, ie8p), 8, 1, {ioTIFF_UNCOMPRESSED, ioTIFF_LZW}},
  };
  for (const auto& c : cases) {
    for (TIOTIFFCompression compression : c.compressions) {
      SCOPED_TRACE(std::string(c.name) + " compression " + std::to_string(compression));
      // The failure is already reported inside `saveTIFF`, so `continue` only skips the outside
      // readers for that file.
      if (!saveTIFF(c.bitmap, file, [&](TIOParams& p) {
            p.TIFF_Compression = compression;
            p.BitsPerSample = c.bits;
            p.SamplesPerPixel = c.samples;
            // Four strips, so each codec has to restart at strip boundaries that libtiff and
            // ImageMagick find through the strip offsets.
            p.TIFF_StripCount = 4;
          }).ok)
        continue;
      expectLibtiffReads(file, dir);
      if (c.bitmap.PixelFormat() == ieCMYK) continue;  // ImageMagick converts CMYK its own way
      // ImageMagick's 16-bit samples come down to 8 bits by rounding, ours by their high byte.
      const int tolerance = c.bits == 16 ? 1 : 0;
      // Both sides give four bytes per pixel with opaque alpha 255 when there is no alpha plane.
      // For example, the 16-bit sample 0x12FF is 0x12 by its high byte and 0x13 by rounding (4863
      // / 257 ≈ 18.9), which is why 16-bit cases allow a difference of 1.
      EXPECT_LE(maxDifference(magickBytes(file), rgbaBytes(c.bitmap)), tolerance);
    }
  }
}

TEST(TiffWriteOracle, JpegPagesReadInLibtiffAndImageMagick) {
  ScratchDir dir;
  const auto file = dir / "jpeg.tif";
  const TIEBitmap colour = noiseBitmap(48, 32, ie24RGB);
  for (TIOJPEGColorspace space : {ioJPEG_YCbCr, ioJPEG_RGB, ioJPEG_GRAYLEV}) {
    SCOPED_TRACE("colour space " + std::to_string(space));
    // The same JPEG stream as a strip and as an old-style interchange stream decodes alike.
    std::vector<uint8_t> decoded[2];
    // `i` counts only successful save-and-load rounds. If the first round fails, the second lands
    // in `decoded[0]` and the final comparison fails.
    int i = 0;
    for (TIOTIFFCompression compression : {ioTIFF_JPEG, ioTIFF_OLDJPEG}) {
      TIEBitmap back;
      if (!saveTIFF(colour, file, [&](TIOParams& p) {
            p.TIFF_Compression = compression;
            p.TIFF_JPEGColorSpace = space;
          }).ok ||
          !loadTIFF(file, back))
        continue;
      decoded[i++] = rgbaBytes(back);
      // This skips the libtiff and ImageMagick checks for the old-style stream, but its decoded
      // pixels are still kept for the comparison at the end.
      if (compression == ioTIFF_OLDJPEG) continue;  // libtiff reads old-style JPEG with warnings only
      expectLibtiffReads(file, dir);
      // Compared with our own decoding of the same file rather than the source noise, because JPEG
      // is lossy; one level of difference is allowed between the two decoders.
      EXPECT_LE(maxDifference(magickBytes(file), decoded[0]), 1);
    }
    // Both compressions must decode to the same bytes, not merely within a tolerance.
    EXPECT_EQ(decoded[0], decoded[1]);
  }
}

// A dark picture with thin light strokes, saved with one bit per pixel, keeps its strokes:
// the darker of the two colours becomes black. (The grey of the average colour, as a
// threshold, is the background's own grey here and would make the page blank.)
TEST(TiffWriteOracle, LightStrokesOnADarkColourStayVisibleInOneBit) {
  ScratchDir dir;
  const auto file = dir / "strokes.tif";
  const int width = 300, height = 100;
  TIEBitmap picture;
  picture.Allocate(width, height, ie24RGB);
  std::vector<uint8_t> expected;  // grey levels
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The stroke is a diagonal `x == 3y` (x up to 297, still inside the 300 columns) plus a
      // 30-pixel horizontal line on row 50. Everything else is the dark background.
      const bool stroke = x == 3 * y || (y == 50 && x < 30);
      picture.SetPixels(x, y, stroke ? TRGB{200, 235, 240} : TRGB{90, 40, 30});
      expected.push_back(stroke ? 255 : 0);
    }
  for (TIOTIFFCompression compression : {ioTIFF_G4FAX, ioTIFF_UNCOMPRESSED}) {
    SCOPED_TRACE(compression);
    ASSERT_TRUE(saveTIFF(picture, file, [&](TIOParams& p) {
                  p.TIFF_Compression = compression;
                  p.BitsPerSample = 1;
                  p.SamplesPerPixel = 1;
                }).ok);
    expectLibtiffReads(file, dir);
    // ImageMagick's 8-bit grey output is 0 for black and 255 for white, the same scale as
    // `expected`.
    EXPECT_EQ(magickBytes(file, "gray"), expected);
    TIEBitmap back;
    // Loads libtiff's uncompressed copy, so our reader is checked on a file that libtiff itself
    // wrote.
    ASSERT_TRUE(loadTIFF(dir / "libtiff-copy.tif", back));
    std::vector<uint8_t> grey;
    const std::vector<uint8_t> rgba = rgbaBytes(back);
    // The red byte of each RGBA pixel stands for its grey, since a one-bit page decodes to r = g =
    // b.
    for (size_t i = 0; i < rgba.size(); i += 4) grey.push_back(rgba[i]);
    EXPECT_EQ(grey, expected);
  }
}

TEST(TiffWriteOracle, PagesInsertedIntoAFile) {
  ScratchDir dir;
  const auto file = dir / "pages.tif";
  // The width is also the noise seed, so any page can be rebuilt from its width alone to check the
  // file's order.
  const auto page = [](int width) { return noiseBitmap(width, 9, ie24RGB, uint32_t(width)); };
  ASSERT_TRUE(saveTIFF(page(10), file, {}).ok);
  const auto insert = [&](int width, int index, TIOTIFFCompression compression) {
    TIOParams params;
    params.TIFF_ImageIndex = index;
    params.TIFF_Compression = compression;
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    // Returns the file's page count after the insertion.
    return InsertToFileTIFF(file, page(width), params, progress);
  };
  // Trace: [10] → 11 at index 1 gives [10, 11] → 12 at index 0 gives [12, 10, 11] → 13 at index 1
  // gives [12, 13, 10, 11], which is `order`.
  EXPECT_EQ(insert(11, 1, ioTIFF_LZW), 2);
  EXPECT_EQ(insert(12, 0, ioTIFF_ZIP), 3);
  EXPECT_EQ(insert(13, 1, ioTIFF_PACKBITS), 4);
  expectLibtiffReads(file, dir);
  const int order[] = {12, 13, 10, 11};
  for (int i = 0; i < 4; ++i) {
    const std::string output =
        tool({"convert", file.string() + "[" + std::to_string(i) + "]", "-depth", "8", "rgba:-"});
    EXPECT_EQ(maxDifference(std::vector<uint8_t>(output.begin(), output.end()), rgbaBytes(page(order[i]))), 0) << i;
  }
}

TEST(TiffWriteOracle, ExifAndGpsWeWriteReadInExiftool) {
  ScratchDir dir;
  const auto file = dir / "exif.tif";
  ASSERT_TRUE(saveTIFF(noiseBitmap(8, 8, ie24RGB), file, [](TIOParams& p) {
                p.EXIF_HasEXIFData = true;
                p.EXIF_Make = "Maker";
                p.EXIF_Model = "Model Z";
                p.EXIF_Orientation = 1;
                p.EXIF_XResolution = p.EXIF_YResolution = 240;
                p.EXIF_ExposureTime = 1.0 / 125;
                p.EXIF_FNumber = 5.6;
                p.EXIF_ISOSpeedRatings = {200, 0};
                p.EXIF_DateTimeOriginal = "2021:07:04 10:11:12";
                p.EXIF_ExifVersion = "0230";
                p.EXIF_UserComment = "hello";
                p.EXIF_XPTitle = "Titel mit Ümlaut";
                p.EXIF_InteropIndex = "R98";
                // With `-n`, exiftool prints the four version bytes as "2 2 0 0".
                p.EXIF_GPSVersionID = "2.2.0.0";
                p.EXIF_GPSLatitudeRef = "N";
                // 51° 30′ 0″ is printed by `-n` as the decimal 51.5 expected below.
                p.EXIF_GPSLatitudeDegrees = 51;
                p.EXIF_GPSLatitudeMinutes = 30;
                p.EXIF_GPSLatitudeSeconds = 0;
                p.EXIF_GPSAltitude = 120;
                p.EXIF_GPSAltitudeRef = 0;
              }).ok);
  // `-a` keeps duplicate tags, `-G1` prefixes each line with its directory (IFD0, ExifIFD,
  // InteropIFD, GPS), `-s` gives short tag names and `-n` gives raw numbers, such as 0.008 for
  // 1/125. The expected lines below depend on all four options.
  const std::string out = tool({"exiftool", "-a", "-G1", "-s", "-n", file.string()});
  for (const char* expected : {"[IFD0]          Make                            : Maker",
                               "[IFD0]          Model                           : Model Z",
                               "[IFD0]          XResolution                     : 240",
                               "[IFD0]          XPTitle                         : Titel mit Ümlaut",
                               "[ExifIFD]       ExposureTime                    : 0.008",
                               "[ExifIFD]       FNumber                         : 5.6",
                               "[ExifIFD]       ISO                             : 200",
                               "[ExifIFD]       DateTimeOriginal                : 2021:07:04 10:11:12",
                               "[ExifIFD]       UserComment                     : hello",
                               "[InteropIFD]    InteropIndex                    : R98",
                               "[GPS]           GPSVersionID                    : 2 2 0 0",
                               "[GPS]           GPSLatitudeRef                  : N",
                               "[GPS]           GPSLatitude                     : 51.5",
                               "[GPS]           GPSAltitude                     : 120"})
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
  // exiftool reports structural problems in a line containing "Warning", so none may appear.
  EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
}

TEST(TiffWriteOracle, ExifWrittenByExiftoolReadsBack) {
  ScratchDir dir;
  const auto file = dir / "tagged.tif";
  tool({"convert", "-size", "8x8", "xc:gray", file.string()});
  // exiftool writes these tags into its own EXIF and GPS directories, so our reader is checked
  // against another writer's layout.
  tool({"exiftool", "-q", "-overwrite_original", "-Make=Camera Maker", "-ExposureTime=1/60", "-FNumber=2.8",
        "-ISO=800", "-LensModel=Lens 50", "-GPSLatitude=12.5", "-GPSLatitudeRef=S", "-GPSAltitude=300.5",
        "-UserComment=commented", "-XPComment=Ünïcödé", file.string()});
  TIEBitmap bitmap;
  TIOParams params;
  ASSERT_TRUE(loadTIFF(file, bitmap, &params));
  EXPECT_TRUE(params.EXIF_HasEXIFData);
  EXPECT_EQ(params.EXIF_Make, "Camera Maker");
  EXPECT_NEAR(params.EXIF_ExposureTime, 1.0 / 60, 1e-9);
  EXPECT_NEAR(params.EXIF_FNumber, 2.8, 1e-9);
  EXPECT_EQ(params.EXIF_ISOSpeedRatings[0], 800);
  EXPECT_EQ(params.EXIF_LensModel, "Lens 50");
  EXPECT_EQ(params.EXIF_GPSLatitudeRef, "S");
  // The reader keeps degrees, minutes and seconds apart; 12.5 may come back as 12° 30′, so only
  // the sum is compared. The sign lives in the "S" reference, not in the value.
  EXPECT_NEAR(params.EXIF_GPSLatitudeDegrees + params.EXIF_GPSLatitudeMinutes / 60 + params.EXIF_GPSLatitudeSeconds / 3600,
              12.5, 1e-6);
  EXPECT_NEAR(params.EXIF_GPSAltitude, 300.5, 1e-9);
  EXPECT_EQ(params.EXIF_UserComment, "commented");
  EXPECT_EQ(params.EXIF_XPComment, "Ünïcödé");
}

TEST(TiffWriteOracle, EveryOrientationLoadsUpright) {
  ScratchDir dir;
  const auto source = dir / "source.tif";
  tool({"convert", "-size", "13x7", "plasma:fractal", "-depth", "8", source.string()});
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const auto file = dir / ("o" + std::to_string(orientation) + ".tif");
    // Resets the orientation to top-left, so the numeric tag written next is the only orientation
    // the file carries.
    tool({"convert", source.string(), "-orient", "top-left", file.string()});
    // The `#` suffix makes exiftool write the number as is, rather than parse a name.
    tool({"exiftool", "-q", "-overwrite_original", "-IFD0:Orientation#=" + std::to_string(orientation), file.string()});
    const auto upright = dir / "upright.tif";
    // ImageMagick's upright version of the file serves as the reference pixels.
    tool({"convert", file.string(), "-auto-orient", upright.string()});
    TIEBitmap bitmap;
    TImageIO io(&bitmap);
    io.Params().TIFF_EnableAdjustOrientation = true;
    ASSERT_TRUE(io.LoadFromFile(file, ioTIFF)) << io.LastError();
    // Once the pixels are turned upright, the parameters must report orientation 1, so saving them
    // again does not rotate twice.
    EXPECT_EQ(io.Params().TIFF_Orientation(), 1);
    EXPECT_EQ(maxDifference(rgbaBytes(bitmap), magickBytes(upright)), 0);
  }
}

}  // namespace
}  // namespace vm::test
