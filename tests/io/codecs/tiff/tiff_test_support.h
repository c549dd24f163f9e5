// Helpers of the TIFF tests: pixels as plain bytes for comparing with what outside tools
// decode, loading and saving through the engine with TIFF parameters.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "image/row_convert.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {

// r, g, b, a bytes of every pixel (a is 255 without an alpha plane).
inline std::vector<uint8_t> rgbaBytes(const TIEBitmap& bitmap) {
  std::vector<uint8_t> out;
  out.reserve(size_t(bitmap.Width()) * size_t(bitmap.Height()) * 4);
  std::vector<TRGB> row(static_cast<size_t>(bitmap.Width()));
  RowContext ctx;
  ctx.palette = bitmap.PaletteBuffer();
  const TIEBitmap* alpha = bitmap.AlphaChannelOpt();
  for (int y = 0; y < bitmap.Height(); ++y) {
    rowToRGB24(bitmap.PixelFormat(), bitmap.Scanline(y), row.data(), bitmap.Width(), ctx);
    for (int x = 0; x < bitmap.Width(); ++x)
      out.insert(out.end(), {row[size_t(x)].r, row[size_t(x)].g, row[size_t(x)].b, alpha ? alpha->Scanline(y)[x] : uint8_t(255)});
  }
  return out;
}

// The file's first image as ImageMagick decodes it: 8-bit samples in the order of `map`
// ("rgba", "gray", "cmyk"), or 16-bit little-endian words with depth 16.
inline std::vector<uint8_t> magickBytes(const std::filesystem::path& file, const std::string& map = "rgba", int depth = 8) {
  const CommandResult r = run({"/usr/bin/convert", file.string() + "[0]", "-depth", std::to_string(depth), "-endian", "LSB",
                               map + ":-"});
  EXPECT_EQ(r.exitCode, 0) << file;
  return std::vector<uint8_t>(r.output.begin(), r.output.end());
}

// The largest difference between two byte vectors of the same size (256 when the sizes differ).
inline int maxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  return worst;
}

// Runs an outside tool by name from /usr/bin; fails the test when it fails.
inline std::string tool(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  args[0] = "/usr/bin/" + args[0];
  const CommandResult r = run(args);
  EXPECT_EQ(r.exitCode, 0) << args[0] << " " << (args.size() > 1 ? args[1] : "");
  return r.output;
}

// Loads page `page` of a TIFF file.
inline bool loadTIFF(const std::filesystem::path& file, TIEBitmap& bitmap, TIOParams* params = nullptr, int page = 0,
                     bool native = false) {
  TImageIO io(&bitmap);
  io.Params().SetImageIndex(page);
  io.Params().NativePixelFormat = native;
  const bool ok = io.LoadFromFile(file, ioTIFF);
  EXPECT_TRUE(ok) << file << ": " << io.LastError();
  if (params) *params = io.Params();
  return ok;
}

}  // namespace vm::test
