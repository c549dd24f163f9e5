// Helpers for the raster codecs' tests: loading bytes or files through the engine, the image
// and alpha channel as ImageMagick decodes them (read back as ie24RGB through our PPM reader),
// and a channel-by-channel comparison.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {

// The outcome of a load from bytes: the bitmap, the parameters and the error text.
struct LoadedImage {
  bool ok = false;
  std::unique_ptr<TIEBitmap> bitmap = std::make_unique<TIEBitmap>();
  TIOParams params;
  std::string error;
};

inline LoadedImage loadBytes(const std::vector<uint8_t>& bytes, int fileType,
                             const std::function<void(TIOParams&)>& setup = {}) {
  LoadedImage result;
  TImageIO io(result.bitmap.get());
  if (setup) setup(io.Params());
  TIEMemoryStream stream = TIEMemoryStream::View(bytes);
  result.ok = io.LoadFromStream(stream, fileType);
  result.params = io.Params();
  result.error = io.LastError();
  return result;
}

// `bitmap` saved as `fileType` with the parameters `setup` sets: the bytes, or empty when the
// save fails (a test failure, unless `error` takes the reason).
inline std::vector<uint8_t> saveBytes(TIEBitmap& bitmap, int fileType, const std::function<void(TIOParams&)>& setup,
                                      std::string* error = nullptr) {
  TImageIO io(&bitmap);
  if (setup) setup(io.Params());
  TIEMemoryStream stream;
  if (!io.SaveToStream(stream, fileType)) {
    if (error) *error = io.LastError();
    else ADD_FAILURE() << io.LastError();
    return {};
  }
  return stream.TakeData();
}

// `colours` distinct colours in vertical stripes `stripe` pixels wide, shifted by one per row:
// runs and changes for the run-length encoders.
inline TIEBitmap colourStripes(int width, int height, int colours, int stripe) {
  TIEBitmap b(width, height, ie24RGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int i = (x / stripe + y) % colours;
      b.SetPixels(x, y, TRGB{uint8_t(i * 53), uint8_t(200 - i * 7), uint8_t(i * 13)});
    }
  return b;
}

// Loads `path` (format from its content, else `fileType`) and converts it to ie24RGB. An empty
// bitmap when the load fails.
inline TIEBitmap loadRGB(const std::filesystem::path& path, int fileType = 0,
                         const std::function<void(TIOParams&)>& setup = {}) {
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  if (setup) setup(io.Params());
  const bool ok = fileType ? io.LoadFromFile(path, fileType) : io.LoadFromFileAuto(path);
  if (!ok) {
    ADD_FAILURE() << path << ": " << io.LastError();
    return TIEBitmap();
  }
  bitmap.SetPixelFormat(ie24RGB);
  return bitmap;
}

// The alpha channel as a grey ie24RGB image (empty without one).
inline TIEBitmap alphaAsRGB(const TIEBitmap& bitmap) {
  if (!bitmap.HasAlphaChannel()) return TIEBitmap();
  TIEBitmap alpha(*bitmap.AlphaChannelOpt());
  alpha.SetPixelFormat(ie24RGB);
  return alpha;
}

// The image, or with `alpha` its alpha channel, as ImageMagick's convert decodes `source`,
// with `options` before the output.
inline TIEBitmap decodedByImageMagick(const ScratchDir& dir, const std::string& source, bool alpha = false,
                                      const std::vector<std::string>& options = {}) {
  const auto ppm = dir / "imagemagick.ppm";
  std::vector<std::string> args = {"/usr/bin/convert", source};
  args.insert(args.end(), options.begin(), options.end());
  if (alpha) args.insert(args.end(), {"-alpha", "extract"});
  args.insert(args.end(), {"-depth", "8", "ppm:" + ppm.string()});
  EXPECT_EQ(run(args).exitCode, 0) << source;
  return loadRGB(ppm);
}

// The image as a netpbm converter (bmptopnm, pcxtoppm, tgatoppm...) decodes `file`, its PNM
// output read back as ie24RGB.
inline TIEBitmap decodedByNetpbm(const ScratchDir& dir, const std::string& tool, const std::filesystem::path& file) {
  const CommandResult result = run({tool, file.string()});
  EXPECT_EQ(result.exitCode, 0) << tool << " " << file;
  if (result.exitCode != 0) return TIEBitmap();
  writeFile(dir / "netpbm.pnm", result.output);
  return loadRGB(dir / "netpbm.pnm");
}

// The largest difference of one channel between two ie24RGB images; -1 when their sizes differ.
inline int maxChannelDifference(const TIEBitmap& a, const TIEBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != ie24RGB || b.PixelFormat() != ie24RGB)
    return -1;
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TRGB p = a.GetPixels_ie24RGB(x, y), q = b.GetPixels_ie24RGB(x, y);
      worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    }
  return worst;
}

}  // namespace vm::test
