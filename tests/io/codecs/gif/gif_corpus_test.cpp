// The GIF conformance suite: every frame of every file, loaded by index through the engine,
// composes to exactly its reference rendering (colour where the reference is opaque, and the
// same transparency); playing the file frame by frame gives the same pictures.
#include <gtest/gtest.h>

#include "io/codecs/gif/gif_animation.h"
#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

struct Rgba {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;  // r, g, b, a
};

// A reference PNG decoded by ImageMagick.
Rgba readReference(const std::filesystem::path& png, const ScratchDir& dir) {
  const auto raw = dir / "ref.rgba";
  const auto size = run({"/usr/bin/identify", "-format", "%w %h", png.string()});
  Rgba image;
  std::sscanf(size.output.c_str(), "%d %d", &image.width, &image.height);
  EXPECT_EQ(run({"/usr/bin/convert", png.string(), "-depth", "8", ("rgba:" + raw.string())}).exitCode, 0);
  image.bytes = readFile(raw);
  return image;
}

// Pixels that differ: the colour where the reference is opaque, the transparency everywhere.
int differences(const TIEBitmap& bitmap, const Rgba& ref) {
  if (bitmap.Width() != ref.width || bitmap.Height() != ref.height) return -1;
  TIEBitmap rgb(bitmap);
  rgb.SetPixelFormat(ie24RGB);
  int wrong = 0;
  for (int y = 0; y < ref.height; ++y) {
    for (int x = 0; x < ref.width; ++x) {
      const uint8_t* r = &ref.bytes[(size_t(y) * ref.width + x) * 4];
      const int alpha = bitmap.HasAlphaChannel() ? bitmap.AlphaChannelOpt()->Scanline(y)[x] : 255;
      const TRGB c = rgb.GetPixels_ie24RGB(x, y);
      if (alpha != r[3] || (r[3] == 255 && (c.r != r[0] || c.g != r[1] || c.b != r[2]))) ++wrong;
    }
  }
  return wrong;
}

bool sameWithAlpha(const TIEBitmap& a, const TIEBitmap& b) {
  if (!samePixels(a, b) || a.HasAlphaChannel() != b.HasAlphaChannel()) return false;
  return !a.HasAlphaChannel() || samePixels(*a.AlphaChannelOpt(), *b.AlphaChannelOpt());
}

TEST(GifCorpus, EveryFrameComposesToItsReference) {
  const auto folder = corpusDir() / "gif-test-suite" / "gifs";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  int files = 0, frames = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".gif") continue;
    ++files;
    const std::string name = entry.path().stem().string();
    GifAnimation player;
    ASSERT_TRUE(player.open(entry.path())) << name;
    for (int k = 0; k < player.frameCount(); ++k) {
      SCOPED_TRACE(name + " frame " + std::to_string(k));
      auto reference = folder / "frames" / (name + "-" + std::to_string(k) + ".png");
      if (!std::filesystem::exists(reference)) reference = folder / "frames" / (name + ".png");
      ASSERT_TRUE(std::filesystem::exists(reference));
      ScratchDir dir;
      const Rgba ref = readReference(reference, dir);

      TIEBitmap direct;
      TImageIO io(&direct);
      io.Params().SetImageIndex(k);
      ASSERT_TRUE(io.LoadFromFile(entry.path(), 0)) << io.LastError();
      EXPECT_EQ(io.Params().ImageCount(), player.frameCount());
      EXPECT_EQ(io.Params().GIF_ImageIndex, k);
      EXPECT_EQ(differences(direct, ref), 0);

      TIEBitmap played;
      ASSERT_TRUE(player.frame(k, played)) << player.lastError();
      EXPECT_TRUE(sameWithAlpha(played, direct));
      ++frames;
    }
  }
  EXPECT_EQ(files, 13);
  EXPECT_EQ(frames, 46);
}

}  // namespace
}  // namespace vm::test
