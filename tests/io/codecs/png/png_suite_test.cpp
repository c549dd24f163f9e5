// Every PngSuite file decodes to its reference (a flat r, g, b, a array; 16-bit files against
// their 8-bit reduction within one level), in the default layout and in the native one, and
// every corrupt "x" file is refused.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

std::filesystem::path suiteDir() { return corpusDir() / "pngsuite"; }

std::vector<int> readReference(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<int> values;
  std::string token;
  char c;
  while (in.get(c)) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      token += c;
    } else if (!token.empty()) {
      values.push_back(std::stoi(token));
      token.clear();
    }
  }
  return values;
}

// The 8-bit reference of a file: its own JSON, or for 16-bit files the 8-bit reduction (made
// here from the 16-bit values where the suite has none).
std::vector<int> reference8(const std::string& name) {
  const auto json = suiteDir() / "json";
  if (!name.ends_with("16")) return readReference(json / (name + ".json"));
  if (std::filesystem::exists(json / (name + "_to8.json"))) return readReference(json / (name + "_to8.json"));
  std::vector<int> values = readReference(json / (name + ".json"));
  for (int& v : values) v >>= 8;
  return values;
}

// Compares a decoded bitmap (colour through GetPixels, alpha from the plane or 255) with an
// r, g, b, a reference; returns the first difference beyond the tolerance.
std::string compare(const TIEBitmap& bitmap, const std::vector<int>& rgba, int tolerance) {
  if (rgba.size() != size_t(bitmap.Width()) * bitmap.Height() * 4) return "reference size " + std::to_string(rgba.size());
  const TIEBitmap* alpha = bitmap.AlphaChannelOpt();
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TRGB c = bitmap.GetPixels(x, y);
      const int a = alpha ? alpha->GetPixels_ie8(x, y) : 255;
      const int* ref = &rgba[(size_t(y) * bitmap.Width() + x) * 4];
      const int got[4] = {c.r, c.g, c.b, a};
      for (int k = 0; k < 4; ++k)
        if (std::abs(got[k] - ref[k]) > tolerance) {
          std::ostringstream why;
          why << "pixel " << x << "," << y << " channel " << k << ": " << got[k] << " instead of " << ref[k];
          return why.str();
        }
    }
  return {};
}

TEST(PngSuite, EveryFileDecodesToItsReferenceOrIsRefused) {
  ASSERT_TRUE(std::filesystem::is_directory(suiteDir() / "png")) << suiteDir();
  int decoded = 0, refused = 0;
  for (const auto& entry : std::filesystem::directory_iterator(suiteDir() / "png")) {
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    for (bool native : {false, true}) {
      TIEBitmap bitmap;
      TImageIO io(&bitmap);
      io.Params().NativePixelFormat = native;
      const bool ok = io.LoadFromFile(entry.path(), false);
      if (name.starts_with("x")) {
        EXPECT_FALSE(ok);
        EXPECT_FALSE(io.LastError().empty());
        refused += !native;
        continue;
      }
      ASSERT_TRUE(ok) << io.LastError();
      EXPECT_EQ(compare(bitmap, reference8(name), name.ends_with("16") ? 1 : 0), "") << (native ? "native" : "default");
      decoded += !native;
    }
  }
  EXPECT_EQ(decoded, 161);
  EXPECT_EQ(refused, 14);
}

}  // namespace
}  // namespace vm::test
