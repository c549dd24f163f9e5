// The JPEG codec against libjpeg's own tools, ImageMagick, exiftool and rdjpgcom: files they
// write decode exactly as djpeg decodes them, and files we write read correctly in theirs.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "io/file_types.h"
#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

using Configure = std::function<void(TIOParams&)>;

// Gives each test a scratch directory and a 97x61 source PPM. ImageMagick draws the plasma with a
// fixed seed, so every run works on the same pixels.
class JpegOracle : public ::testing::Test {
 protected:
  // SetUp asserts on the source, so a missing or failing convert stops the test before any codec
  // is tried.
  void SetUp() override {
    source_ = dir_ / "source.ppm";
    // Odd sizes exercise partial blocks at the right and bottom edges.
    ASSERT_EQ(run({"/usr/bin/convert", "-seed", "3", "-size", "97x61", "plasma:fractal", "-depth", "8", source_.string()}).exitCode, 0);
  }

  // Runs a tool that writes its result to standard output into `path`.
  void runTo(const std::vector<std::string>& argv, const std::filesystem::path& path) {
    // A non-zero exit asserts before the output is written, so the target file is never filled
    // from a failed tool.
    CommandResult r = run(argv);
    ASSERT_EQ(r.exitCode, 0) << argv[0];
    writeFile(path, r.output);
  }

  // configure runs before LoadFromFile, so options such as JPEG_Scale take effect on this load.
  // The params are copied out afterwards so the caller sees what the decoder reported. A failed
  // load is only an EXPECT, so the caller still gets a (possibly empty) bitmap.
  TIEBitmap load(const std::filesystem::path& path, const Configure& configure = {}, TIOParams* paramsOut = nullptr) {
    TIEBitmap bitmap;
    TImageIO io(&bitmap);
    if (configure) configure(io.Params());
    EXPECT_TRUE(io.LoadFromFile(path, 0)) << path << ": " << io.LastError();
    if (paramsOut) *paramsOut = io.Params();
    return bitmap;
  }

  // The writer works on a copy, so the caller's bitmap is left as it was. The returned path lives
  // in the scratch directory.
  std::filesystem::path save(const TIEBitmap& bitmap, const std::string& name, const Configure& configure = {}) {
    TIEBitmap copy(bitmap);
    TImageIO io(&copy);
    if (configure) configure(io.Params());
    const auto path = dir_ / name;
    EXPECT_TRUE(io.SaveToFile(path)) << io.LastError();
    return path;
  }

  // Returns the tool's standard output; a failing tool is recorded but the test carries on.
  std::string tool(const std::vector<std::string>& argv) {
    CommandResult r = run(argv);
    EXPECT_EQ(r.exitCode, 0) << argv[0];
    return r.output;
  }

  ScratchDir dir_;
  std::filesystem::path source_;
};

// Each variant is written by cjpeg and then decoded both by us and by djpeg with the integer DCT.
// The two results must match pixel for pixel, and the empty variant is cjpeg's defaults.
TEST_F(JpegOracle, CjpegFilesDecodeExactlyAsDjpegDecodesThem) {
  const std::vector<std::vector<std::string>> variants = {
      {},
      {"-sample", "1x1"},
      {"-sample", "2x1"},
      {"-sample", "2x2"},
      {"-progressive"},
      {"-grayscale"},
      {"-rgb"},
      {"-optimize", "-restart", "1"},
      {"-quality", "30", "-dct", "float"},
  };
  for (const auto& options : variants) {
    std::string label;
    // The options joined with spaces name the variant in failure traces and are searched below for
    // "progressive".
    for (const auto& o : options) label += o + " ";
    SCOPED_TRACE(label);
    std::vector<std::string> cjpeg = {"/usr/bin/cjpeg"};
    cjpeg.insert(cjpeg.end(), options.begin(), options.end());
    cjpeg.push_back(source_.string());
    runTo(cjpeg, dir_ / "t.jpg");
    // "-dct int" fixes the inverse transform, so exact equality with our decode is a meaningful
    // expectation.
    runTo({"/usr/bin/djpeg", "-dct", "int", "-pnm", (dir_ / "t.jpg").string()}, dir_ / "expected.pnm");
    TIOParams params;
    const TIEBitmap ours = load(dir_ / "t.jpg", {}, &params);
    EXPECT_TRUE(samePixels(ours, load(dir_ / "expected.pnm")));
    // The progressive flag must be reported exactly for the one variant built with -progressive
    // and for no other.
    EXPECT_EQ(params.JPEG_Progressive, label.find("progressive") != std::string::npos);
  }
}

// Each reduced decode must match djpeg at the same scale, and JPEG_Scale_Used must report the
// denominator actually applied.
TEST_F(JpegOracle, ScaledDecodeAgreesWithDjpegScale) {
  runTo({"/usr/bin/cjpeg", source_.string()}, dir_ / "t.jpg");
  const struct {
    TIOJPEGScale scale;
    const char* djpegScale;
    int used;
  } cases[] = {{ioJPEG_HALF, "1/2", 2}, {ioJPEG_QUARTER, "1/4", 4}, {ioJPEG_EIGHTH, "1/8", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.djpegScale);
    runTo({"/usr/bin/djpeg", "-scale", c.djpegScale, "-pnm", (dir_ / "t.jpg").string()}, dir_ / "expected.pnm");
    TIOParams params;
    const TIEBitmap ours = load(dir_ / "t.jpg", [&](TIOParams& p) { p.JPEG_Scale = c.scale; }, &params);
    EXPECT_TRUE(samePixels(ours, load(dir_ / "expected.pnm")));
    EXPECT_EQ(params.JPEG_Scale_Used, c.used);
    // OriginalWidth stays the stored 97, while Width follows the reduced bitmap that was actually
    // delivered.
    EXPECT_EQ(params.OriginalWidth, 97);
    EXPECT_EQ(params.Width, ours.Width());
  }
}

// The left 32 columns are white, so whatever CMYK transform is used must map that area back to
// pure white.
TEST_F(JpegOracle, CmykFromImageMagickKeepsWhiteWhite) {
  // Left half white, right half a colour ramp.
  const auto cmyk = dir_ / "cmyk.jpg";
  ASSERT_EQ(run({"/usr/bin/convert", "-size", "32x16", "xc:white", "(", "-size", "32x16", "gradient:red-blue", ")", "+append",
                 "-colorspace", "CMYK", "-quality", "100", cmyk.string()})
                .exitCode,
            0);
  TIOParams params;
  const TIEBitmap ours = load(cmyk, {}, &params);
  EXPECT_EQ(params.JPEG_ColorSpace, ioJPEG_YCbCrK);  // ImageMagick stores CMYK as YCCK
  EXPECT_EQ(params.SamplesPerPixel, 4);
  ASSERT_EQ(ours.PixelFormat(), ie24RGB);
  // Columns 0, 15 and 31 span the white half on the middle row.
  for (int x : {0, 15, 31}) EXPECT_EQ(ours.GetPixels_ie24RGB(x, 8), (TRGB{255, 255, 255})) << x;
  // Inks land as ImageMagick's own conversion puts them (no profile: the complement product).
  runTo({"/usr/bin/convert", cmyk.string(), "-colorspace", "sRGB", "ppm:-"}, dir_ / "expected.ppm");
  const TIEBitmap expected = load(dir_ / "expected.ppm");
  // Samples the ramp half at x = 32, 37, ..., 62 against ImageMagick's own conversion, allowing 2
  // levels per channel.
  for (int x = 32; x < 64; x += 5) {
    const TRGB a = ours.GetPixels_ie24RGB(x, 8), b = expected.GetPixels_ie24RGB(x, 8);
    EXPECT_NEAR(a.r, b.r, 2) << x;
    EXPECT_NEAR(a.g, b.g, 2) << x;
    EXPECT_NEAR(a.b, b.b, 2) << x;
  }
  // With NativePixelFormat the decoder skips the RGB conversion and hands back four-channel CMYK.
  // At the white pixel (0,0), each of the four channels reads 255.
  const TIEBitmap native = load(cmyk, [](TIOParams& p) { p.NativePixelFormat = true; });
  ASSERT_EQ(native.PixelFormat(), ieCMYK);
  EXPECT_EQ(native.GetPixels_ieCMYK(0, 0), (TCMYK{255, 255, 255, 255}));
}

// Junk before the start-of-image marker is tolerated up to 149 bytes and refused from 150 on. Both
// auto-detection and an explicit ioJPEG load must agree, and 149 and 150 sit on either side of
// that limit.
TEST_F(JpegOracle, JunkBeforeTheStartOfImage) {
  runTo({"/usr/bin/cjpeg", source_.string()}, dir_ / "t.jpg");
  const auto jpeg = readFile(dir_ / "t.jpg");
  for (const size_t junk : {size_t(100), size_t(149), size_t(150), size_t(200)}) {
    SCOPED_TRACE(junk);
    std::vector<uint8_t> bytes(junk, 'x');
    bytes.insert(bytes.end(), jpeg.begin(), jpeg.end());
    const auto path = dir_ / "junk.jpg";
    writeFile(path, bytes);
    TIEBitmap bitmap;
    TImageIO io(&bitmap);
    EXPECT_EQ(io.LoadFromFileAuto(path), junk < 150);
    EXPECT_EQ(io.LoadFromFile(path, ioJPEG), junk < 150);
  }
}

// Cutting the file in half still loads at full height 61. Every eighth pixel of the last row (y =
// 60) must be flat grey 128, and at least one warning must be counted.
TEST_F(JpegOracle, TruncatedFileLoadsWithAFlatGreyBottomAndWarnings) {
  runTo({"/usr/bin/cjpeg", source_.string()}, dir_ / "t.jpg");
  auto bytes = readFile(dir_ / "t.jpg");
  bytes.resize(bytes.size() / 2);
  writeFile(dir_ / "cut.jpg", bytes);
  TIOParams params;
  const TIEBitmap ours = load(dir_ / "cut.jpg", {}, &params);
  EXPECT_GT(params.JPEG_WarningTot, 0);
  ASSERT_EQ(ours.Height(), 61);
  for (int x = 0; x < 97; x += 8) EXPECT_EQ(ours.GetPixels_ie24RGB(x, 60), (TRGB{128, 128, 128})) << x;
}

// Each subsampling setting must show up in identify's "sampling-factor" line together with the
// quality, the 150 DPI and the 97x61 size.
TEST_F(JpegOracle, WrittenFilesReadInTheOtherTools) {
  const TIEBitmap image = load(source_);
  const struct {
    TIOJPEGCromaSubsampling sampling;
    const char* factors;
  } cases[] = {{ioJPEG_HIGH, "2x2,1x1,1x1"}, {ioJPEG_MEDIUM, "2x1,1x1,1x1"}, {ioJPEG_NONE, "1x1,1x1,1x1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factors);
    const auto path = save(image, "out.jpg", [&](TIOParams& p) {
      p.JPEG_CromaSubsampling = c.sampling;
      p.JPEG_Quality = 93;
      p.SetDpi(150);
    });
    const std::string verbose = tool({"/usr/bin/identify", "-verbose", path.string()});
    EXPECT_NE(verbose.find(std::string("sampling-factor: ") + c.factors), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("Quality: 93"), std::string::npos);
    EXPECT_NE(verbose.find("Resolution: 150x150"), std::string::npos);
    EXPECT_NE(verbose.find("Geometry: 97x61"), std::string::npos);
  }
  // Progressive, optimised and grey files.
  const auto progressive = save(image, "p.jpg", [](TIOParams& p) {
    p.JPEG_Progressive = true;
    p.JPEG_OptimalHuffman = true;
  });
  // identify reports a progressive JPEG as "Interlace: JPEG".
  EXPECT_NE(tool({"/usr/bin/identify", "-verbose", progressive.string()}).find("Interlace: JPEG"), std::string::npos);
  const auto grey = save(image, "g.jpg", [](TIOParams& p) { p.JPEG_ColorSpace = ioJPEG_GRAYLEV; });
  EXPECT_NE(tool({"/usr/bin/identify", "-format", "%[colorspace] %[channels]", grey.string()}).find("Gray"), std::string::npos);
  // djpeg decodes what we wrote exactly as we do.
  for (const auto& path : {progressive, grey}) {
    runTo({"/usr/bin/djpeg", "-dct", "int", "-pnm", path.string()}, dir_ / "expected.pnm");
    EXPECT_TRUE(samePixels(load(path), load(dir_ / "expected.pnm"))) << path;
  }
}

// A comment added by wrjpgcom must survive a load-and-save. The saved file must show JFIF, XMP,
// ICC and COM segments in that order, and the ICC profile and XMP packet must come back byte for
// byte.
TEST_F(JpegOracle, MarkersWrittenBackReadInRdjpgcomAndExiftool) {
  runTo({"/usr/bin/cjpeg", source_.string()}, dir_ / "t.jpg");
  runTo({"/usr/bin/wrjpgcom", "-comment", "a comment kept", (dir_ / "t.jpg").string()}, dir_ / "c.jpg");
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  // Loading keeps the COM marker in the params, which is how the save below writes it back out.
  ASSERT_TRUE(io.LoadFromFile(dir_ / "c.jpg", 0));
  // A profile of 70000 bytes goes out in three chunks, after the comment in type order.
  std::vector<uint8_t> profile(70000, 0);
  profile[0] = 0x00, profile[1] = 0x01, profile[2] = 0x11, profile[3] = 0x70;  // declared size 70000
  // Bytes 36 to 39 carry the ICC file signature "acsp"; the rest of the profile stays zero.
  profile[36] = 'a', profile[37] = 'c', profile[38] = 's', profile[39] = 'p';
  io.Params().InputICCProfile.LoadFromBuffer(profile);
  io.Params().XMP_Info = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
  const auto path = dir_ / "out.jpg";
  ASSERT_TRUE(io.SaveToFile(path));
  EXPECT_NE(tool({"/usr/bin/rdjpgcom", path.string()}).find("a comment kept"), std::string::npos);
  const std::string dump = tool({"/usr/bin/exiftool", "-v2", path.string()});
  // Each search finds the first occurrence, and the checks below compare these positions to prove
  // the segment order.
  const size_t jfif = dump.find("JPEG APP0 (14 bytes)"), xmp = dump.find("JPEG APP1"), icc = dump.find("JPEG APP2"),
               com = dump.find("JPEG COM");
  ASSERT_NE(jfif, std::string::npos) << dump;
  ASSERT_NE(xmp, std::string::npos) << dump;
  ASSERT_NE(icc, std::string::npos) << dump;
  ASSERT_NE(com, std::string::npos) << dump;
  EXPECT_LT(jfif, xmp);
  EXPECT_LT(xmp, icc);
  EXPECT_LT(icc, com);
  size_t chunks = 0;
  // Starting each search at at + 1 moves past the previous hit, so every APP2 line in the dump is
  // counted once.
  for (size_t at = dump.find("JPEG APP2"); at != std::string::npos; at = dump.find("JPEG APP2", at + 1)) ++chunks;
  EXPECT_EQ(chunks, 3u);
  // And the profile comes back whole.
  TIOParams params;
  load(path, {}, &params);
  EXPECT_EQ(params.InputICCProfile.Raw(), profile);
  EXPECT_EQ(params.XMP_Info, "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
}

// "-JFIF:all=" strips the JFIF segment, so the resolution must come from EXIF. The "!" makes
// convert produce exactly 25x16 for the embedded thumbnail.
TEST_F(JpegOracle, ExifFromExiftoolGivesFieldsResolutionAndThumbnail) {
  runTo({"/usr/bin/cjpeg", source_.string()}, dir_ / "t.jpg");
  ASSERT_EQ(run({"/usr/bin/convert", source_.string(), "-resize", "25x16!", (dir_ / "thumb.jpg").string()}).exitCode, 0);
  const auto path = (dir_ / "t.jpg").string();
  ASSERT_EQ(run({"/usr/bin/exiftool", "-q", "-overwrite_original", "-JFIF:all=", "-Make=Seed Camera", "-XResolution=72",
                 "-YResolution=72", "-ResolutionUnit=inches", "-ThumbnailImage<=" + (dir_ / "thumb.jpg").string(), path})
                .exitCode,
            0);
  TIOParams params;
  load(path, {}, &params);
  EXPECT_TRUE(params.EXIF_HasEXIFData);
  EXPECT_EQ(params.EXIF_Make, "Seed Camera");
  EXPECT_EQ(params.DpiX(), 72);  // no JFIF marker: the EXIF resolution
  ASSERT_TRUE(params.EXIF_Bitmap);
  EXPECT_EQ(params.EXIF_Bitmap->Width(), 25);
  EXPECT_EQ(params.EXIF_Bitmap->Height(), 16);

  // Thumbnail mode loads the thumbnail itself.
  const TIEBitmap thumbnail = load(path, [](TIOParams& p) { p.GetThumbnail = true; });
  EXPECT_EQ(thumbnail.Width(), 25);

  // Centimetres convert to inches.
  ASSERT_EQ(run({"/usr/bin/exiftool", "-q", "-overwrite_original", "-XResolution=40", "-YResolution=40",
                 "-ResolutionUnit=cm", path})
                .exitCode,
            0);
  // params is reused; the load overwrites the earlier values with those from the re-edited file.
  load(path, {}, &params);
  EXPECT_EQ(params.DpiX(), 101);  // 40 x 2.54 = 101.6, truncated
}

// For each EXIF orientation 1 to 8, ImageMagick's -auto-orient gives the expected upright pixels.
TEST_F(JpegOracle, EveryExifOrientationLoadsUpright) {
  runTo({"/usr/bin/cjpeg", source_.string()}, dir_ / "t.jpg");
  const auto plain = readFile(dir_ / "t.jpg");
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const auto path = dir_ / ("o" + std::to_string(orientation) + ".jpg");
    writeFile(path, plain);
    ASSERT_EQ(run({"/usr/bin/exiftool", "-q", "-overwrite_original", "-Orientation#=" + std::to_string(orientation),
                   path.string()})
                  .exitCode,
              0);
    runTo({"/usr/bin/convert", path.string(), "-auto-orient", "ppm:-"}, dir_ / "expected.ppm");
    TIOParams params;
    // With adjustment on, the pixels are turned upright and the orientation is reset to 1.
    const TIEBitmap ours = load(path, [](TIOParams& p) { p.JPEG_EnableAdjustOrientation = true; }, &params);
    EXPECT_TRUE(samePixels(ours, load(dir_ / "expected.ppm")));
    EXPECT_EQ(params.EXIF_Orientation, 1);
    // Orientations 5 to 8 swap the axes, so the 97x61 image comes out 61 wide.
    EXPECT_EQ(params.Width, orientation >= 5 ? 61 : 97);
    // Without the option the pixels stay as stored and the orientation is reported.
    const TIEBitmap stored = load(path, {}, &params);
    EXPECT_EQ(stored.Width(), 97);
    EXPECT_EQ(params.EXIF_Orientation, orientation);
  }
}

// With no EXIF thumbnail to use, thumbnail mode falls back to a reduced decode of the main image.
TEST_F(JpegOracle, ThumbnailModeWithoutExifReducesTheImage) {
  ASSERT_EQ(run({"/usr/bin/convert", "-size", "2400x1600", "gradient:red-blue", (dir_ / "big.ppm").string()}).exitCode, 0);
  runTo({"/usr/bin/cjpeg", (dir_ / "big.ppm").string()}, dir_ / "big.jpg");
  TIOParams params;
  const TIEBitmap reduced = load(dir_ / "big.jpg", [](TIOParams& p) { p.GetThumbnail = true; }, &params);
  EXPECT_EQ(reduced.Width(), 600);  // 1/8 would be narrower than 300 rows tall
  // The decoder picks the reduction itself: it reports 1/4 in JPEG_Scale_Used and leaves the
  // requested JPEG_Scale at full size.
  EXPECT_EQ(params.JPEG_Scale_Used, 4);
  EXPECT_EQ(params.JPEG_Scale, ioJPEG_FULLSIZE);
}

// An EXIF block written by exiftool must survive a load-and-save and stay valid after an edit,
// including a tag the engine has no field for.
TEST_F(JpegOracle, ExifWrittenBackReadsInExiftool) {
  runTo({"/usr/bin/cjpeg", source_.string()}, dir_ / "t.jpg");
  const auto path = (dir_ / "t.jpg").string();
  // LensInfo is a tag the engine's fields do not cover.
  ASSERT_EQ(run({"/usr/bin/exiftool", "-q", "-overwrite_original", "-Make=Seed Camera", "-Artist=Someone",
                 "-LensInfo=24 70 2.8 2.8", "-ExifImageWidth=97", "-ExifImageHeight=61", path})
                .exitCode,
            0);
  // Loads the file, applies the optional edit, saves to out.jpg and returns exiftool's listing of
  // every tag with its group (-G1) and short name (-s).
  auto saveAfter = [&](const Configure& edit) {
    TIEBitmap bitmap;
    TImageIO io(&bitmap);
    EXPECT_TRUE(io.LoadFromFile(path, 0));
    if (edit) edit(io.Params());
    const auto out = dir_ / "out.jpg";
    EXPECT_TRUE(io.SaveToFile(out));
    return tool({"/usr/bin/exiftool", "-a", "-G1", "-s", out.string()});
  };
  // With no edit, the original block is written back unchanged, so even LensInfo survives.
  const std::string unchanged = saveAfter({});
  EXPECT_NE(unchanged.find("Seed Camera"), std::string::npos) << unchanged;
  EXPECT_NE(unchanged.find("LensInfo"), std::string::npos) << unchanged;  // the block kept as it was
  // After an edit the block is rebuilt from the fields. The untouched Make, Artist and
  // ExifImageWidth must still be present alongside the new model.
  const std::string edited = saveAfter([](TIOParams& p) { p.EXIF_Model = "Model Seven"; });
  EXPECT_NE(edited.find("ExifImageWidth                  : 97"), std::string::npos) << edited;
  EXPECT_NE(edited.find("[IFD0]          Make                            : Seed Camera"), std::string::npos) << edited;
  EXPECT_NE(edited.find("Model Seven"), std::string::npos) << edited;
  EXPECT_NE(edited.find("Someone"), std::string::npos) << edited;
  // A valid structure; only the tag the engine does not model (ComponentsConfiguration) is missing.
  const std::string validation = tool({"/usr/bin/exiftool", "-validate", "-warning", "-a", (dir_ / "out.jpg").string()});
  // Exactly one validation warning is allowed: the one for ComponentsConfiguration checked next.
  EXPECT_NE(validation.find("Validate                        : 1 Warning\n"), std::string::npos) << validation;
  EXPECT_NE(validation.find("ComponentsConfiguration"), std::string::npos) << validation;
}

}  // namespace
}  // namespace vm::test
