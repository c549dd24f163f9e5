// vuemark-cli as users run it: what `info` prints, what `convert` writes, and the exit codes
// (1 wrong use, 2 input not read, 3 output not written).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli_fixture.h"
#include "io/codecs/metafile/metafile_builder.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// Each file gets its path on a line of its own, then indented fields; the whole output is compared
// byte for byte, so any change of spacing or field order fails here.
TEST_F(Cli, InfoDescribesEachFile) {
  // A maxval of 65535 makes each sample two bytes, so 3 x 2 pixels need the 12 bytes after the
  // header; the # line is the comment that info prints.
  writeFile(dir / "a.pgm", std::string("P5\n# hello there\n3 2\n65535\n") + std::string(12, '\x40'));
  // Nine one-bit pixels fill one byte and the top bit of a second.
  writeFile(dir / "b.pbm", std::string("P4 9 1\n\xFF\x80", 9));
  const auto result = cli({"info", path("a.pgm"), path("b.pbm")});
  EXPECT_EQ(result.exitCode, 0);
  // b.pbm has no comment line, so a comment field appears only for files that carry one.
  const std::string expected = path("a.pgm") +
                               "\n"
                               "  format:        Portable Pixmap, Graymap, Bitmap (PXM)\n"
                               "  size:          3 x 2\n"
                               "  pixel format:  ie24RGB\n"
                               "  bits:          16 per sample, 1 samples\n"
                               "  dpi:           300 x 300\n"
                               "  pages:         1\n"
                               "  comment:       hello there\n" +
                               path("b.pbm") +
                               "\n"
                               "  format:        Portable Pixmap, Graymap, Bitmap (PXM)\n"
                               "  size:          9 x 1\n"
                               "  pixel format:  ie1g\n"
                               "  bits:          1 per sample, 1 samples\n"
                               "  dpi:           300 x 300\n"
                               "  pages:         1\n";
  EXPECT_EQ(result.output, expected);
}

TEST_F(Cli, InfoGoesOnPastFilesItCannotRead) {
  writeFile(dir / "good.ppm", std::string("P6 1 1 255\n\x01\x02\x03", 14));
  writeFile(dir / "bad.ppm", std::string("garbage"));
  // The unreadable and the missing file come first, so the readable one is still described after
  // two failures, and the exit code reports the failed input as 2.
  const auto result = cli({"info", path("bad.ppm"), path("missing.png"), path("good.ppm")});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.output.find(path("good.ppm") + "\n  format:"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("bad.ppm"), std::string::npos) << "errors go to standard error";
}

TEST_F(Cli, ConvertWritesTheFormatOfTheOutputName) {
  // Two pixels, (10, 20, 30) and white; the header is 11 bytes, so 17 in all.
  writeFile(dir / "in.ppm", std::string("P6 2 1 255\n\x0A\x14\x1E\xFF\xFF\xFF", 17));
  struct Case {
    const char* name;
    std::string expected;
  };
  // Grey weighting in integer arithmetic: (210 + 1420 + 240) / 100 = 18, the byte expected for the
  // first pixel.
  const int grey = (21 * 10 + 71 * 20 + 8 * 30) / 100;
  // The dark first pixel becomes a set bit and white a clear one, so the bitmap's row is the
  // single byte 0x80; an upper-case .PXM name still selects the colour pixmap writer and copies
  // the input.
  const Case cases[] = {
      {"out.pgm", std::string("P5 2 1 255\n") + char(grey) + "\xFF"},
      {"out.pbm", std::string("P4 2 1\n\x80", 8)},
      {"out.ppm", std::string("P6 2 1 255\n\x0A\x14\x1E\xFF\xFF\xFF", 17)},
      {"OUT.PXM", std::string("P6 2 1 255\n\x0A\x14\x1E\xFF\xFF\xFF", 17)},
  };
  for (const Case& c : cases) {
    const auto result = cli({"convert", path("in.ppm"), path(c.name), "--page", "0"});
    EXPECT_EQ(result.exitCode, 0) << c.name;
    const auto bytes = readFile(dir / c.name);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.expected) << c.name;
  }
}

TEST_F(Cli, ConvertKeepsSixteenBitColourInPixelMaps) {
  const std::string wide = std::string("P6 1 1 65535\n\x12\x34\x56\x78\x9A\xBC", 19);
  writeFile(dir / "wide.ppm", wide);
  ASSERT_EQ(cli({"convert", path("wide.ppm"), path("out.ppm")}).exitCode, 0);
  const auto bytes = readFile(dir / "out.ppm");
  // The input samples are 0x1234, 0x5678 and 0x9ABC; only each high byte survives, times 257, so
  // 0x12 becomes 0x1212 while the 65535 maxval is kept.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("P6 1 1 65535\n\x12\x12\x56\x56\x9A\x9A", 19))
      << "the 8-bit samples x 257";
}

TEST_F(Cli, ExitCodesTellWhatWentWrong) {
  writeFile(dir / "in.pgm", std::string("P5 1 1 255\n\x07", 12));
  writeFile(dir / "text.ppm", std::string("not an image"));
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  // Code 1 covers calls refused before reading: no or unknown command, missing or extra operands,
  // a page that is absent, not a number or negative, an unknown option and out-of-range values.
  // Code 2 is an input missing or not an image, code 3 an output with an unknown, absent or .cur
  // extension or a missing folder.
  const Case cases[] = {
      {{}, 1},
      {{"frobnicate"}, 1},
      {{"info"}, 1},
      {{"convert", path("in.pgm")}, 1},
      {{"convert", path("in.pgm"), path("a.ppm"), path("b.ppm")}, 1},
      {{"convert", path("in.pgm"), path("a.ppm"), "--page"}, 1},
      {{"convert", path("in.pgm"), path("a.ppm"), "--page", "x"}, 1},
      {{"convert", path("in.pgm"), path("a.ppm"), "--page", "-1"}, 1},
      {{"convert", path("in.pgm"), path("a.ppm"), "--frobnicate"}, 1},
      {{"convert", path("in.pgm"), path("a.ppm"), "--quality", "101"}, 1},
      {{"convert", path("in.pgm"), path("a.ppm"), "--lossless", "yes"}, 1},
      {{"convert", path("in.pgm"), path("a.ppm"), "--speed", "11"}, 1},
      {{"convert", path("in.pgm"), path("a.ppm"), "--raw", "half"}, 1},
      {{"convert", path("in.pgm"), path("a.ppm"), "--render", "0x10"}, 1},
      {{"convert", path("missing.pgm"), path("a.ppm")}, 2},
      {{"convert", path("text.ppm"), path("a.ppm")}, 2},
      {{"info", path("text.ppm")}, 2},
      {{"convert", path("in.pgm"), path("a.xyz")}, 3},
      {{"convert", path("in.pgm"), path("noextension")}, 3},
      {{"convert", path("in.pgm"), path("a.cur")}, 3},
      {{"convert", path("in.pgm"), path("missing/a.ppm")}, 3},
      {{"--help"}, 0},
  };
  for (const Case& c : cases) {
    std::string line;
    // Joins the arguments for the failure message.
    for (const auto& a : c.args) line += a + " ";
    EXPECT_EQ(cli(c.args).exitCode, c.exitCode) << line;
  }
  // Checked once after all cases: any case that had written a.ppm or a.xyz would leave it behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "a.ppm")) << "no failed convert leaves an output";
  EXPECT_FALSE(std::filesystem::exists(dir / "a.xyz"));
}

// The raster formats round-trip through convert without a changed pixel, and info names each
// with its details.
TEST_F(Cli, ConvertAndInfoOfTheRasterFormats) {
  std::string ppm = "P6 3 2 255\n";
  // Six pixels with channels i*40, 250 - i*30 and i*7; the last is (200, 100, 35), so each channel
  // differs from pixel to pixel.
  for (int i = 0; i < 6; ++i) ppm += {char(i * 40), char(250 - i * 30), char(i * 7)};
  writeFile(dir / "in.ppm", ppm);
  struct Case {
    const char* name;
    std::vector<std::string> infoLines;  // the format line and the format's own details
  } cases[] = {
      {"a.bmp", {"  format:        Windows Bitmap (BMP v3)\n", "  compression:   none\n"}},
      {"a.ico", {"  format:        Windows Icon (ICO)\n", "  image 0:       3 x 2, 24 bits\n"}},
      {"a.pcx", {"  format:        PaintBrush (PCX)\n", "  version:       5\n  compression:   RLE\n"}},
      {"a.tga", {"  format:        Targa Image (TARGA Compressed)\n", "  origin:        0,0\n", "  gamma:         2.2\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(cli({"convert", path("in.ppm"), path(c.name)}).exitCode, 0);
    const auto info = cli({"info", path(c.name)});
    EXPECT_EQ(info.exitCode, 0);
    for (const auto& line : c.infoLines) EXPECT_NE(info.output.find(line), std::string::npos) << line << info.output;
    ASSERT_EQ(cli({"convert", path(c.name), path("back.ppm")}).exitCode, 0);
    const auto back = readFile(dir / "back.ppm");
    // Back in PPM, the bytes must equal the input exactly, header included, so the round trip
    // changed no pixel.
    EXPECT_EQ(std::string(back.begin(), back.end()), ppm);
  }
}

// The newer formats' save choices reach their writers; an SVG drawing renders through its module
// at the size asked.
TEST_F(Cli, SaveChoicesAndRenderSizesOfTheNewerFormats) {
  std::string ppm = "P6 64 64 255\n";
  // The first two channels step by 4 across x and y; the third is the top byte of i times a fixed
  // constant, so it jumps from pixel to pixel.
  for (uint32_t i = 0; i < 64 * 64; ++i) ppm += {char(i % 64 * 4), char(i / 64 * 4), char((i * 2654435761u) >> 24)};
  writeFile(dir / "in.ppm", ppm);
  ASSERT_EQ(cli({"convert", path("in.ppm"), path("lossless.webp"), "--lossless", "on"}).exitCode, 0);
  ASSERT_EQ(cli({"convert", path("in.ppm"), path("low.webp"), "--quality", "5"}).exitCode, 0);
  ASSERT_EQ(cli({"convert", path("in.ppm"), path("high.webp"), "--quality", "95"}).exitCode, 0);
  // info's compression field shows that --lossless and --quality reached the WebP writer.
  EXPECT_NE(cli({"info", path("lossless.webp")}).output.find("compression:   lossless"), std::string::npos);
  EXPECT_NE(cli({"info", path("low.webp")}).output.find("compression:   lossy"), std::string::npos);
  EXPECT_LT(std::filesystem::file_size(dir / "low.webp"), std::filesystem::file_size(dir / "high.webp"));
  ASSERT_EQ(cli({"convert", path("lossless.webp"), path("back.ppm")}).exitCode, 0);
  const auto back = readFile(dir / "back.ppm");
  EXPECT_EQ(std::string(back.begin(), back.end()), ppm);

  writeFile(dir / "d.svg", std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"5\">"
                                       "<rect width=\"10\" height=\"5\" fill=\"#0000ff\"/></svg>"));
  // The 10 x 5 drawing is rendered at 40 x 20, four times its size, and info on the output reads
  // back that size.
  ASSERT_EQ(cli({"convert", path("d.svg"), path("d.ppm"), "--render", "40x20"}).exitCode, 0);
  const auto info = cli({"info", path("d.ppm")});
  EXPECT_NE(info.output.find("size:          40 x 20"), std::string::npos) << info.output;
}

// The metafile player is a module loaded on the first drawing; a tool without it still runs
// and fails such files as unreadable input.
TEST_F(Cli, ConvertsDrawingsThroughThePlayerModule) {
  // A 40 x 30 metafile drawing a red rectangle from (10, 10) to (30, 20) with a solid brush and no
  // pen.
  const auto emf = EmfBuilder(40, 30).brush(1, colorRef(255, 0, 0)).select(1).nullPen().rectangle(10, 10, 30, 20).bytes();
  writeFile(dir / "drawing.emf", emf);
  ASSERT_EQ(cli({"convert", path("drawing.emf"), path("out.ppm")}).exitCode, 0);
  const auto ppm = readFile(dir / "out.ppm");
  const std::string header = "P6\n40 30\n255\n";
  // The output header uses newlines, and the size check confirms one byte per channel for all 1200
  // pixels.
  ASSERT_EQ(ppm.size(), header.size() + 40 * 30 * 3);
  auto pixel = [&](int x, int y) {
    // Offset of pixel (x, y): the header, then three bytes per pixel row by row; (20, 15) lies
    // inside the rectangle.
    const size_t at = header.size() + size_t(y * 40 + x) * 3;
    return std::vector<uint8_t>(ppm.begin() + long(at), ppm.begin() + long(at) + 3);
  };
  EXPECT_EQ(pixel(20, 15), (std::vector<uint8_t>{255, 0, 0}));
  EXPECT_EQ(pixel(2, 2), (std::vector<uint8_t>{255, 255, 255})) << "undrawn areas over white";

  const auto alone = dir / "alone";
  std::filesystem::create_directory(alone);
  // A copy of the tool in a folder with nothing else beside it; run on the drawing it must exit 2,
  // input not read, and write no output.
  std::filesystem::copy_file(cliPath(), alone / "vuemark-cli");
  EXPECT_EQ(run({(alone / "vuemark-cli").string(), "convert", path("drawing.emf"), path("no.ppm")}).exitCode, 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "no.ppm"));
}

}  // namespace
}  // namespace vm::test
