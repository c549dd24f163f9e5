/*
 * Checks row lengths in bytes: each row's bits are rounded up to whole four-byte groups, so 33
 * one-bit pixels need 5 bytes and get 8, and 5 ie48RGB pixels need 30 and get 32.
 */
#include <gtest/gtest.h>

#include "image/bitmap.h"

namespace vm {
namespace {

TEST(Bitmap, RowsArePaddedToFourBytes) {
  struct Case {
    int width;
    TIEPixelFormat format;
    int64_t rowLen;
  };
  for (const Case& c : {Case{1, ie1g, 4}, Case{33, ie1g, 8}, Case{3, ie24RGB, 12}, Case{5, ie48RGB, 32},
                        Case{7, ie8p, 8}, Case{3, ie16g, 8}, Case{2, ieCIELab, 8}, Case{1, ie32RGB, 4}}) {
    TIEBitmap bitmap(c.width, 2, c.format);
    EXPECT_EQ(bitmap.RowLen(), c.rowLen) << pixelFormatName(c.format) << " x " << c.width;
  }
}

}  // namespace
}  // namespace vm
