// The BMP, ICO and CUR readers against the outside world: the bmpsuite corpus with its
// reference renderings, and files written by ImageMagick and netpbm, whose own decoding of the
// same file (as PPM) is the expected image.
#include <gtest/gtest.h>

#include "image/exception.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "support/raster_test_support.h"

namespace vm::test {
namespace {

// Path of the ImageMagick command that makes every generated input here and writes each BMP of the
// tool cases; the tests expect it at this fixed place.
const std::string kConvert = "/usr/bin/convert";

// Maximum channel difference allowed against the references: 16-bit files keep their 5- and
// 6-bit channels unscaled (0..248), the references scale them to 0..255; the palette files'
// references are one level off in some entries.
int toleranceFor(const std::string& name) {
  // A full 5-bit channel of 31 reads as 31 << 3 = 248 while a scaled reference gives 255, a
  // difference of 7; 6-bit green gives 63 << 2 = 252, within the same bound.
  if (name.starts_with("rgb16")) return 7;
  if (name.starts_with("pal8")) return 1;
  return 0;
}

// Every good file is compared twice: with ImageMagick's decoding of the same file, and with the
// suite's PNG rendering when one exists.
TEST(BmpSuite, GoodFilesMatchReferencesAndImageMagick) {
  ScratchDir dir;
  const auto good = corpusDir() / "bmpsuite" / "g";
  int checkedReferences = 0;
  for (const auto& entry : std::filesystem::directory_iterator(good)) {
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    const TIEBitmap ours = loadRGB(entry.path());
    ASSERT_FALSE(ours.IsEmpty());
    const TIEBitmap imagemagick = decodedByImageMagick(dir, entry.path().string());
    // Here only rgb16 files get slack; pal8 files must match ImageMagick exactly, unlike their
    // one-level tolerance against the PNG references below.
    EXPECT_LE(maxChannelDifference(ours, imagemagick), name.starts_with("rgb16") ? 7 : 0);
    const auto reference = corpusDir() / "bmpsuite" / "html" / (name + ".png");
    // Files without a PNG rendering are still checked against ImageMagick but do not count toward
    // the reference total.
    if (!std::filesystem::exists(reference)) continue;
    EXPECT_LE(maxChannelDifference(ours, decodedByImageMagick(dir, reference.string())), toleranceFor(name));
    ++checkedReferences;
  }
  // At least ten references must have been compared, so an empty or misplaced corpus directory
  // cannot pass by checking nothing.
  EXPECT_GE(checkedReferences, 10);
}

// Each questionable or bad file is read twice, with transparency handling and native pixel format
// both off, then both on; whether it loads does not matter.
TEST(BmpSuite, QuestionableAndBadFilesLoadOrFailCleanly) {
  for (const char* folder : {"q", "b"}) {
    for (const auto& entry : std::filesystem::directory_iterator(corpusDir() / "bmpsuite" / folder)) {
      SCOPED_TRACE(entry.path().filename().string());
      for (bool transparency : {false, true}) {
        TIEBitmap bitmap;
        TImageIO io(&bitmap);
        io.Params().BMP_HandleTransparency = transparency;
        io.Params().NativePixelFormat = transparency;
        try {
          // A false return must carry a message; a successful load and an EIEException are both
          // accepted, while any other exception fails the test.
          if (!io.LoadFromFile(entry.path(), ioBMP)) {
            EXPECT_FALSE(io.LastError().empty());
          }
        } catch (const EIEException&) {
        }
      }
    }
  }
}

struct ToolCase {
  const char* name;
  std::vector<std::string> command;  // writes "out.bmp" ("{src}": the source PPM, "{pal}": a 200-colour one)
  // True for tools that print the BMP on standard output; the loop then saves that output as
  // out.bmp itself.
  bool toStdout = false;
  int tolerance = 0;
};

// Each argument has the first occurrence of each placeholder replaced by a path in the scratch
// directory, so "BMP2:{out}" becomes "BMP2:" followed by the full path of out.bmp.
std::vector<std::string> expand(std::vector<std::string> args, const ScratchDir& dir) {
  for (auto& a : args) {
    for (auto [key, file] : {std::pair{"{src}", "src.ppm"}, {"{pal}", "pal.ppm"}, {"{out}", "out.bmp"}}) {
      const size_t at = a.find(key);
      if (at != std::string::npos) a.replace(at, std::string(key).size(), (dir / file).string());
    }
  }
  return args;
}

TEST(BmpTools, FilesWrittenByImageMagickAndNetpbmReadAsTheyDecodeThem) {
  ScratchDir dir;
  // A 37-pixel width gives 24-bit rows of 111 bytes padded to 112, and the fixed seed makes the
  // plasma the same on every run.
  ASSERT_EQ(run({kConvert, "-size", "37x23", "-seed", "3", "plasma:fractal", (dir / "src.ppm").string()}).exitCode, 0);
  // The 200-colour copy fits an 8-bit palette and feeds the uncompressed palette and 8-bit
  // ppmtobmp cases.
  ASSERT_EQ(run({kConvert, (dir / "src.ppm").string(), "-colors", "200", (dir / "pal.ppm").string()}).exitCode, 0);
  const ToolCase cases[] = {
      {"BMP2 (OS/2 core header)", {kConvert, "{src}", "BMP2:{out}"}},
      {"BMP3", {kConvert, "{src}", "BMP3:{out}"}},
      {"BMP v5", {kConvert, "{src}", "BMP:{out}"}},
      {"palette with RLE8", {kConvert, "{src}", "-type", "palette", "{out}"}},
      {"palette uncompressed", {kConvert, "{pal}", "-type", "palette", "-compress", "none", "{out}"}},
      {"16 colours", {kConvert, "{src}", "-colors", "12", "-type", "palette", "{out}"}},
      {"monochrome", {kConvert, "{src}", "-monochrome", "{out}"}},
      {"RLE with few colours", {kConvert, "{src}", "-colors", "12", "-compress", "RLE", "{out}"}},
      {"RGB565", {kConvert, "{src}", "-define", "bmp:subtype=RGB565", "{out}"}, false, 7},
      {"RGB555", {kConvert, "{src}", "-define", "bmp:subtype=RGB555", "{out}"}, false, 7},
      {"ppmtobmp", {"/usr/bin/ppmtobmp", "{src}"}, true},
      {"ppmtobmp OS/2", {"/usr/bin/ppmtobmp", "-os2", "{src}"}, true},
      {"ppmtobmp 8 bits", {"/usr/bin/ppmtobmp", "-bpp=8", "{pal}"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = dir / "out.bmp";
    // Removing the previous output first means a tool that writes nothing cannot leave the last
    // case's file to be read.
    std::filesystem::remove(out);
    const CommandResult result = run(expand(c.command, dir));
    ASSERT_EQ(result.exitCode, 0);
    if (c.toStdout) writeFile(out, result.output);
    const TIEBitmap ours = loadRGB(out, ioBMP);
    // The expected image is ImageMagick's decoding of the written file rather than the source,
    // since palette reduction, monochrome and 16-bit subtypes change the colours.
    EXPECT_LE(maxChannelDifference(ours, decodedByImageMagick(dir, out.string())), c.tolerance);
  }
}

TEST(BmpTools, AlphaOfImageMagickThirtyTwoBitFiles) {
  ScratchDir dir;
  const auto bmp = dir / "alpha.bmp";
  // The -fx expression i/w sets each pixel's alpha to its column over the width, a ramp from 0 at
  // the left edge to 18/19 at the right.
  ASSERT_EQ(run({kConvert, "-size", "19x7", "gradient:red-blue", "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel",
                 bmp.string()}).exitCode, 0);
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  io.Params().BMP_HandleTransparency = true;
  ASSERT_TRUE(io.LoadFromFile(bmp, ioBMP)) << io.LastError();
  ASSERT_TRUE(bitmap.HasAlphaChannel());
  EXPECT_EQ(maxChannelDifference(alphaAsRGB(bitmap), decodedByImageMagick(dir, bmp.string(), true)), 0);
}

TEST(IcoTools, EverySizeOfAnImageMagickIcon) {
  ScratchDir dir;
  const auto ico = dir / "multi.ico";
  // ImageMagick stores the 256 x 256 image as PNG, the others as 32-bit bitmaps.
  ASSERT_EQ(run({kConvert, "-size", "256x256", "-seed", "5", "plasma:fractal", "-alpha", "set", "-channel", "A", "-fx", "j/h",
                 "+channel", "-define", "icon:auto-resize=256,48,32,16", ico.string()}).exitCode, 0);
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    TIEBitmap bitmap;
    TImageIO io(&bitmap);
    // The directory data checked below is the same whichever image index is read; entry 0 is 256 x
    // 256 and entry 3 is 16 x 16, in the order given to auto-resize.
    io.Params().SetImageIndex(index);
    ASSERT_TRUE(io.LoadFromFile(ico, ioICO)) << io.LastError();
    EXPECT_EQ(io.Params().ImageCount(), 4);
    EXPECT_EQ(io.Params().ICO_Sizes[0], (TIOICOSize{256, 256}));
    EXPECT_EQ(io.Params().ICO_Sizes[3], (TIOICOSize{16, 16}));
    // ImageMagick picks one image of a multi-image file by a zero-based index in brackets after
    // the name.
    const std::string frame = ico.string() + "[" + std::to_string(index) + "]";
    ASSERT_TRUE(bitmap.HasAlphaChannel());
    // The PNG image has 16-bit samples, which the PNG reader and ImageMagick round to 8 bits
    // each in their own way.
    const int tolerance = index == 0 ? 1 : 0;
    EXPECT_LE(maxChannelDifference(alphaAsRGB(bitmap), decodedByImageMagick(dir, frame, true)), tolerance);
    // After the alpha comparison the alpha channel is dropped and the bitmap converted to 24-bit
    // RGB, so the second comparison is of colour alone.
    bitmap.RemoveAlphaChannel();
    bitmap.SetPixelFormat(ie24RGB);
    EXPECT_LE(maxChannelDifference(bitmap, decodedByImageMagick(dir, frame)), tolerance);
  }
}

// What we write, in every depth, header and compression, reads back as its source in
// ImageMagick and netpbm.
TEST(BmpTools, OurFilesReadInImageMagickAndNetpbm) {
  ScratchDir dir;
  struct Case {
    const char* name;
    int bitsPerSample, samples, colours;  // colours of the source; 0: a full-colour image
    TIOBMPVersion version;
    TIOBMPCompression compression;
  } cases[] = {
      {"24 bits", 8, 3, 0, ioBMP_BM3, ioBMP_UNCOMPRESSED},
      {"24 bits, OS/2 core header", 8, 3, 0, ioBMP_BMOS2V1, ioBMP_UNCOMPRESSED},
      {"8 bits", 8, 1, 200, ioBMP_BM3, ioBMP_UNCOMPRESSED},
      {"8 bits RLE", 8, 1, 200, ioBMP_BM3, ioBMP_RLE},
      {"8 bits, OS/2 core header", 8, 1, 200, ioBMP_BMOS2V1, ioBMP_UNCOMPRESSED},
      {"4 bits", 4, 1, 16, ioBMP_BM3, ioBMP_UNCOMPRESSED},
      {"4 bits RLE", 4, 1, 11, ioBMP_BM3, ioBMP_RLE},
      {"1 bit, two colours", 1, 1, 2, ioBMP_BM3, ioBMP_UNCOMPRESSED},
  };
  const auto file = dir / "ours.bmp";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Palette cases use exactly as many stripe colours as their depth can store (200, 16, 11, 2),
    // so every written file is lossless and must match its source exactly; 41 pixels wide leaves
    // padding at every depth.
    TIEBitmap source = c.colours ? colourStripes(41, 13, c.colours, 3) : noiseBitmap(41, 13, ie24RGB);
    writeFile(file, saveBytes(source, ioBMP, [&](TIOParams& p) {
      p.BitsPerSample = c.bitsPerSample;
      p.SamplesPerPixel = c.samples;
      p.BMP_Version = c.version;
      p.BMP_Compression = c.compression;
    }));
    EXPECT_EQ(maxChannelDifference(decodedByImageMagick(dir, file.string()), source), 0);
    EXPECT_EQ(maxChannelDifference(decodedByNetpbm(dir, "/usr/bin/bmptopnm", file), source), 0);
  }
  // 32 bits keep the alpha channel.
  TIEBitmap source = noiseBitmap(19, 7, ie24RGB);
  // Only row 3 gets varied alpha; x * 13 runs from 0 to 234 at x = 18, so no value wraps.
  for (int x = 0; x < 19; ++x) source.AlphaChannel()->SetPixels_ie8(x, 3, uint8_t(x * 13));
  writeFile(file, saveBytes(source, ioBMP, [](TIOParams& p) { p.BMP_HandleTransparency = true; }));
  EXPECT_EQ(maxChannelDifference(decodedByImageMagick(dir, file.string(), true), alphaAsRGB(source)), 0);
  source.RemoveAlphaChannel();
  // bmptopnm is compared on colour only, so the source loses its alpha channel before that
  // comparison.
  EXPECT_EQ(maxChannelDifference(decodedByNetpbm(dir, "/usr/bin/bmptopnm", file), source), 0);
}

// Each image of an icon we write reads in ImageMagick as in our reader: colours, and the
// transparency of the AND rows and of 32-bit pixels.
TEST(IcoTools, OurIconsReadInImageMagick) {
  ScratchDir dir;
  const auto ico = dir / "ours.ico";
  // Five entries from 48 x 48 at 32 bits down to two 16 x 16 entries that differ only in depth,
  // one of them 1 bit.
  const std::vector<std::pair<TIOICOSize, int>> images = {{{48, 48}, 32}, {{32, 32}, 24}, {{24, 24}, 8}, {{16, 16}, 4},
                                                          {{16, 16}, 1}};
  TIEBitmap source = noiseBitmap(48, 48, ie24RGB);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) source.AlphaChannel()->SetPixels_ie8(x, y, x < 12 ? 0 : x < 20 ? uint8_t(y * 5) : 255);
  writeFile(ico, saveBytes(source, ioICO, [&](TIOParams& p) {
    // Entry i of ICO_Sizes and ICO_BitCount describes image i of the written directory.
    for (size_t i = 0; i < images.size(); ++i) {
      p.ICO_Sizes[i] = images[i].first;
      p.ICO_BitCount[i] = images[i].second;
    }
  }));
  for (int index = 0; index < int(images.size()); ++index) {
    SCOPED_TRACE(images[size_t(index)].second);
    TIEBitmap ours;
    TImageIO io(&ours);
    io.Params().SetImageIndex(index);
    io.Params().ICO_Background = TRGB{0, 0, 0};  // what ImageMagick shows under transparent pixels
    ASSERT_TRUE(io.LoadFromFile(ico, ioICO)) << io.LastError();
    const std::string frame = ico.string() + "[" + std::to_string(index) + "]";
    EXPECT_EQ(maxChannelDifference(alphaAsRGB(ours), decodedByImageMagick(dir, frame, true)), 0);
    ours.RemoveAlphaChannel();
    ours.SetPixelFormat(ie24RGB);
    // With -alpha off ImageMagick yields the stored colours with no transparency applied, matching
    // the reader's colour plane.
    EXPECT_EQ(maxChannelDifference(ours, decodedByImageMagick(dir, frame, false, {"-alpha", "off"})), 0);
  }
}

}  // namespace
}  // namespace vm::test
