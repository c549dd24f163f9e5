// The WebP reader on damaged and hostile data: every failure is a clean one, never a picture
// reported as read.
#include <gtest/gtest.h>

#include "io/codecs/webp/webp_format.h"
#include "support/library_codec_support.h"

namespace vm::test {
namespace {

// The picture is 64x40, which is 2560 pixels, encoded losslessly by our own writer. It is the
// undamaged baseline for the damage cases and the budget test.
std::vector<uint8_t> losslessFile() {
  TIEBitmap picture = smoothPicture(64, 40);
  return saveBytes(picture, ioWEBP, [](TIOParams& p) { p.WEBP_Lossless = true; });
}

TEST(WebPReader, DamagedFilesFailWithoutAPicture) {
  const std::vector<uint8_t> good = losslessFile();
  // The damage cases only mean something if the undamaged bytes load.
  ASSERT_TRUE(loadBytes(good, ioWEBP).ok);
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // The 4 GB case sets bytes 16 to 19 to 0xFF. These hold the little-endian size of the first
  // chunk after the 12-byte RIFF header and that chunk's tag.
  const Case cases[] = {
      {"cut in the middle", [](auto& b) { b.resize(b.size() / 2); }},
      {"cut after the header", [](auto& b) { b.resize(20); }},
      {"no bytes", [](auto& b) { b.clear(); }},
      {"data zeroed", [](auto& b) { std::fill(b.begin() + 30, b.end(), 0); }},
      {"a chunk claiming 4 GB", [](auto& b) { b[16] = b[17] = b[18] = b[19] = 0xFF; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages a fresh copy, so the damage never accumulates across cases.
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    const LoadedImage loaded = loadBytes(bytes, ioWEBP);
    EXPECT_FALSE(loaded.ok);
    // A failure has to carry a message as well as ok being false.
    EXPECT_FALSE(loaded.error.empty());
  }
}

TEST(WebPReader, APictureBeyondTheBudgetIsRefusedBeforeDecoding) {
  SettingsGuard settings;
  const std::vector<uint8_t> bytes = losslessFile();
  // The budget is 2559 pixels, one fewer than the 2560 that the 64x40 picture needs.
  IEGlobalSettings().MaxImagePixels = 64 * 40 - 1;
  const LoadedImage loaded = loadBytes(bytes, ioWEBP);
  EXPECT_FALSE(loaded.ok);
  EXPECT_EQ(loaded.params.Width, 64) << "the header is described";
}

TEST(WebPReader, AnAbortStopsTheDecoder) {
  const std::vector<uint8_t> bytes = losslessFile();
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  // The first progress report asks for an abort, so the load must return false.
  io.OnProgress = [&](void*, int) { io.SetAborting(true); };
  TIEMemoryStream stream = TIEMemoryStream::View(bytes);
  EXPECT_FALSE(io.LoadFromStream(stream, ioWEBP));
}

TEST(WebPReader, RowsLandTheRightWayUpWhateverTheStorage) {
  // The reader decodes straight into the bitmap's memory, which is stored bottom up.
  TIEBitmap picture(5, 4, ie24RGB);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) picture.SetPixels_ie24RGB(x, y, TRGB{uint8_t(x * 40), uint8_t(y * 60), 7});
  const auto bytes = saveBytes(picture, ioWEBP, [](TIOParams& p) { p.WEBP_Lossless = true; });
  const LoadedImage loaded = loadBytes(bytes, ioWEBP);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_TRUE(samePixels(*loaded.bitmap, picture));
}

}  // namespace
}  // namespace vm::test
