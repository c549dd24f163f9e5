// PNG against outside tools: files written by ImageMagick and netpbm read as those tools read
// them, and what we write passes pngcheck and reads back the same in ImageMagick and netpbm.
#include <gtest/gtest.h>

#include <functional>

#include "io/file_types.h"
#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

const std::string kConvert = "/usr/bin/convert";

// The image as ImageMagick decodes it: r, g, b, a bytes per pixel.
std::string decodedByImageMagick(const std::filesystem::path& png) {
  // This writes raw 8-bit RGBA to standard output. A failed run still returns its output, and
  // compareRGBA then reports it by size.
  const auto result = run({kConvert, png.string(), "-depth", "8", "rgba:-"});
  EXPECT_EQ(result.exitCode, 0) << png;
  return result.output;
}

// Compares our colours and alpha with r, g, b, a bytes; the first difference beyond the
// tolerance, or "".
std::string compareRGBA(const TIEBitmap& bitmap, const std::string& rgba, int tolerance) {
  // Size is checked first, so a tool that wrote nothing reports size 0 instead of being indexed
  // out of range.
  if (rgba.size() != size_t(bitmap.Width()) * bitmap.Height() * 4) return "size " + std::to_string(rgba.size());
  // Without an alpha channel, every pixel counts as opaque, 255.
  const TIEBitmap* alpha = bitmap.AlphaChannelOpt();
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TRGB c = bitmap.GetPixels(x, y);
      const int ours[4] = {c.r, c.g, c.b, alpha ? alpha->GetPixels_ie8(x, y) : 255};
      // The string's chars are read as unsigned, so values above 127 compare correctly.
      const auto* theirs = reinterpret_cast<const uint8_t*>(&rgba[(size_t(y) * bitmap.Width() + x) * 4]);
      for (int k = 0; k < 4; ++k)
        if (std::abs(ours[k] - theirs[k]) > tolerance)
          return "pixel " + std::to_string(x) + "," + std::to_string(y) + " channel " + std::to_string(k) + ": " +
                 std::to_string(ours[k]) + " against " + std::to_string(theirs[k]);
    }
  // Empty means every channel was within tolerance; callers compare with the empty string so a
  // failure prints the first mismatch.
  return {};
}

// The format is detected from the file. Returns null on failure and copies the error out either
// way when asked.
std::unique_ptr<TIEBitmap> loadOurs(const std::filesystem::path& path, std::string* error = nullptr) {
  auto bitmap = std::make_unique<TIEBitmap>();
  TImageIO io(bitmap.get());
  const bool ok = io.LoadFromFileAuto(path);
  if (error) *error = io.LastError();
  return ok ? std::move(bitmap) : nullptr;
}

void save(const TIEBitmap& bitmap, const std::filesystem::path& path, const std::function<void(TIOParams&)>& prepare, int format = ioPNG) {
  // Works on a copy, so the caller's const bitmap stays untouched; the ASSERT returns from this
  // helper only, not from the calling test.
  TIEBitmap copy(bitmap);
  TImageIO io(&copy);
  prepare(io.Params());
  ASSERT_TRUE(io.SaveToFile(path, format)) << io.LastError();
}

// SetUp writes the shared PNM inputs into a fresh scratch folder for each test, and the cases
// refer to them by file name.
class PngOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    // Inputs for the tools: colour and grey noise, a mask with every alpha level, few colours.
    TIEBitmap colour = noiseBitmap(37, 23, ie24RGB, 11);
    saveAs(colour, "colour.ppm", 3);
    saveAs(noiseBitmap(37, 23, ie8g, 12), "grey.pgm", 1);
    saveAs(noiseBitmap(37, 23, ie8g, 13), "mask.pgm", 1);
    // few has at most 16 colours, one value from each 5-column band times one from row parity, so
    // the tools can write it as a palette.
    TIEBitmap few(37, 23, ie24RGB);
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x) few.SetPixels_ie24RGB(x, y, TRGB{uint8_t((x / 5) * 40), uint8_t(y % 2 ? 200 : 10), 77});
    saveAs(few, "few.ppm", 3);
  }

  void saveAs(const TIEBitmap& bitmap, const std::string& name, int samples) {
    // Written with our own PNM writer: 1 sample gives a grey file, 3 a colour one.
    save(bitmap, dir_ / name, [&](TIOParams& p) { p.SamplesPerPixel = samples; }, ioPXM);
    ASSERT_TRUE(std::filesystem::exists(dir_ / name));
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  ScratchDir dir_;
};

TEST_F(PngOracle, FilesFromImageMagickAndNetpbmReadAsTheyDecodeThem) {
  struct Case {
    const char* what;
    std::vector<std::string> command;  // "@name" is a file in the scratch folder
    bool toStdout;                     // netpbm writes to standard output
    int tolerance;                     // 16-bit files: our 8 bits are the high byte
  };
  const Case cases[] = {
      {"RGB", {kConvert, "@colour.ppm", "@out.png"}, false, 0},
      {"RGB interlaced", {kConvert, "@colour.ppm", "-interlace", "PNG", "@out.png"}, false, 0},
      {"RGB 16-bit", {kConvert, "@colour.ppm", "-depth", "16", "PNG48:@out.png"}, false, 1},
      {"RGBA", {kConvert, "@colour.ppm", "@mask.pgm", "-alpha", "off", "-compose", "CopyOpacity", "-composite", "PNG32:@out.png"}, false, 0},
      {"RGBA 16-bit interlaced",
       {kConvert, "@colour.ppm", "@mask.pgm", "-alpha", "off", "-compose", "CopyOpacity", "-composite", "-interlace", "PNG", "PNG64:@out.png"},
       false, 1},
      {"palette", {kConvert, "@few.ppm", "PNG8:@out.png"}, false, 0},
      {"palette with transparency",
       {kConvert, "@few.ppm", "-transparent", "rgb(0,10,77)", "PNG8:@out.png"}, false, 0},
      {"grey", {kConvert, "@grey.pgm", "@out.png"}, false, 0},
      {"grey 16-bit", {kConvert, "@grey.pgm", "-depth", "16", "@out.png"}, false, 1},
      {"grey 4-bit", {kConvert, "@grey.pgm", "-depth", "4", "@out.png"}, false, 0},
      {"grey 2-bit", {kConvert, "@grey.pgm", "-depth", "2", "@out.png"}, false, 0},
      {"bilevel", {kConvert, "@grey.pgm", "-monochrome", "@out.png"}, false, 0},
      {"grey with alpha",
       {kConvert, "@grey.pgm", "@mask.pgm", "-alpha", "off", "-compose", "CopyOpacity", "-composite", "-define", "png:color-type=4", "@out.png"},
       false, 0},
      {"pnmtopng RGB", {"/usr/bin/pnmtopng", "@colour.ppm"}, true, 0},
      {"pnmtopng interlaced", {"/usr/bin/pnmtopng", "-interlace", "@colour.ppm"}, true, 0},
      {"pnmtopng grey", {"/usr/bin/pnmtopng", "@grey.pgm"}, true, 0},
      {"pnmtopng palette", {"/usr/bin/pnmtopng", "@few.ppm"}, true, 0},
      {"pnmtopng alpha", {"/usr/bin/pnmtopng", "-alpha=@mask.pgm", "@colour.ppm"}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> argv;
    for (const auto& arg : c.command) {
      const auto at = arg.find('@');
      // Only the text after the @ becomes a path and any prefix is kept, so PNG8:@out.png becomes
      // PNG8: followed by the scratch path, and -alpha=@mask.pgm keeps its option name.
      argv.push_back(at == std::string::npos ? arg : arg.substr(0, at) + path(arg.substr(at + 1)));
    }
    const auto result = run(argv);
    ASSERT_EQ(result.exitCode, 0);
    // netpbm's PNG is saved to out.png here, and every case overwrites that same file before
    // reading it.
    if (c.toStdout) writeFile(dir_ / "out.png", result.output);
    std::string error;
    auto ours = loadOurs(dir_ / "out.png", &error);
    ASSERT_TRUE(ours) << error;
    // Both decodings read the same out.png, so the tool that wrote it is not the judge; 16-bit
    // cases allow a difference of one.
    EXPECT_EQ(compareRGBA(*ours, decodedByImageMagick(dir_ / "out.png"), c.tolerance), "");
  }
}

TEST_F(PngOracle, WhatWeWritePassesPngcheckAndReadsTheSameElsewhere) {
  struct Case {
    const char* what;
    TIEBitmap bitmap;
    int samples, bits;
    bool interlaced;
  };
  // Every third column stays fully opaque and the rest take the noise mask, so the alpha holds
  // both 255 and lower levels.
  auto withAlpha = [](TIEBitmap bitmap) {
    TIEBitmap mask = noiseBitmap(bitmap.Width(), bitmap.Height(), ie8g, 21);
    TIEBitmap* alpha = bitmap.AlphaChannel();
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x) alpha->SetPixels_ie8(x, y, x % 3 == 0 ? 255 : mask.GetPixels_ie8(x, y));
    return bitmap;
  };
  // x * 8 with y % 3 * 90 gives at most 29 × 3 = 87 colours, under a palette's 256.
  auto few = [] {
    TIEBitmap bitmap(29, 17, ie24RGB);
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 29; ++x) bitmap.SetPixels_ie24RGB(x, y, TRGB{uint8_t(x * 8), uint8_t(y % 3 * 90), 33});
    return bitmap;
  };
  Case cases[] = {
      {"RGB", noiseBitmap(29, 17, ie24RGB), 3, 8, false},
      {"RGB interlaced", noiseBitmap(29, 17, ie24RGB), 3, 8, true},
      {"RGBA", withAlpha(noiseBitmap(29, 17, ie24RGB)), 3, 8, false},
      {"RGBA interlaced", withAlpha(noiseBitmap(29, 17, ie24RGB)), 3, 8, true},
      {"palette", few(), 1, 8, false},
      {"palette with transparency", withAlpha(few()), 1, 8, false},
      {"grey", noiseBitmap(29, 17, ie8g), 1, 8, false},
      {"grey 16-bit", noiseBitmap(29, 17, ie16g), 1, 16, true},
      {"bilevel", noiseBitmap(29, 17, ie1g), 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto png = dir_ / "ours.png";
    // A Comment text entry is set, so text output is part of what pngcheck verifies.
    save(c.bitmap, png, [&](TIOParams& p) {
      p.SamplesPerPixel = c.samples;
      p.BitsPerSample = c.bits;
      p.PNG_Interlaced = c.interlaced;
      p.PNG_TextKeys = {"Comment"};
      p.PNG_TextValues = {"written by the tests"};
    });
    // pngcheck's verbose listing is printed only when it rejects the file.
    const auto check = run({"/usr/bin/pngcheck", "-v", png.string()});
    EXPECT_EQ(check.exitCode, 0) << check.output;

    // What the image should read as: the bitmap's colours, with transparency in palette files
    // all or nothing (transparent pixels take the background colour, black by default).
    const bool palette = c.samples == 1 && c.bitmap.HasAlphaChannel();
    TIEBitmap expected(c.bitmap.Width(), c.bitmap.Height(), ie24RGB);
    for (int y = 0; y < expected.Height(); ++y)
      for (int x = 0; x < expected.Width(); ++x) {
        const int a = c.bitmap.HasAlphaChannel() ? c.bitmap.AlphaChannelOpt()->GetPixels_ie8(x, y) : 255;
        // In a palette case, alpha 200 expects black with alpha 0, while 255 keeps the colour and
        // 255. Other cases keep colour and alpha as given.
        expected.SetPixels_ie24RGB(x, y, palette && a < 255 ? TRGB{0, 0, 0} : c.bitmap.GetPixels(x, y));
        if (c.bitmap.HasAlphaChannel()) expected.AlphaChannel()->SetPixels_ie8(x, y, uint8_t(palette ? (a == 255 ? 255 : 0) : a));
      }
    // 16-bit samples may differ by one from the tools' 8-bit output.
    const int tolerance = c.bits == 16 ? 1 : 0;
    EXPECT_EQ(compareRGBA(expected, decodedByImageMagick(png), tolerance), "") << "ImageMagick";

    // netpbm: colours from pngtopnm, alpha from pngtopnm -alpha.
    const auto pnm = run({"/usr/bin/pngtopnm", png.string()});
    ASSERT_EQ(pnm.exitCode, 0);
    writeFile(dir_ / "netpbm.pnm", pnm.output);
    // netpbm's output is read through our own loader, then packed with the -alpha plane into the
    // r, g, b, a layout compareRGBA takes.
    auto colours = loadOurs(dir_ / "netpbm.pnm");
    ASSERT_TRUE(colours);
    std::string rgba;
    const auto alpha = run({"/usr/bin/pngtopnm", "-alpha", png.string()});
    ASSERT_EQ(alpha.exitCode, 0);
    writeFile(dir_ / "alpha.pgm", alpha.output);
    auto alphaPlane = loadOurs(dir_ / "alpha.pgm");
    ASSERT_TRUE(alphaPlane);
    // The loop runs over netpbm's size, so a different size shows up as a size mismatch in
    // compareRGBA.
    for (int y = 0; y < colours->Height(); ++y)
      for (int x = 0; x < colours->Width(); ++x) {
        const TRGB p = colours->GetPixels(x, y);
        // The alpha plane is grey, so its red channel is the alpha value.
        rgba += {char(p.r), char(p.g), char(p.b), char(alphaPlane->GetPixels(x, y).r)};
      }
    EXPECT_EQ(compareRGBA(expected, rgba, tolerance), "") << "netpbm";
  }
}

// Runs end to end through the command-line tool: PPM to PNG, info names the format, pngcheck
// accepts the file, and converting back must give the PPM byte for byte.
TEST_F(PngOracle, CommandLineConvertsToAndFromPng) {
  const auto png = path("converted.png"), back = path("back.ppm");
  ASSERT_EQ(run({cliPath(), "convert", path("colour.ppm"), png}).exitCode, 0);
  const auto info = run({cliPath(), "info", png});
  ASSERT_EQ(info.exitCode, 0);
  EXPECT_NE(info.output.find("Portable Network Graphics (PNG)"), std::string::npos) << info.output;
  EXPECT_EQ(run({"/usr/bin/pngcheck", png}).exitCode, 0);
  ASSERT_EQ(run({cliPath(), "convert", png, back}).exitCode, 0);
  // Byte equality needs a lossless round trip and a PPM output from the tool that matches what
  // SetUp's ioPXM save wrote.
  EXPECT_EQ(readFile(back), readFile(dir_ / "colour.ppm"));
}

}  // namespace
}  // namespace vm::test
