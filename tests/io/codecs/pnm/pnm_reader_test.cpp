// The anymap reader: every kind (plain and binary bitmaps, grey maps and pixel maps, 8 and 16
// bits), comments, maximum values at and beyond their limits, sizes that cannot be held, and
// files that end early.
#include <gtest/gtest.h>

#include <string>

#include "io/file_types.h"
#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// Fixture that reads bytes as an anymap from memory into one bitmap and one TImageIO. Repeated
// loads in a test reuse both, which lets tests check that a failed read leaves the previous image
// in place and that a new read clears the old comments.
class PnmRead : public ::testing::Test {
 protected:
  bool load(const std::string& bytes, bool native = false) {
    io.Params().NativePixelFormat = native;
    TIEMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return io.LoadFromStream(stream, ioPXM);
  }
  TIEBitmap bitmap;
  TImageIO io{&bitmap};
};

TEST_F(PnmRead, EveryKind) {
  struct Case {
    const char* what;
    std::string bytes;
    bool native;
    TIEPixelFormat format;
    int bits, samples;
    TRGB lastPixel;  // the bottom-right pixel as colour
  };
  // Strings holding binary samples get an explicit length because a zero byte would end a literal
  // early. For example, "P5 2 1 255\n" is 11 characters plus 2 sample bytes, which gives 13. TRGB
  // lists blue first, so the file samples 4 5 6 give {6, 5, 4}. In P1 and P4, 1 is black, so the
  // bottom-right 0 in "010100" is white {255, 255, 255}. In P4 the tenth bit, found in the second
  // byte 0x40, is set, so that pixel is black.
  const Case cases[] = {
      {"P1", "P1\n3 2\n0 1 0\n1 0 1\n", false, ie1g, 1, 1, {0, 0, 0}},
      {"P1 without blanks", "P1 3 2 010100", false, ie1g, 1, 1, {255, 255, 255}},
      {"P2", "P2 2 2 255\n0 10\n20 30\n", false, ie24RGB, 8, 1, {30, 30, 30}},
      {"P2 maximum 1000", "P2 2 1 1000\n0 500\n", false, ie24RGB, 8, 1, {127, 127, 127}},
      {"P3", "P3 2 1 255\n1 2 3 4 5 6\n", false, ie24RGB, 8, 3, {6, 5, 4}},
      {"P4", std::string("P4 10 1\n\x80\x40", 10), false, ie1g, 1, 1, {0, 0, 0}},
      {"P5", std::string("P5 2 1 255\n\x07\x09", 13), false, ie24RGB, 8, 1, {9, 9, 9}},
      {"P5 16 bits", std::string("P5 2 1 65535\n\x12\x34\xAB\xCD", 17), false, ie24RGB, 16, 1, {0xAB, 0xAB, 0xAB}},
      {"P5 16 bits native", std::string("P5 2 1 65535\n\x12\x34\xAB\xCD", 17), true, ie16g, 16, 1, {0xAB, 0xAB, 0xAB}},
      {"P6", std::string("P6 1 1 255\n\x01\x02\x03", 14), false, ie24RGB, 8, 3, {3, 2, 1}},
      {"P6 16 bits", std::string("P6 1 1 65535\n\x01\x02\x03\x04\x05\x06", 19), false, ie24RGB, 16, 3, {5, 3, 1}},
      {"P6 16 bits native", std::string("P6 1 1 65535\n\x01\x02\x03\x04\x05\x06", 19), true, ie48RGB, 16, 3, {5, 3, 1}},
      {"P5 with maximum 256", std::string("P5 1 1 256\n\x01\x00", 13), false, ie24RGB, 16, 1, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    // ASSERT stops the loop at the first case that fails, and the message names the case together
    // with the reader's error.
    ASSERT_TRUE(load(c.bytes, c.native)) << c.what << ": " << io.LastError();
    EXPECT_EQ(bitmap.PixelFormat(), c.format) << c.what;
    EXPECT_EQ(io.Params().BitsPerSample, c.bits) << c.what;
    EXPECT_EQ(io.Params().SamplesPerPixel, c.samples) << c.what;
    // Width and OriginalHeight in the parameters must agree with the loaded bitmap for every kind.
    EXPECT_EQ(io.Params().Width, bitmap.Width());
    EXPECT_EQ(io.Params().OriginalHeight, bitmap.Height());
    EXPECT_EQ(io.Params().ImageCount(), 1);
    // Every case expects 300 dots per inch, because the parameters still report a resolution for
    // these files.
    EXPECT_EQ(io.Params().DpiX(), 300);
    EXPECT_EQ(io.Params().FileType, ioPXM);
    EXPECT_EQ(bitmap.GetPixels(bitmap.Width() - 1, bitmap.Height() - 1), c.lastPixel) << c.what;
  }
}

TEST_F(PnmRead, PlainBitmapRowsStartAtTheTop) {
  // In the bitmap true is white and in the file 1 is black. The rows 0 1 and 1 0 therefore give
  // white, black on top and black, white below.
  ASSERT_TRUE(load("P1 2 2 0 1 1 0"));
  EXPECT_TRUE(bitmap.GetPixels_ie1g(0, 0)) << "0 is white";
  EXPECT_FALSE(bitmap.GetPixels_ie1g(1, 0));
  EXPECT_FALSE(bitmap.GetPixels_ie1g(0, 1));
  EXPECT_TRUE(bitmap.GetPixels_ie1g(1, 1));
}

TEST_F(PnmRead, SixteenBitNativeSamplesScaleToTheFullRange) {
  // With maximum 1000, the sample 0x03E8 = 1000 becomes 65535, and 0x01F4 = 500 becomes Trunc(500
  // x 65535 / 1000) = 32767. In the next file, 0x0064 = 100 of 300 becomes 21845.
  ASSERT_TRUE(load(std::string("P6 1 1 1000\n\x03\xE8\x01\xF4\x00\x00", 18), true));
  EXPECT_EQ(bitmap.GetPixels_ie48RGB(0, 0), (TRGB48{65535, 32767, 0}));
  ASSERT_TRUE(load(std::string("P5 1 1 300\n\x00\x64", 13), true));
  EXPECT_EQ(bitmap.GetPixels_ie16g(0, 0), 100 * 65535 / 300);
}

TEST_F(PnmRead, SmallMaximumsScaleByTruncation) {
  ASSERT_TRUE(load(std::string("P5 3 1 15\n\x0F\x03\x00", 13)));
  EXPECT_EQ(bitmap.GetPixels(0, 0).r, 255);
  EXPECT_EQ(bitmap.GetPixels(1, 0).r, 51) << "Trunc(3 / 15 x 255)";
  EXPECT_EQ(bitmap.GetPixels(2, 0).r, 0);
  // With maximum 254, the sample 254 becomes 255, 127 becomes Trunc(127 x 255 / 254) = 127, and 1
  // becomes 1. Blue comes first in TRGB.
  ASSERT_TRUE(load(std::string("P6 1 1 254\n\xFE\x7F\x01", 14)));
  EXPECT_EQ(bitmap.GetPixels(0, 0), (TRGB{1, 127, 255}));
}

TEST_F(PnmRead, SamplesAboveTheMaximumCountAsTheMaximum) {
  struct Case {
    const char* what;
    std::string bytes;
    uint8_t grey;
  };
  // 0xC8 = 200 is above the maximum of 100, so it counts as 255. A text token with too many digits
  // is clamped rather than rejected, while one that is not a number reads as 0 and the load still
  // succeeds.
  const Case cases[] = {
      {"binary byte", std::string("P5 1 1 100\n\xC8", 12), 255},
      {"binary word", std::string("P5 1 1 1000\n\xFF\xFF", 14), 255},
      {"text", "P2 1 1 255 300", 255},
      {"text with too many digits", "P2 1 1 255 99999999999999999999999", 255},
      {"text that is no number", "P2 1 1 255 12ab", 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(load(c.bytes)) << c.what;
    EXPECT_EQ(bitmap.GetPixels(0, 0).g, c.grey) << c.what;
  }
  // Natively, the same out-of-range word clamps to the 16-bit top, 65535.
  ASSERT_TRUE(load(std::string("P5 1 1 1000\n\xFF\xFF", 14), true));
  EXPECT_EQ(bitmap.GetPixels_ie16g(0, 0), 65535);
}

TEST_F(PnmRead, CommentsAreKeptTrimmedInFileOrder) {
  // A comment ends at LF or CR, can start right after a token with no blank before it, and treats
  // a later # as text. Leading and trailing blanks and tabs are trimmed. The pixel data 7 8 must
  // still be read after all of them.
  ASSERT_TRUE(load("P2\n#   spaced out\t \n# second#with hash\r2#right after a token\n 1 # between\n255\n7 8"));
  EXPECT_EQ(io.Params().PXM_Comments,
            (std::vector<std::string>{"spaced out", "second#with hash", "right after a token", "between"}));
  EXPECT_EQ(bitmap.Width(), 2);
  EXPECT_EQ(bitmap.GetPixels(1, 0).g, 8);
  ASSERT_TRUE(load("P5 1 1 255\n\x05"));
  EXPECT_TRUE(io.Params().PXM_Comments.empty()) << "a new read clears them";
}

TEST_F(PnmRead, BinaryDataStartsAfterOneSeparator) {
  // The separator after the maximum is a space; the next byte, a blank too, is a sample.
  ASSERT_TRUE(load(std::string("P5 2 1 255  \x09", 13)));
  // The second space, code 32, is the first sample, and the tab, code 9, is the second.
  EXPECT_EQ(bitmap.GetPixels(0, 0).g, ' ');
  EXPECT_EQ(bitmap.GetPixels(1, 0).g, 9);
}

TEST_F(PnmRead, HeadersThatCannotBeReadFailAndKeepTheImage) {
  // A valid 2 by 2 image is loaded first, so every failing case can check that it is still there
  // afterwards.
  ASSERT_TRUE(load("P5 2 2 255\n\x01\x02\x03\x04"));
  struct Case {
    const char* what;
    std::string bytes;
  };
  // 4294967297 is 2^32 + 1, so a width cut to 32 bits would wrap to 1 and look valid. 2000000 x
  // 2000000 is 4 x 10^12 pixels.
  const Case cases[] = {
      {"no magic", "hello"},
      {"magic P7", "P7 1 1 255\n\x00"},
      {"width 0", "P5 0 1 255\n"},
      {"height not a number", "P5 1 x 255\n\x00"},
      {"maximum 0", "P2 1 1 0 0"},
      {"maximum 0, binary", std::string("P5 1 1 0\n\x00", 10)},
      {"maximum above 65535", "P6 1 1 65536\n\x00\x00\x00\x00\x00\x00"},
      {"no maximum", "P5 4 4"},
      {"empty", ""},
      {"size with too many digits", "P4 99999999999999999999999 1\n"},
      {"size beyond the pixel budget", "P4 2000000 2000000\n"},
      {"width beyond 32 bits", "P4 4294967297 1\n"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(load(c.bytes)) << c.what;
    // A failed header leaves io aborting with a non-empty error message.
    EXPECT_TRUE(io.Aborting()) << c.what;
    EXPECT_FALSE(io.LastError().empty()) << c.what;
    EXPECT_EQ(bitmap.Width(), 2) << c.what << ": the previous image stays";
  }
  EXPECT_FALSE(load("P4 2000000 2000000\n"));
  // Only a size over the pixel budget gives an error message containing "limit".
  EXPECT_NE(io.LastError().find("limit"), std::string::npos) << "over the limit is told apart: " << io.LastError();
}

TEST_F(PnmRead, AFileThatEndsEarlyLoadsWhatItHolds) {
  struct Case {
    const char* what;
    std::string bytes;
    TRGB first, last;  // the first pixel (in the file) and the last (missing)
  };
  // Missing data read as zero. Zero is black in grey and pixel maps but white in bitmaps, so P4
  // and P1 end with white. A lone final byte 0x80 becomes 0x8000, and 32768 x 255 / 65535
  // truncates to 127. An unfinished P6 pixel keeps its red 4, shown last in TRGB.
  const Case cases[] = {
      {"P6", std::string("P6 2 2 255\n\x01\x02\x03\x04", 15), {3, 2, 1}, {0, 0, 0}},
      {"P6 mid-pixel", std::string("P6 2 1 255\n\x01\x02\x03\x04", 15), {3, 2, 1}, {0, 0, 4}},
      {"P5 16 bits mid-sample", std::string("P5 2 1 65535\n\xFF\xFF\x80", 16), {255, 255, 255}, {127, 127, 127}},
      {"P4", std::string("P4 9 2\n\x00", 8), {255, 255, 255}, {255, 255, 255}},
      {"P2", "P2 2 2 255 10 20 30", {10, 10, 10}, {0, 0, 0}},
      {"P3", "P3 2 1 255 1 2 3 4", {3, 2, 1}, {0, 0, 4}},
      {"P1", "P1 3 2 1 1", {0, 0, 0}, {255, 255, 255}},
      {"P6 header only", "P6 3 3 255\n", {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(load(c.bytes)) << c.what << ": " << io.LastError();
    EXPECT_EQ(bitmap.GetPixels(0, 0), c.first) << c.what;
    EXPECT_EQ(bitmap.GetPixels(bitmap.Width() - 1, bitmap.Height() - 1), c.last) << c.what;
  }
}

TEST_F(PnmRead, PreviewReadsTheHeaderOnly) {
  // The stream holds the header only, with no pixel bytes, and ParamsFromStream must still fill in
  // the size.
  TIEMemoryStream stream(std::vector<uint8_t>{'P', '6', ' ', '7', ' ', '5', ' ', '2', '5', '5', '\n'});
  ASSERT_TRUE(io.ParamsFromStream(stream, ioPXM));
  EXPECT_EQ(io.Params().Width, 7);
  EXPECT_EQ(io.Params().Height, 5);
  // Reading the parameters does not touch the bitmap.
  EXPECT_TRUE(bitmap.IsEmpty());
}

TEST_F(PnmRead, ReportsProgressPerRow) {
  std::vector<int> reports;
  io.OnProgress = [&](void*, int per) { reports.push_back(per); };
  ASSERT_TRUE(load("P2 1 3 255 1 2 3"));
  // For 3 rows the reports are 1 x 100 / 3 = 33, then 66 and 100, followed by one more 100 when
  // the read finishes.
  EXPECT_EQ(reports, (std::vector<int>{33, 66, 100, 100})) << "Trunc(rows x 100 / height), then the finish";
}

}  // namespace
}  // namespace vm::test
