// The Targa reader against files written by netpbm's pamtotga (with and without RLE and colour
// map) and by ImageMagick; the expected image is the outside tool's own decoding.
#include <gtest/gtest.h>

#include "io/file_types.h"
#include "support/raster_test_support.h"

namespace vm::test {
namespace {

// Path of ImageMagick's converter. It makes every source image here, and the second test also uses
// it to write the Targa files under test.
const std::string kConvert = "/usr/bin/convert";
// ImageMagick keeps a Targa's rows in file order and notes the origin as an orientation.
const std::vector<std::string> kUpright = {"-auto-orient"};

// Makes three sources from one seeded 29x9 plasma: full colour, cut to at most 40 colours, and
// grey. For each case, pamtotga writes a file with that case's options, and our decoding must stay
// within the case's per-channel tolerance of tgatoppm's decoding of the same file.
TEST(TgaTools, PamtotgaFilesReadAsNetpbmDecodesThem) {
  ScratchDir dir;
  // few is the source of the colour-mapped -cmap and -cmap16 cases. grey is the source of the
  // -mono cases and of one -cmap case.
  const auto colour = dir / "colour.ppm", few = dir / "few.ppm", grey = dir / "grey.pgm";
  ASSERT_EQ(run({kConvert, "-size", "29x9", "-seed", "6", "plasma:fractal", "-depth", "8", colour.string()}).exitCode, 0);
  ASSERT_EQ(run({kConvert, colour.string(), "-colors", "40", "-depth", "8", few.string()}).exitCode, 0);
  ASSERT_EQ(run({kConvert, colour.string(), "-colorspace", "gray", "-depth", "8", grey.string()}).exitCode, 0);
  struct Case {
    std::vector<std::string> options;
    const std::filesystem::path* source;
    // A 5-bit entry at its maximum of 31 reads as 31 * 8 = 248 in our reader but as 255 in netpbm.
    // That makes 7 the largest difference for the -cmap16 case.
    int tolerance;  // 5-bit map entries: 0..248 here, 0..255 in netpbm
  } cases[] = {
      {{"-rgb"}, &colour, 0},          {{"-rgb", "-norle"}, &colour, 0}, {{"-cmap"}, &few, 0},
      {{"-cmap", "-norle"}, &few, 0},  {{"-cmap16"}, &few, 7},           {{"-mono"}, &grey, 0},
      {{"-mono", "-norle"}, &grey, 0}, {{"-cmap"}, &grey, 0},
  };
  // Every case overwrites the same out.tga, so only the SCOPED_TRACE label tells which case
  // failed.
  for (const auto& c : cases) {
    // The label holds at most the first two options and the source's name, e.g. "-cmap -norle
    // few.ppm", which tells the eight cases apart.
    SCOPED_TRACE(c.options[0] + (c.options.size() > 1 ? " " + c.options[1] : "") + " " + c.source->filename().string());
    std::vector<std::string> args = {"/usr/bin/pamtotga"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(c.source->string());
    // pamtotga's output is the Targa file itself. It is written to out.tga so that both our reader
    // and tgatoppm read the same bytes.
    const CommandResult result = run(args);
    ASSERT_EQ(result.exitCode, 0);
    const auto tga = dir / "out.tga";
    writeFile(tga, result.output);
    EXPECT_LE(maxChannelDifference(loadRGB(tga, ioTGA), decodedByNetpbm(dir, "/usr/bin/tgatoppm", tga)), c.tolerance);
  }
}

// ImageMagick writes the plasma as Targa in five variants. Our reading of each must match
// ImageMagick's own upright decoding exactly. A separate RLE file with an alpha channel then
// checks transparency.
TEST(TgaTools, ImageMagickFilesReadAsItDecodesThem) {
  ScratchDir dir;
  const auto source = dir / "src.ppm";
  ASSERT_EQ(run({kConvert, "-size", "29x9", "-seed", "6", "plasma:fractal", "-depth", "8", source.string()}).exitCode, 0);
  const std::vector<std::string> options[] = {{}, {"-compress", "RLE"}, {"-type", "palette"}, {"-type", "grayscale"},
                                              {"-flip"}};
  for (const auto& option : options) {
    SCOPED_TRACE(option.empty() ? "default" : option[0]);
    std::vector<std::string> args = {kConvert, source.string()};
    args.insert(args.end(), option.begin(), option.end());
    args.push_back((dir / "out.tga").string());
    ASSERT_EQ(run(args).exitCode, 0);
    const auto tga = dir / "out.tga";
    // Exact equality is required here, so a difference of 1 in any channel fails.
    EXPECT_EQ(maxChannelDifference(loadRGB(tga, ioTGA), decodedByImageMagick(dir, tga.string(), false, kUpright)), 0);
  }
  const auto alpha = dir / "alpha.tga";
  // A 19x5 red-to-blue gradient whose alpha is i/w for column i: 0 at the left edge, rising to
  // 18/19 at the right. Every row therefore carries varying alpha, and the file is saved with RLE
  // packets.
  ASSERT_EQ(run({kConvert, "-size", "19x5", "gradient:red-blue", "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel",
                 "-compress", "RLE", alpha.string()}).exitCode, 0);
  TIEBitmap bitmap;
  // Loads through TImageIO directly to keep the bitmap with its alpha channel. LastError supplies
  // the reason if the load fails.
  TImageIO io(&bitmap);
  ASSERT_TRUE(io.LoadFromFile(alpha, ioTGA)) << io.LastError();
  ASSERT_TRUE(bitmap.HasAlphaChannel());
  // Compares alphaAsRGB of our bitmap with ImageMagick's decoding called with the flag true. The
  // comparisons of colours alone pass false.
  EXPECT_EQ(maxChannelDifference(alphaAsRGB(bitmap), decodedByImageMagick(dir, alpha.string(), true, kUpright)), 0);
}

// What we write at each depth, with and without packets, reads back as its source in
// ImageMagick and netpbm. (Neither reads 1-bit Targa files: the reader tests cover those.)
TEST(TgaTools, OurFilesReadInImageMagickAndNetpbm) {
  // Each case is saved by our writer with and without RLE packets, and both outside decoders must
  // give back the source exactly. A 32-bit file with alpha is checked at the end.
  ScratchDir dir;
  struct Case {
    const char* name;
    int bitsPerSample, samples, colours;  // colours of the source; 0: a full-colour image
    bool grey;
  } cases[] = {
      {"24 bits", 8, 3, 0, false},       {"colour-mapped", 8, 1, 200, false}, {"grey levels", 8, 1, 0, true},
  };
  const auto file = dir / "ours.tga";
  for (const auto& c : cases) {
    for (const bool compressed : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (compressed ? ", RLE" : ", uncompressed"));
      // Grey noise gives equal channels, and 200 stripe colours fit an 8-bit colour map. So each
      // case's file can hold its source without loss.
      TIEBitmap source = c.grey ? noiseBitmap(41, 13, ie8g) : c.colours ? colourStripes(41, 13, c.colours, 3) : noiseBitmap(41, 13, ie24RGB);
      // Converting to ie24RGB lets the source be compared channel by channel with the tools'
      // 24-bit decodings.
      source.SetPixelFormat(ie24RGB);
      // BitsPerSample 8 with SamplesPerPixel 1 and TGA_GrayLevel false is the colour-mapped case.
      writeFile(file, saveBytes(source, ioTGA, [&](TIOParams& p) {
        p.BitsPerSample = c.bitsPerSample;
        p.SamplesPerPixel = c.samples;
        p.TGA_Compressed = compressed;
        p.TGA_GrayLevel = c.grey;
      }));
      EXPECT_EQ(maxChannelDifference(decodedByImageMagick(dir, file.string(), false, kUpright), source), 0);
      EXPECT_EQ(maxChannelDifference(decodedByNetpbm(dir, "/usr/bin/tgatoppm", file), source), 0);
    }
  }
  // 32 bits with alpha.
  TIEBitmap source = noiseBitmap(19, 7, ie24RGB);
  // Alpha is set on row 2 only, as x * 13: 0, 13, ... 234 across the 19 columns. The writer test
  // shows that a bitmap with an alpha channel is saved as a 32-bit file.
  for (int x = 0; x < 19; ++x) source.AlphaChannel()->SetPixels_ie8(x, 2, uint8_t(x * 13));
  // No parameters are set, so the bitmap's alpha channel, and not TIOParams, leads to the 32-bit
  // form.
  writeFile(file, saveBytes(source, ioTGA, [](TIOParams&) {}));
  EXPECT_EQ(maxChannelDifference(decodedByImageMagick(dir, file.string(), true, kUpright), alphaAsRGB(source)), 0);
  // tgatoppm yields colours only, so the alpha channel is dropped from the source before
  // comparing.
  source.RemoveAlphaChannel();
  EXPECT_EQ(maxChannelDifference(decodedByNetpbm(dir, "/usr/bin/tgatoppm", file), source), 0);
}

}  // namespace
}  // namespace vm::test
