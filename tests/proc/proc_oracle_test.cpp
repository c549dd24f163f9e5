// Rotation, flips and resampling checked against ImageMagick through vuemark-cli, on
// portable pixmaps both programs read and write losslessly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "io/image_io.h"
#include "proc/bitmap_geometry.h"
#include "proc/filter_axis.h"
#include "proc/resample_kernels.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// ImageMagick's convert, run directly as the reference for every comparison below.
const std::string kConvert = "/usr/bin/convert";

// A failed load is recorded as a non-fatal failure and returns an empty bitmap, so the test goes
// on and its pixel comparisons fail instead of aborting.
TIEBitmap load(const std::filesystem::path& path) {
  TIEBitmap b;
  TImageIO io(&b);
  EXPECT_TRUE(io.LoadFromFileAuto(path)) << path << ": " << io.LastError();
  return b;
}

// ASSERT_TRUE here returns from save only; the calling test keeps running after a failed write.
void save(TIEBitmap& b, const std::filesystem::path& path) {
  TImageIO io(&b);
  ASSERT_TRUE(io.SaveToFile(path)) << io.LastError();
}

// Sums squared channel differences over pixels at least `margin` from every edge and reports peak
// signal-to-noise in decibels. It reads `b` at `a`'s coordinates, so `b` must be at least as large
// as `a`.
double psnr(const TIEBitmap& a, const TIEBitmap& b, int margin = 0) {
  double sum = 0;
  int64_t n = 0;
  for (int y = margin; y < a.Height() - margin; ++y)
    for (int x = margin; x < a.Width() - margin; ++x) {
      const TRGB p = a.GetPixels(x, y), q = b.GetPixels(x, y);
      for (int d : {p.r - q.r, p.g - q.g, p.b - q.b}) sum += double(d) * d;
      n += 3;
    }
  // Identical regions give 99 rather than infinity. Example: a squared sum of 300 over n = 3000
  // samples gives a mean of 0.1, and 10 x log10(65025 / 0.1) is about 58.1 dB.
  return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(n) / sum);
}

// Runs ours and ImageMagick's on `input`; returns both results.
std::pair<TIEBitmap, TIEBitmap> both(const ScratchDir& dir, const std::string& input,
                                     const std::vector<std::string>& ours, const std::vector<std::string>& theirs) {
  // Our CLI takes input and output first and the options after them.
  std::vector<std::string> cli{cliPath(), "convert", (dir / input).string(), (dir / "ours.ppm").string()};
  cli.insert(cli.end(), ours.begin(), ours.end());
  EXPECT_EQ(run(cli).exitCode, 0);
  // ImageMagick applies its options in order between the input and the output path, so the output
  // is pushed last.
  std::vector<std::string> im{kConvert, (dir / input).string()};
  im.insert(im.end(), theirs.begin(), theirs.end());
  im.push_back((dir / "theirs.ppm").string());
  EXPECT_EQ(run(im).exitCode, 0);
  // Both results use fixed names in `dir`, so each call overwrites the previous pair.
  return {load(dir / "ours.ppm"), load(dir / "theirs.ppm")};
}

// Quarter turns, flips and crops move whole pixels, so both programs must agree exactly. In the
// crop case, ours "3,4,10,20" is checked against ImageMagick's "10x20+3+4" (width x height + left
// + top). "+repage" clears the page offset that -crop leaves.
TEST(ProcOracle, QuarterTurnsAndFlipsArePixelExact) {
  ScratchDir dir;
  TIEBitmap noise = noiseBitmap(37, 23, ie24RGB);
  save(noise, dir / "in.ppm");
  struct Case {
    std::vector<std::string> ours, theirs;
  };
  const Case cases[] = {
      {{"--rotate", "90"}, {"-rotate", "90"}},
      {{"--rotate", "-90"}, {"-rotate", "-90"}},
      {{"--rotate", "180"}, {"-rotate", "180"}},
      {{"--rotate", "270"}, {"-rotate", "270"}},
      {{"--flip", "h"}, {"-flop"}},
      {{"--flip", "v"}, {"-flip"}},
      {{"--rotate", "90", "--flip", "h", "--crop", "3,4,10,20"}, {"-rotate", "90", "-flop", "-crop", "10x20+3+4", "+repage"}},
  };
  for (const Case& c : cases) {
    auto [ours, theirs] = both(dir, "in.ppm", c.ours, c.theirs);
    EXPECT_TRUE(samePixels(ours, theirs)) << c.ours[0] << " " << c.ours[1];
  }
}

// The "!" suffix makes ImageMagick take the size exactly instead of keeping the aspect ratio. The
// sizes cover enlarging and shrinking on each axis and a single row.
TEST(ProcOracle, NearestStretchIsImageMagicksSample) {
  ScratchDir dir;
  TIEBitmap noise = noiseBitmap(37, 23, ie24RGB, 5);
  save(noise, dir / "in.ppm");
  // ImageMagick's offset 0 samples an epsilon left of each pixel's edge (so an exact 2x
  // enlargement starts with three copies of the first pixel); a hair to the right samples at
  // the edge itself, where ours does.
  for (const std::string size : {"74x46", "11x7", "5x40", "100x3", "37x1"}) {
    auto [ours, theirs] = both(dir, "in.ppm", {"--resize", size, "--filter", "none"},
                               {"-define", "sample:offset=0.0001", "-sample", size + "!"});
    EXPECT_TRUE(samePixels(ours, theirs)) << size;
  }
}

// ImageMagick's graph of a filter (-define filter:verbose=1): the kernel at x = 0, 0.01, ...
// keyed by hundredths, and its support.
struct ImageMagickFilter {
  std::map<int, double> values;
  double support = 0;
};

// The 10x10 to 5x5 resize exists only to make ImageMagick print the filter's graph; its output
// goes to "null:".
ImageMagickFilter imageMagickFilter(const std::string& name) {
  const auto result = run({kConvert, "-size", "10x10", "xc:gray", "-define", "filter:verbose=1", "-filter", name,
                           "-resize", "5x5", "null:"});
  EXPECT_EQ(result.exitCode, 0) << name;
  ImageMagickFilter filter;
  std::istringstream lines(result.output);
  std::string line;
  while (std::getline(lines, line)) {
    // 12 is the length of "# support = ".
    if (line.starts_with("# support = ")) filter.support = std::stod(line.substr(12));
    if (line.empty() || line[0] == '#') continue;
    double x = 0, weight = 0;
    std::istringstream(line) >> x >> weight;
    // The position is keyed by hundredths, so x = 0.37 becomes 37.
    filter.values.emplace(int(std::lround(x * 100)), weight);  // the first of two lines at the support
  }
  return filter;
}

TEST(ProcOracle, KernelsAndTheirWeightsMatchImageMagicksFilters) {
  // Triangle is checked both as our triangle and as our linear filter, and Box as our nearest.
  const std::pair<const char*, TResampleFilter> filters[] = {
      {"Triangle", rfTriangle}, {"Hermite", rfHermite},   {"Quadratic", rfBell}, {"Cubic", rfBSpline},
      {"Lanczos", rfLanczos3},  {"Mitchell", rfMitchell}, {"Box", rfNearest},    {"Triangle", rfLinear}};
  for (const auto& [name, filter] : filters) {
    const ImageMagickFilter im = imageMagickFilter(name);
    const std::string what = resampleFilterName(filter);
    // Fewer than about 40 points would leave most of the curve unchecked.
    ASSERT_GT(im.values.size(), 40u) << what;
    // The box's lists reach a whole pixel either side, though its kernel ends at 0.5.
    if (filter != rfNearest) {
      EXPECT_EQ(kernelSupport(filter), im.support) << what;
    }
    // The box's edge, where ours keeps one side only.
    auto onBoxEdge = [&](int hundredths) { return filter == rfNearest && hundredths == 50; };
    for (const auto& [hundredths, weight] : im.values) {
      if (onBoxEdge(hundredths)) continue;
      // The 2e-3 tolerance allows for the rounding in ImageMagick's printed values.
      EXPECT_NEAR(kernelValue(filter, hundredths / 100.0), weight, 2e-3) << what << " at " << hundredths;
    }

    // The integer weights of the contributor lists of a 2x enlargement and a 2x reduction, whose
    // distances all fall on the graph: Round(K(d) x 256), and Round(K(d / 2) x 128) shrinking.
    for (const auto& [from, to] : {std::pair{11, 21}, std::pair{21, 11}}) {
      const FilterAxis axis = convolutionAxis(from, to, filter);
      // For 11 to 21, ratio = 2 and scale = 1. For 21 to 11, ratio = 0.5 and scale = 0.5, which
      // stretches the kernel. Example: output 3 maps to source 6, so tap 5 is at |6 - 5| x 0.5 =
      // 0.5 and key 50. Its expected weight is K(0.5) x 128.
      const double ratio = double(to - 1) / (from - 1), scale = std::min(ratio, 1.0);
      for (int i = 0; i < to; ++i)
        for (int k = 0; k < axis.taps; ++k) {
          const int j = axis.first[size_t(i)] + k;
          const int hundredths = int(std::lround(std::fabs(i / ratio - j) * scale * 100));
          if (onBoxEdge(hundredths)) continue;
          const auto at = im.values.find(hundredths);
          // A distance past the graph's end counts as weight 0. The 0.5 tolerance below allows for
          // rounding to an integer weight.
          const double expected = (at == im.values.end() ? 0.0 : at->second) * 256 * scale;
          EXPECT_NEAR(axis.weightsOf(i)[k], expected, 0.5 + 1e-3)
              << what << " " << from << " to " << to << ", list " << i << ", source " << j;
        }
    }
  }
}

TEST(ProcOracle, ResizedImagesAreCloseToImageMagicks) {
  ScratchDir dir;
  // The seed makes the plasma image repeat from run to run, and the blur smooths it.
  ASSERT_EQ(run({kConvert, "-size", "300x200", "-seed", "7", "plasma:fractal", "-blur", "0x1", (dir / "in.ppm").string()})
                .exitCode,
            0);
  struct Case {
    std::string filter, imFilter, size;
    double minPsnr;
  };
  // Each of our filter names is paired with the ImageMagick filter it is compared to, along with
  // its own threshold. Fast linear and nearest are paired with Box, and bicubic with Catrom.
  const Case cases[] = {
      {"lanczos3", "Lanczos", "75x50", 36}, {"lanczos3", "Lanczos", "600x400", 40},
      {"lanczos3", "Lanczos", "30x20", 34}, {"mitchell", "Mitchell", "75x50", 36},
      {"triangle", "Triangle", "150x100", 40}, {"bspline", "Cubic", "120x80", 40},
      {"fastlinear", "Box", "150x100", 38}, {"nearest", "Box", "100x66", 38},
      {"bicubic", "Catrom", "75x50", 50},   {"bilinear", "Triangle", "450x300", 48},
  };
  for (const Case& c : cases) {
    auto [ours, theirs] =
        both(dir, "in.ppm", {"--resize", c.size, "--filter", c.filter}, {"-filter", c.imFilter, "-resize", c.size + "!"});
    // psnr reads theirs at ours' coordinates, so the sizes must match first.
    ASSERT_EQ(ours.Width(), theirs.Width());
    // Our convolution aligns corners, ImageMagick aligns centres: compare away from the edges.
    EXPECT_GT(psnr(ours, theirs, 4), c.minPsnr) << c.filter << " " << c.size;
  }
}

TEST(ProcOracle, ArbitraryAnglesAreCloseToImageMagicks) {
  ScratchDir dir;
  ASSERT_EQ(run({kConvert, "-size", "200x120", "-seed", "3", "plasma:fractal", "-blur", "0x1", (dir / "in.ppm").string()})
                .exitCode,
            0);
  for (const std::string angle : {"30", "-17", "45", "100"}) {
    // "-background black" sets what ImageMagick fills the uncovered corners with. Only the centres
    // are compared below.
    auto [ours, theirs] = both(dir, "in.ppm", {"--rotate", angle}, {"-background", "black", "-rotate", angle});
    // The canvases may differ by a pixel or two; compare the centres.
    const int w = std::min(ours.Width(), theirs.Width()) / 2, h = std::min(ours.Height(), theirs.Height()) / 2;
    EXPECT_NEAR(ours.Width(), theirs.Width(), 3) << angle;
    TIEBitmap a(ours, TIERect{(ours.Width() - w) / 2, (ours.Height() - h) / 2, (ours.Width() + w) / 2, (ours.Height() + h) / 2});
    TIEBitmap b(theirs, TIERect{(theirs.Width() - w) / 2, (theirs.Height() - h) / 2, (theirs.Width() + w) / 2,
                                (theirs.Height() + h) / 2});
    // The threshold is looser than for resizing because the two rotations can sit a fraction of a
    // pixel apart.
    EXPECT_GT(psnr(a, b), 27) << angle;
  }
}

// ImageMagick tags a TIFF with each orientation, then -auto-orient turns it upright.
// ApplyOrientation on the untagged pixels must match exactly.
TEST(ProcOracle, OrientationMatchesImageMagicksAutoOrient) {
  ScratchDir dir;
  TIEBitmap noise = noiseBitmap(7, 4, ie24RGB, 11);
  save(noise, dir / "in.ppm");
  // Orientations run from 1 to 8, so `names` is indexed with orientation - 1.
  const char* names[] = {"TopLeft", "TopRight", "BottomRight", "BottomLeft", "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
  for (int orientation = 1; orientation <= 8; ++orientation) {
    const auto tagged = (dir / "tagged.tif").string();
    ASSERT_EQ(run({kConvert, (dir / "in.ppm").string(), "-orient", names[orientation - 1], tagged}).exitCode, 0);
    ASSERT_EQ(run({kConvert, tagged, "-auto-orient", (dir / "upright.ppm").string()}).exitCode, 0);
    TIEBitmap ours(noise);
    ApplyOrientation(ours, orientation);
    EXPECT_TRUE(samePixels(ours, load(dir / "upright.ppm"))) << names[orientation - 1];
  }
}

}  // namespace
}  // namespace vm::test
