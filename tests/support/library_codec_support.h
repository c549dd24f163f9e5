// Helpers for the tests of the codecs that bind outside libraries (WebP, AVIF, HEIF, JPEG XL,
// camera raw, SVG): inputs for their reference tools written by our PNG writer, loads from
// files with options, and the differences that lossless and lossy round trips are held to.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "io/file_types.h"
#include "support/raster_test_support.h"

namespace vm::test {

// A picture lossy encoders can keep well: smooth gradients with a few hard edges.
inline TIEBitmap smoothPicture(int width, int height) {
  TIEBitmap b(width, height, ie24RGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool square = (x / 16 + y / 16) % 5 == 0;
      b.SetPixels_ie24RGB(x, y, TRGB{uint8_t(square ? 30 : 255 * y / height), uint8_t(128 + 100 * std::sin(x / 9.0)),
                                     uint8_t(square ? 220 : 255 * x / width)});
    }
  return b;
}

// An alpha plane with every level, in diagonal bands.
inline void addAlphaBands(TIEBitmap& bitmap) {
  TIEBitmap* alpha = bitmap.AlphaChannel();
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) alpha->SetPixels_ie8(x, y, uint8_t((x * 7 + y * 3) & 255));
}

// Writes a PNG (with the alpha plane, where there is one) for a tool to read.
inline void writePng(const TIEBitmap& bitmap, const std::filesystem::path& path) {
  TIEBitmap copy(bitmap);
  TImageIO io(&copy);
  ASSERT_TRUE(io.SaveToFile(path, ioPNG)) << io.LastError();
}

// A file through content detection, with the parameters `setup` sets first.
inline LoadedImage loadFile(const std::filesystem::path& path, const std::function<void(TIOParams&)>& setup = {}) {
  return loadBytes(readFile(path), ioUnknown, setup);
}

// Runs a reference tool; a failure names the command.
inline void runTool(const std::vector<std::string>& argv) {
  const auto result = run(argv);
  std::string command;
  for (const auto& a : argv) command += a + " ";
  ASSERT_EQ(result.exitCode, 0) << command;
}

// The largest difference of any colour sample, and of alpha (missing planes count as opaque).
inline int largestDifference(const TIEBitmap& a, const TIEBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 1 << 20;
  int largest = 0;
  const auto alphaOf = [](const TIEBitmap& bitmap, int x, int y) {
    return bitmap.AlphaChannelOpt() ? bitmap.AlphaChannelOpt()->GetPixels_ie8(x, y) : 255;
  };
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TRGB p = a.GetPixels(x, y), q = b.GetPixels(x, y);
      largest = std::max({largest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b),
                          std::abs(alphaOf(a, x, y) - alphaOf(b, x, y))});
    }
  return largest;
}

// The peak signal-to-noise ratio of the colours in decibels (100 for equal pictures).
inline double psnr(const TIEBitmap& a, const TIEBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 0;
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TRGB p = a.GetPixels(x, y), q = b.GetPixels(x, y);
      for (int d : {p.r - q.r, p.g - q.g, p.b - q.b}) sum += double(d) * d;
    }
  const double mse = sum / (3.0 * a.Width() * a.Height());
  return mse == 0 ? 100 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace vm::test
