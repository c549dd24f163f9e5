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

const std::string kConvert = "/usr/bin/convert";

// Maximum channel difference allowed against the references: 16-bit files keep their 5- and
// 6-bit channels unscaled (0..248), the references scale them to 0..255; the palette files'
// references are one level off in some entries.
int toleranceFor(const std::string& name) {
  if (name.starts_with("rgb16")) return 7;
  if (name.starts_with("pal8")) return 1;
  return 0;
}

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
    EXPECT_LE(maxChannelDifference(ours, imagemagick), name.starts_with("rgb16") ? 7 : 0);
    const auto reference = corpusDir() / "bmpsuite" / "html" / (name + ".png");
    if (!std::filesystem::exists(reference)) continue;
    EXPECT_LE(maxChannelDifference(ours, decodedByImageMagick(dir, reference.string())), toleranceFor(name));
    ++checkedReferences;
  }
  EXPECT_GE(checkedReferences, 10);
}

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
  bool toStdout = false;
  int tolerance = 0;
};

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
  ASSERT_EQ(run({kConvert, "-size", "37x23", "-seed", "3", "plasma:fractal", (dir / "src.ppm").string()}).exitCode, 0);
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
    std::filesystem::remove(out);
    const CommandResult result = run(expand(c.command, dir));
    ASSERT_EQ(result.exitCode, 0);
    if (c.toStdout) writeFile(out, result.output);
    const TIEBitmap ours = loadRGB(out, ioBMP);
    EXPECT_LE(maxChannelDifference(ours, decodedByImageMagick(dir, out.string())), c.tolerance);
  }
}

TEST(BmpTools, AlphaOfImageMagickThirtyTwoBitFiles) {
  ScratchDir dir;
  const auto bmp = dir / "alpha.bmp";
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
    io.Params().SetImageIndex(index);
    ASSERT_TRUE(io.LoadFromFile(ico, ioICO)) << io.LastError();
    EXPECT_EQ(io.Params().ImageCount(), 4);
    EXPECT_EQ(io.Params().ICO_Sizes[0], (TIOICOSize{256, 256}));
    EXPECT_EQ(io.Params().ICO_Sizes[3], (TIOICOSize{16, 16}));
    const std::string frame = ico.string() + "[" + std::to_string(index) + "]";
    ASSERT_TRUE(bitmap.HasAlphaChannel());
    // The PNG image has 16-bit samples, which the PNG reader and ImageMagick round to 8 bits
    // each in their own way.
    const int tolerance = index == 0 ? 1 : 0;
    EXPECT_LE(maxChannelDifference(alphaAsRGB(bitmap), decodedByImageMagick(dir, frame, true)), tolerance);
    bitmap.RemoveAlphaChannel();
    bitmap.SetPixelFormat(ie24RGB);
    EXPECT_LE(maxChannelDifference(bitmap, decodedByImageMagick(dir, frame)), tolerance);
  }
}

}  // namespace
}  // namespace vm::test
