// TIFF files written by libtiff's tools and ImageMagick read pixel-exact: every compression
// tiffcp writes, both byte orders, BigTIFF, separate planes, tiles, small strips, several
// pages, fax2tiff output, and grey, palette, RGB, RGBA, CMYK and 16-bit sources.
#include <gtest/gtest.h>

#include "io/codecs/tiff/tiff_directory.h"
#include "tiff_test_support.h"

namespace vm::test {
namespace {

// Builds a set of source images once per suite with ImageMagick's convert; each test then turns
// them into other TIFF layouts with libtiff's tools and checks that loadTIFF decodes them as
// ImageMagick decodes the source. All files live in one scratch directory reached through path.
// Outputs reuse fixed names, so each tool run overwrites the previous file.
class TiffReadOracle : public ::testing::Test {
 protected:
  // Runs once before the suite's tests. rgb8.tif must be made first because every other source is
  // converted from it, and bilevel.tif must exist before miw.tif.
  static void SetUpTestSuite() {
    // Held through a static raw pointer because the suite hooks are static; TearDownTestSuite
    // deletes it.
    dir_ = new ScratchDir;
    // Discards the output string that tool returns; only the files it writes matter here.
    const auto make = [](const std::vector<std::string>& args) { tool(args); };
    const std::string size = "61x37";  // odd sizes: rows end inside bytes and strips
    make({"convert", "-size", size, "plasma:fractal", "-depth", "8", "-compress", "none", path("rgb8.tif")});
    // A gradient of the same size becomes the alpha channel through copy_opacity, so rgba8 carries
    // an alpha that varies across the image.
    make({"convert", path("rgb8.tif"), "(", "-size", size, "gradient:", ")", "-alpha", "off", "-compose", "copy_opacity",
          "-composite", "-compress", "none", path("rgba8.tif")});
    make({"convert", path("rgb8.tif"), "-colorspace", "gray", "-depth", "8", "-compress", "none", path("grey8.tif")});
    make({"convert", path("rgb8.tif"), "-colorspace", "gray", "-depth", "4", "-compress", "none", path("grey4.tif")});
    make({"convert", path("rgb8.tif"), "-colorspace", "gray", "-threshold", "50%", "-depth", "1", "-compress", "none",
          path("bilevel.tif")});
    // The same thresholded bits with photometric min-is-white; the fax tests use this file as the
    // source of raw data.
    make({"convert", path("bilevel.tif"), "-define", "quantum:polarity=min-is-white", "-compress", "none", path("miw.tif")});
    // palette8 keeps up to 200 colours at 8 bits, while palette4 below uses 16 colours so its
    // indices fit in 4 bits.
    make({"convert", path("rgb8.tif"), "-colors", "200", "-type", "palette", "-compress", "none", path("palette8.tif")});
    make({"convert", path("rgb8.tif"), "-colors", "16", "-type", "palette", "-depth", "4", "-compress", "none",
          path("palette4.tif")});
    make({"convert", path("rgb8.tif"), "-colorspace", "cmyk", "-compress", "none", path("cmyk8.tif")});
    // The 16-bit sources are read both in their own formats and as 8-bit colour in
    // SixteenBitAndCMYKSourcesInTheirOwnFormats.
    make({"convert", path("rgb8.tif"), "-depth", "16", "-compress", "none", path("rgb16.tif")});
    make({"convert", path("grey8.tif"), "-depth", "16", "-compress", "none", path("grey16.tif")});
  }
  static void TearDownTestSuite() { delete dir_; }
  // Usable only between SetUpTestSuite and TearDownTestSuite, while dir_ points at the scratch
  // directory.
  static std::string path(const std::string& name) { return (dir_->path() / name).string(); }

  // tiffcp with `options` from a source; the result's name.
  static std::string copy(const std::string& source, const std::vector<std::string>& options, const std::string& name) {
    // Builds the command tiffcp, then the options, then the source, then the destination. The
    // fixed destination name is overwritten on each call, and its full path is returned for
    // loading.
    std::vector<std::string> args = {"tiffcp"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(path(source));
    args.push_back(path(name));
    tool(args);
    return path(name);
  }

  // The file reads as ImageMagick decodes the source. Colour maps may differ by one: their
  // 16-bit entries are read by their high bytes, ImageMagick rounds them.
  static void expectSameAsSource(const std::string& file, const std::string& source, int tolerance = 0) {
    TIEBitmap bitmap;
    if (!loadTIFF(file, bitmap)) return;
    if (source.starts_with("palette")) tolerance = std::max(tolerance, 1);
    // The file is compared with ImageMagick's decode of the source, not of the file itself, so
    // every layout and compression used with this helper must be lossless; JPEG output is checked
    // another way.
    EXPECT_LE(maxDifference(rgbaBytes(bitmap), magickBytes(path(source))), tolerance) << file;
  }
  // tiffcp has no predictor and no separate planes for samples narrower than a byte.
  static bool tiffcpCan(const std::string& source, const std::vector<std::string>& options) {
    // Narrow sources are the 1-bit bilevel file and the 4-bit grey and palette files.
    const bool narrow = source.starts_with("bilevel") || source.ends_with("4.tif");
    if (!narrow) return true;
    // An option ending in :2 asks for the horizontal predictor. For example, grey4.tif with lzw:2
    // is skipped, while grey8.tif with the same option goes ahead.
    return std::none_of(options.begin(), options.end(), [](const std::string& o) { return o.ends_with(":2") || o == "separate"; });
  }

  static ScratchDir* dir_;
};
ScratchDir* TiffReadOracle::dir_ = nullptr;

// Each source is copied with each tiffcp compression, skipping predictor runs on narrow sources.
// All of these compressions are lossless, so the result must match the source exactly, apart from
// the palette allowance.
TEST_F(TiffReadOracle, EveryTiffcpCompressionOfEverySource) {
  const std::vector<std::string> sources = {"rgb8.tif", "rgba8.tif", "grey8.tif", "grey4.tif", "bilevel.tif",
                                            "palette8.tif", "palette4.tif"};
  const std::vector<std::string> compressions = {"none", "lzw", "lzw:2", "packbits", "zip", "zip:2"};
  for (const auto& source : sources) {
    for (const auto& c : compressions) {
      if (!tiffcpCan(source, {c})) continue;
      SCOPED_TRACE(source + " -c " + c);
      expectSameAsSource(copy(source, {"-c", c}, "out.tif"), source);
    }
  }
}

TEST_F(TiffReadOracle, FaxCompressionsInBothBitOrders) {
  // Each literal is copied into a std::string so the trace can be built with +.
  for (const std::string c : {"g3", "g3:1d", "g3:2d", "g3:2d:fill", "g3:1d:fill", "g4"}) {
    for (const std::string fill : {"msb2lsb", "lsb2msb"}) {
      // With 37 rows, 1000 rows per strip gives one strip, while 7 gives six strips, the last
      // holding 37 − 5 × 7 = 2 rows.
      for (const std::string rows : {"1000", "7"}) {
        SCOPED_TRACE(c + " " + fill + " rows " + rows);
        expectSameAsSource(copy("bilevel.tif", {"-c", c, "-f", fill, "-r", rows}, "fax.tif"), "bilevel.tif");
      }
    }
  }
  // A min-is-white page stored without compression inverts its bits; the same page faxed
  // does not.
  expectSameAsSource(path("miw.tif"), "bilevel.tif");
  expectSameAsSource(copy("miw.tif", {"-c", "g4"}, "miw_g4.tif"), "bilevel.tif");
}

// JPEG strips and tiles decode as libtiff and libjpeg decode them for ImageMagick.
TEST_F(TiffReadOracle, JpegStripsAndTiles) {
  // 16, 32 and 64 rows per strip give 3, 2 and 1 strips for 37 rows. The tiled variant uses 16 ×
  // 16 tiles, so the 61 × 37 image needs 4 × 3 tiles, with partial tiles at the right and bottom.
  const std::vector<std::vector<std::string>> variants = {
      {"-c", "jpeg", "-r", "16"},        {"-c", "jpeg:r", "-r", "16"}, {"-c", "jpeg:50", "-r", "32", "-B"},
      {"-c", "jpeg", "-t", "-w", "16", "-l", "16"}, {"-c", "jpeg", "-r", "64", "-8"},
  };
  for (const auto& source : {"rgb8.tif", "grey8.tif"}) {
    for (const auto& options : variants) {
      std::string trace = source;
      for (const auto& o : options) trace += " " + o;
      SCOPED_TRACE(trace);
      // JPEG is lossy, so the reference is ImageMagick's decode of this very file rather than of
      // the source, and the two must still agree byte for byte.
      const std::string file = copy(source, options, "jpeg.tif");
      TIEBitmap bitmap;
      if (loadTIFF(file, bitmap)) {
        EXPECT_EQ(maxDifference(rgbaBytes(bitmap), magickBytes(file)), 0);
      }
    }
  }
}

// Layouts cover both byte orders, BigTIFF (-8), separate planes, tiles and small strips, each
// combined with four compressions. For example, -r 5 splits the 37 rows into eight strips, the
// last holding 2 rows.
TEST_F(TiffReadOracle, LayoutsByteOrdersAndBigTIFF) {
  const std::vector<std::vector<std::string>> layouts = {
      {"-B"}, {"-L"}, {"-8"}, {"-8", "-B"}, {"-p", "separate"}, {"-t", "-w", "16", "-l", "16"}, {"-r", "5"},
      {"-p", "separate", "-r", "3"}, {"-B", "-t", "-w", "32", "-l", "16"}, {"-8", "-p", "separate", "-B"},
  };
  for (const auto& source : {"rgb8.tif", "rgba8.tif", "grey8.tif", "bilevel.tif", "palette4.tif"}) {
    for (const auto& layout : layouts) {
      for (const std::string c : {"none", "lzw:2", "zip:2", "packbits"}) {
        std::vector<std::string> options = layout;
        // The compression is appended after the layout so tiffcpCan sees both; for example,
        // bilevel.tif with -p separate is skipped whatever the compression.
        options.insert(options.end(), {"-c", c});
        if (!tiffcpCan(source, options)) continue;
        std::string trace = source;
        for (const auto& o : options) trace += " " + o;
        SCOPED_TRACE(trace);
        expectSameAsSource(copy(source, options, "layout.tif"), source);
      }
    }
  }
}

// With the fifth loadTIFF argument set, 16-bit RGB, 16-bit grey and CMYK keep their own pixel
// formats. Their raw rows are then compared with ImageMagick's raw samples in the same channel map
// and depth.
TEST_F(TiffReadOracle, SixteenBitAndCMYKSourcesInTheirOwnFormats) {
  struct Case {
    const char* source;
    TIEPixelFormat format;
    const char* map;
    int depth;
  } cases[] = {
      {"rgb16.tif", ie48RGB, "rgb", 16},
      {"grey16.tif", ie16g, "gray", 16},
      {"cmyk8.tif", ieCMYK, "cmyk", 8},
  };
  for (const auto& c : cases) {
    // tiffcp writes separate planes of 8-bit samples only.
    const bool planes = c.depth == 8;
    // The third variant differs by source: 8-bit CMYK gets separate planes, while the 16-bit
    // sources get 3 rows per strip instead.
    for (const std::vector<std::string>& options : {std::vector<std::string>{"-c", "none"}, {"-c", "lzw:2", "-B"},
                                                    {"-c", "zip:2", planes ? "-p" : "-r", planes ? "separate" : "3"},
                                                    {"-c", "packbits", "-t"}}) {
      SCOPED_TRACE(std::string(c.source) + " " + options[1] + (options.size() > 2 ? " " + options[2] : ""));
      TIEBitmap bitmap;
      if (!loadTIFF(copy(c.source, options, "native.tif"), bitmap, nullptr, 0, true)) continue;
      ASSERT_EQ(bitmap.PixelFormat(), c.format);
      std::vector<uint8_t> ours;
      for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* row = bitmap.Scanline(y);
        // Only the pixel bytes of each row are copied, width × bits per pixel / 8 (for example 61
        // × 48 / 8 = 366 bytes for 48-bit RGB), so any padding at the end of a scanline is left
        // out.
        ours.insert(ours.end(), row, row + bitmap.Width() * bitmap.BitCount() / 8);
      }
      if (c.format == ieCMYK)
        for (auto& v : ours) v = uint8_t(255 - v);  // the bitmap keeps complements
      EXPECT_EQ(maxDifference(ours, magickBytes(path(c.source), c.map, c.depth)), 0);
    }
  }
  // Without the native formats they read as 8-bit colour.
  expectSameAsSource(copy("rgb16.tif", {"-c", "lzw:2"}, "rgb16lzw.tif"), "rgb16.tif", 1);
  expectSameAsSource(copy("grey16.tif", {"-c", "lzw:2", "-B"}, "grey16lzw.tif"), "grey16.tif", 1);
}

// convert writes the three sources as pages of one file. Each page is loaded by index and matched
// against its own source, and the page count must be reported through both ImageCount and
// TIFF_ImageCount.
TEST_F(TiffReadOracle, PagesOfAMultiPageFile) {
  tool({"convert", path("rgb8.tif"), path("grey8.tif"), path("bilevel.tif"), path("pages.tif")});
  const char* sources[] = {"rgb8.tif", "grey8.tif", "bilevel.tif"};
  for (int page = 0; page < 3; ++page) {
    TIEBitmap bitmap;
    TIOParams params;
    if (!loadTIFF(path("pages.tif"), bitmap, &params, page)) continue;
    EXPECT_EQ(params.ImageCount(), 3);
    EXPECT_EQ(params.TIFF_ImageCount, 3);
    EXPECT_EQ(maxDifference(rgbaBytes(bitmap), magickBytes(path(sources[page]))), 0) << "page " << page;
  }
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  // Index 3 is one past the last page, so the load fails, yet the page count is still filled in.
  io.Params().SetImageIndex(3);
  EXPECT_FALSE(io.LoadFromFile(path("pages.tif"), ioTIFF));
  EXPECT_EQ(io.Params().ImageCount(), 3);
}

// exiftool adds an Exif exposure time so that info reports Exif. The expected lines include the
// label padding exactly as info prints it.
TEST_F(TiffReadOracle, CommandLineInfoAndPages) {
  tool({"convert", path("rgb8.tif"), path("grey8.tif"), path("bilevel.tif"), path("cli.tif")});
  tool({"exiftool", "-q", "-overwrite_original", "-ExposureTime=1/60", path("cli.tif")});
  const CommandResult info = run({cliPath(), "info", path("cli.tif")});
  EXPECT_EQ(info.exitCode, 0);
  for (const char* line : {"pages:         3", "compression:", "photometric:   RGB", "orientation:   1", "exif:          yes"})
    EXPECT_NE(info.output.find(line), std::string::npos) << line << "\n" << info.output;
  // convert --page reaches the page.
  ASSERT_EQ(run({cliPath(), "convert", path("cli.tif"), path("page2.pgm"), "--page", "2"}).exitCode, 0);
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  ASSERT_TRUE(io.LoadFromFile(path("page2.pgm"), ioPXM));
  EXPECT_EQ(maxDifference(rgbaBytes(bitmap), magickBytes(path("bilevel.tif"))), 0);
  // There is no page 3, so convert must exit with a non-zero code.
  EXPECT_NE(run({cliPath(), "convert", path("cli.tif"), path("page3.pgm"), "--page", "3"}).exitCode, 0);
}

// convert --compression chooses a TIFF output's compression (without it the input's is kept).
TEST_F(TiffReadOracle, CommandLineCompression) {
  // Each CLI compression name is paired with the name tiffinfo prints for it.
  struct Case {
    const char* name;
    const char* source;
    const char* scheme;  // as tiffinfo names it
  };
  const Case cases[] = {{"lzw", "rgb8.tif", "LZW"},
                        {"zip", "rgb8.tif", "Deflate"},
                        {"packbits", "grey8.tif", "PackBits"},
                        {"g4", "bilevel.tif", "CCITT Group 4"},
                        {"none", "bilevel.tif", "None"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run({cliPath(), "convert", path(c.source), path("cli-out.tif"), "--compression", c.name}).exitCode, 0);
    // The scheme is matched together with the newline after it, so a name cannot match merely as
    // the start of a longer one.
    EXPECT_NE(tool({"tiffinfo", path("cli-out.tif")}).find(std::string("Compression Scheme: ") + c.scheme + "\n"),
              std::string::npos);
    // Every scheme here is lossless, so the output must match its source.
    expectSameAsSource(path("cli-out.tif"), c.source);
  }
  // An unknown scheme name makes convert exit with exactly 1.
  EXPECT_EQ(run({cliPath(), "convert", path("rgb8.tif"), path("cli-bad.tif"), "--compression", "lzma"}).exitCode, 1);
}

// fax2tiff turns raw fax data into TIFF files of its own kind: every output it offers reads.
TEST_F(TiffReadOracle, Fax2tiffOutput) {
  // Raw Group 3 data (white runs are white pixels): the one strip of a tiffcp file.
  const std::string g3 = copy("miw.tif", {"-c", "g3:1d", "-r", "100000"}, "raw_source.tif");
  // The raw Group 3 bytes are cut out of the tiffcp file using its own strip offset (tag 273) and
  // byte count (tag 279). Asking for 100000 rows per strip makes the whole image that one strip.
  const std::vector<uint8_t> file = readFile(g3);
  TIEMemoryStream stream(file);
  const auto header = readTIFFHeader(stream, 0);
  ASSERT_TRUE(header);
  TIETIFFIFDReader ifd(stream, 0, *header);
  int pages = 0;
  ASSERT_TRUE(ifd.ReadIFD(0, header->FirstIFD, pages));
  const size_t offset = size_t(ifd.ReadInteger(273, 0, 0)), count = size_t(ifd.ReadInteger(279, 0, 0));
  // The slice must lie inside the file before iterators into it are formed.
  ASSERT_LE(offset + count, file.size());
  writeFile(path("fax.raw"), std::vector<uint8_t>(file.begin() + ptrdiff_t(offset), file.begin() + ptrdiff_t(offset + count)));
  // Each variant passes different fax2tiff output options, while the input options stay fixed.
  for (const std::vector<std::string>& output : {std::vector<std::string>{}, {"-8"}, {"-5"}, {"-5", "-p"}, {"-6", "-m"}, {"-r", "9"}}) {
    // Raw fax data has no header, so the input is described on the command line: -1 for
    // one-dimensional Group 3, -M for most-significant-bit-first fill, -X 61 for the image width
    // and -R 98 for the vertical resolution.
    std::vector<std::string> args = {"fax2tiff", "-M", "-1", "-X", "61", "-R", "98"};
    args.insert(args.end(), output.begin(), output.end());
    args.insert(args.end(), {"-o", path("fax2tiff.tif"), path("fax.raw")});
    tool(args);
    SCOPED_TRACE(output.empty() ? "default" : output[0]);
    // The raw data came from miw.tif, which holds bilevel.tif's bits with white stored as 0, and
    // the fax data keeps white runs as white, so every output must decode to bilevel.tif's pixels.
    expectSameAsSource(path("fax2tiff.tif"), "bilevel.tif");
  }
}

}  // namespace
}  // namespace vm::test
