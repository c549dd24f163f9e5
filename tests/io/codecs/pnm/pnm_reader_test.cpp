#include <gtest/gtest.h>

#include "io/image_io.h"

namespace vm {
namespace {

TEST(Pnm, PlainBitmapTopRowFirst) {
  TIEMemoryStream stream(std::vector<uint8_t>{'P', '1', ' ', '2', ' ', '2', '\n', '0', ' ', '1', ' ', '1', ' ', '0'});
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  ASSERT_TRUE(io.LoadFromStream(stream));
  EXPECT_EQ(bitmap.PixelFormat(), ie1g);
  EXPECT_TRUE(bitmap.GetPixels_ie1g(0, 0));
  EXPECT_FALSE(bitmap.GetPixels_ie1g(1, 0));
  EXPECT_FALSE(bitmap.GetPixels_ie1g(0, 1));
  EXPECT_TRUE(bitmap.GetPixels_ie1g(1, 1));
}

}  // namespace
}  // namespace vm
