// Every PngSuite file decodes to its reference (an r, g, b, a PAM image; 16-bit files against
// their 8-bit reduction within one level), in the default layout and in the native one, and
// every corrupt "x" file is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

std::filesystem::path suiteDir() { return corpusDir() / "pngsuite"; }

// A reference image: r, g, b, a samples row by row from the top, up to `maxval` each.
struct Reference {
  int width = 0, height = 0, maxval = 0;
  std::vector<int> rgba;
};

// Reads a PAM file of RGB_ALPHA tuples, 8 or 16 bits a sample; empty when it is anything else.
Reference readReference(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic, key, tupleType;
  Reference ref;
  int depth = 0;
  in >> magic;
  while (magic == "P7" && in >> key && key != "ENDHDR") {
    if (key == "WIDTH") in >> ref.width;
    else if (key == "HEIGHT") in >> ref.height;
    else if (key == "DEPTH") in >> depth;
    else if (key == "MAXVAL") in >> ref.maxval;
    else if (key == "TUPLTYPE") in >> tupleType;
  }
  if (key != "ENDHDR" || in.get() != '\n' || depth != 4 || tupleType != "RGB_ALPHA" || (ref.maxval != 255 && ref.maxval != 65535) ||
      ref.width <= 0 || ref.height <= 0)
    return {};
  const int bytesPerSample = ref.maxval > 255 ? 2 : 1;
  ref.rgba.resize(size_t(ref.width) * ref.height * 4);
  for (int& v : ref.rgba) {
    v = 0;
    for (int b = 0; b < bytesPerSample; ++b) v = v << 8 | in.get();
  }
  if (!in) return {};
  return ref;
}

// The 8-bit reference of a file: its own, or for 16-bit files the suite's 8-bit reduction
// (made here from the 16-bit values where the suite has none).
Reference reference8(const std::string& name) {
  const auto folder = suiteDir() / "reference";
  const auto reduced = folder / (name + "_to8.pam");
  Reference ref = readReference(std::filesystem::exists(reduced) ? reduced : folder / (name + ".pam"));
  if (ref.maxval == 65535) {
    for (int& v : ref.rgba) v >>= 8;
    ref.maxval = 255;
  }
  return ref;
}

// Compares a decoded bitmap (colour through GetPixels, alpha from the plane or 255) with an
// 8-bit r, g, b, a reference; returns the first difference beyond the tolerance.
std::string compare(const TIEBitmap& bitmap, const Reference& ref, int tolerance) {
  if (ref.maxval != 255 || ref.width != bitmap.Width() || ref.height != bitmap.Height())
    return "reference of " + std::to_string(ref.width) + " x " + std::to_string(ref.height) + ", maxval " + std::to_string(ref.maxval);
  const TIEBitmap* alpha = bitmap.AlphaChannelOpt();
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TRGB c = bitmap.GetPixels(x, y);
      const int a = alpha ? alpha->GetPixels_ie8(x, y) : 255;
      const int* expected = &ref.rgba[(size_t(y) * bitmap.Width() + x) * 4];
      const int got[4] = {c.r, c.g, c.b, a};
      for (int k = 0; k < 4; ++k)
        if (std::abs(got[k] - expected[k]) > tolerance) {
          std::ostringstream why;
          why << "pixel " << x << "," << y << " channel " << k << ": " << got[k] << " instead of " << expected[k];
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
