// Anymaps against outside tools: files made by netpbm and ImageMagick read pixel-exact (as
// ImageMagick decodes them), and what we write reads pixel-exact in ImageMagick and is
// described correctly by netpbm's pamfile.
#include <gtest/gtest.h>

#include <string>

#include "io/file_types.h"
#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// Fixture with one scratch directory: make and convert create input files in it, and
// expectSameAsImageMagick loads a file with the engine and compares its pixels with ImageMagick's
// decoding of the same file at the depth asked.
class PnmOracle : public ::testing::Test {
 protected:
  // Runs a tool and stores its standard output as `name`.
  std::filesystem::path make(const std::string& name, std::vector<std::string> command) {
    // The tool writes the image to standard output, so its output bytes become the file. A
    // non-zero exit is recorded as a failure, but the file is still written and its path returned,
    // so later checks report their own errors.
    const auto result = run(command);
    EXPECT_EQ(result.exitCode, 0) << command[0];
    writeFile(dir / name, result.output);
    return dir / name;
  }
  std::filesystem::path convert(const std::string& name, std::vector<std::string> args) {
    std::vector<std::string> command = {"/usr/bin/convert"};
    command.insert(command.end(), args.begin(), args.end());
    // convert takes the output file as its last argument, so the scratch path goes after the
    // caller's options.
    command.push_back((dir / name).string());
    EXPECT_EQ(run(command).exitCode, 0) << name;
    return dir / name;
  }
  // Our pixels of the file against ImageMagick's, sample by sample within `tolerance`.
  void expectSameAsImageMagick(const std::filesystem::path& file, int depth, bool native, int tolerance = 0) {
    TIEBitmap bitmap;
    TImageIO io(&bitmap);
    // With NativePixelFormat true, a 16-bit file keeps 16-bit samples in the bitmap. The 16-bit
    // comparisons pass true so that the precision being compared is still there.
    io.Params().NativePixelFormat = native;
    ASSERT_TRUE(io.LoadFromFileAuto(file)) << file << ": " << io.LastError();
    const auto ours = rgbBytes(bitmap, depth);
    const auto theirs = imageMagickRGB(file, depth);
    ASSERT_EQ(ours.size(), theirs.size()) << file;
    int worst = 0;
    // step is 1 at depth 8 and 2 at depth 16. At 16 bits each byte pair is joined high byte first,
    // so 0x12, 0x34 gives 0x1234 and the tolerance counts 16-bit steps.
    const int step = depth / 8;
    for (size_t i = 0; i < ours.size(); i += step) {
      const int a = step == 2 ? ours[i] << 8 | ours[i + 1] : ours[i];
      const int b = step == 2 ? theirs[i] << 8 | theirs[i + 1] : theirs[i];
      // Only the largest difference is kept, so a single sample out of tolerance fails the file
      // just as many would.
      worst = std::max(worst, std::abs(a - b));
    }
    EXPECT_LE(worst, tolerance) << file;
  }

  ScratchDir dir;
};

TEST_F(PnmOracle, NetpbmFilesReadPixelExact) {
  // pgmramp writes a 61 by 17 diagonal grey ramp. The next files re-encode it with pamdepth (a new
  // maximum) or pnmtoplainpnm (the plain text form), so each check changes one property of the
  // same picture.
  const auto ramp = make("ramp.pgm", {"/usr/bin/pgmramp", "-diagonal", "61", "17"});
  expectSameAsImageMagick(ramp, 8, false);
  expectSameAsImageMagick(make("ramp16.pgm", {"/usr/bin/pamdepth", "65535", ramp.string()}), 16, true);
  // A maximum of 15 tests scaling from a small maximum up to 8-bit samples.
  expectSameAsImageMagick(make("ramp15.pgm", {"/usr/bin/pamdepth", "15", ramp.string()}), 8, false);
  expectSameAsImageMagick(make("plain.pgm", {"/usr/bin/pnmtoplainpnm", ramp.string()}), 8, false);
  // pbmmake writes a 13 by 7 bitmap, so both the binary and the plain bilevel forms get checked.
  const auto bits = make("grey.pbm", {"/usr/bin/pbmmake", "-g", "13", "7"});
  expectSameAsImageMagick(bits, 8, false);
  expectSameAsImageMagick(make("plain.pbm", {"/usr/bin/pnmtoplainpnm", bits.string()}), 8, false);
  const auto pattern = make("pattern.ppm", {"/usr/bin/ppmpat", "-g2", "29", "11"});
  expectSameAsImageMagick(pattern, 8, false);
  expectSameAsImageMagick(make("plain.ppm", {"/usr/bin/pnmtoplainpnm", pattern.string()}), 8, false);
  expectSameAsImageMagick(make("pattern16.ppm", {"/usr/bin/pamdepth", "65535", pattern.string()}), 16, true);
}

TEST_F(PnmOracle, ImageMagickFilesReadPixelExact) {
  // A fixed seed makes plasma:fractal give the same 37 by 23 picture on every run, and with
  // appends each variant's options after it.
  const std::vector<std::string> photo = {"-seed", "3", "-size", "37x23", "plasma:fractal"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = photo;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  expectSameAsImageMagick(convert("photo.ppm", with({})), 8, false);
  // Read natively and compared at 16 bits, the samples must match exactly. The next line loads the
  // same file into 8-bit pixels, where one step of difference is allowed.
  expectSameAsImageMagick(convert("photo16.ppm", with({"-depth", "16"})), 16, true);
  expectSameAsImageMagick(convert("photo16.ppm", with({"-depth", "16"})), 8, false, 1);  // rounding vs Trunc
  expectSameAsImageMagick(convert("photo.pgm", with({"-colorspace", "gray"})), 8, false);
  // -monochrome gives a bilevel image, and -compress none on the next line gives the plain text
  // form.
  expectSameAsImageMagick(convert("photo.pbm", with({"-monochrome"})), 8, false);
  expectSameAsImageMagick(convert("plain.ppm", with({"-compress", "none"})), 8, false);
  // Plain-text 16-bit grey read into 8-bit pixels, allowing the same one-step difference as the
  // binary 16-bit file.
  expectSameAsImageMagick(convert("plain16.pgm", with({"-colorspace", "gray", "-depth", "16", "-compress", "none"})), 8,
                          false, 1);
}

TEST_F(PnmOracle, OddMaximumsScaleLikeImageMagick) {
  const auto pattern = make("pattern.ppm", {"/usr/bin/ppmpat", "-g2", "29", "11"});
  // Maximums of 1000 and 100 are not powers of two less one, so the scaling to 16 and to 8 bits
  // can differ from ImageMagick's by one step.
  expectSameAsImageMagick(make("max1000.ppm", {"/usr/bin/pamdepth", "1000", pattern.string()}), 16, true, 1);
  expectSameAsImageMagick(make("max100.ppm", {"/usr/bin/pamdepth", "100", pattern.string()}), 8, false, 1);
}

TEST_F(PnmOracle, WhatWeWriteReadsPixelExactElsewhere) {
  struct Case {
    const char* name;
    TIEPixelFormat format;
    int bits, samples;
    const char* pamfile;  // what pamfile says after the file name
    int depth;
  };
  // Every case saves the same 45 by 19 noise bitmap with the bits and samples given. An ie24RGB
  // bitmap with one sample is written as a grey map, and with 16 bits and three samples as a
  // 16-bit pixel map. pamfile must name that kind and size.
  const Case cases[] = {
      {"bits.pbm", ie1g, 1, 1, "PBM raw, 45 by 19", 8},
      {"grey.pgm", ie24RGB, 8, 1, "PGM raw, 45 by 19  maxval 255", 8},
      {"colour.ppm", ie24RGB, 8, 3, "PPM raw, 45 by 19  maxval 255", 8},
      {"colour16.ppm", ie24RGB, 16, 3, "PPM raw, 45 by 19  maxval 65535", 16},
      {"wide.ppm", ie48RGB, 16, 3, "PPM raw, 45 by 19  maxval 65535", 16},
  };
  for (const Case& c : cases) {
    // noiseBitmap is called with the same arguments in every case, so the cases differ only in
    // pixel format and parameters.
    TIEBitmap bitmap = noiseBitmap(45, 19, c.format, 21);
    TImageIO io(&bitmap);
    io.Params().BitsPerSample = c.bits;
    io.Params().SamplesPerPixel = c.samples;
    io.Params().PXM_Comments = {"written by the engine"};
    const auto path = dir / c.name;
    ASSERT_TRUE(io.SaveToFile(path)) << c.name;

    const auto described = run({"/usr/bin/pamfile", path.string()});
    EXPECT_EQ(described.exitCode, 0);
    // pamfile's output begins with the file name, so the description is searched for as a
    // substring.
    EXPECT_NE(described.output.find(c.pamfile), std::string::npos) << described.output;

    TIEBitmap back;
    TImageIO reader(&back);
    reader.Params().NativePixelFormat = true;
    ASSERT_TRUE(reader.LoadFromFileAuto(path));
    // The reloaded file must match ImageMagick's reading of it. The source bitmap is compared as
    // well, but not for grey files, whose colour source loses detail in the conversion.
    EXPECT_EQ(imageMagickRGB(path, c.depth), rgbBytes(back, c.depth)) << c.name;
    // The bitmap's own pixels (16-bit ones at 16 bits: ImageMagick rounds to 8 where we truncate).
    if (c.format == ie48RGB) EXPECT_EQ(imageMagickRGB(path, 16), rgbBytes(bitmap, 16)) << c.name;
    else if (c.samples != 1 || c.format == ie1g) EXPECT_EQ(imageMagickRGB(path, 8), rgbBytes(bitmap, 8)) << c.name;

    // pnmtopng is netpbm's own reading of the file. Its PNG must decode in ImageMagick to the same
    // 8-bit pixels as our file.
    const auto png = run({"/usr/bin/pnmtopng", path.string()});
    EXPECT_EQ(png.exitCode, 0) << c.name;
    writeFile(dir / "check.png", png.output);
    EXPECT_EQ(imageMagickRGB(dir / "check.png", 8), imageMagickRGB(path, 8)) << c.name;
  }
}

}  // namespace
}  // namespace vm::test
