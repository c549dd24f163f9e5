// The anymap writer: the kind it picks from the parameters and the bitmap, the exact header
// text, the sample encoding of each kind, and the rule that a stream never receives 16-bit
// colour while a file does.
#include <gtest/gtest.h>

#include <string>

#include "io/file_types.h"
#include "io/image_io.h"
#include "support/test_support.h"

namespace vm::test {
namespace {

// Byte vectors are turned into strings so that expected output can be written as string literals,
// and a mismatch prints as text.
std::string bytesOf(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Writes `bitmap` with the given parameters to a memory stream and returns the bytes.
std::string written(const TIEBitmap& bitmap, int bits, int samples, std::vector<std::string> comments = {}) {
  // TImageIO takes a non-const bitmap, so the caller's const bitmap is copied and the copy is
  // written.
  TIEBitmap copy(bitmap);
  TImageIO io(&copy);
  io.Params().BitsPerSample = bits;
  io.Params().SamplesPerPixel = samples;
  io.Params().PXM_Comments = std::move(comments);
  TIEMemoryStream stream;
  // This writes to a stream, not a file. For 16-bit colour the two give different bytes, as
  // WideColourIsSixteenBitOnlyInFiles shows.
  EXPECT_TRUE(io.SaveToStream(stream, ioPXM)) << io.LastError();
  return bytesOf(stream.Data());
}

TIEBitmap colourPixels() {
  // TRGB lists blue first, so the first pixel has red 10, green 20, blue 30, written to the file
  // as 0A 14 1E.
  TIEBitmap b(2, 1, ie24RGB);
  b.SetPixels_ie24RGB(0, 0, TRGB{30, 20, 10});
  b.SetPixels_ie24RGB(1, 0, TRGB{255, 255, 255});
  return b;
}

TEST(PnmWrite, TheKindFollowsTheParametersAndTheBitmap) {
  TIEBitmap bits(2, 1, ie1g);
  bits.SetPixels_ie1g(0, 0, true);
  bits.SetPixels_ie1g(1, 0, false);
  struct Case {
    const char* what;
    const TIEBitmap& bitmap;
    int bits, samples;
    std::string expected;
  };
  const TIEBitmap colour = colourPixels();
  // The grey of the first pixel is (21 x 10 + 71 x 20 + 8 x 30) / 100 = 1870 / 100 = 18.
  const int grey = (21 * 10 + 71 * 20 + 8 * 30) / 100;
  // The cases cover these rules. A bilevel bitmap is written as P4 whatever the parameters. Asking
  // for 1 bit turns a colour bitmap into a bitmap, with black set to 1, so the dark first pixel
  // gives 0x80. Asking for 16-bit colour doubles each byte (x 257). Asking for 16-bit grey gives
  // 8-bit colour. "P4 2 1\n" is 7 bytes plus 1 data byte, which gives 8.
  const Case cases[] = {
      {"bilevel bitmap", bits, 8, 3, std::string("P4 2 1\n\x40", 8)},
      {"bilevel parameters (dark first pixel below the average)", colour, 1, 1, std::string("P4 2 1\n\x80", 8)},
      {"grey parameters", colour, 8, 1, std::string("P5 2 1 255\n") + char(grey) + "\xFF"},
      {"16-bit colour from 8 bits", colour, 16, 3,
       std::string("P6 2 1 65535\n\x0A\x0A\x14\x14\x1E\x1E\xFF\xFF\xFF\xFF\xFF\xFF", 25)},
      {"8-bit colour", colour, 8, 3, std::string("P6 2 1 255\n\x0A\x14\x1E\xFF\xFF\xFF", 17)},
      {"16-bit grey is not a kind", colour, 16, 1, std::string("P6 2 1 255\n\x0A\x14\x1E\xFF\xFF\xFF", 17)},
  };
  for (const Case& c : cases) EXPECT_EQ(written(c.bitmap, c.bits, c.samples), c.expected) << c.what;
}

TEST(PnmWrite, CommentsGoBetweenTheMagicAndTheSize) {
  const TIEBitmap colour = colourPixels();
  // Comments come after "P5 " and a line break, each on its own "# " line, with an empty line
  // between two comments.
  const std::string header = "P5 \n# one\n\n# two words\n2 1 255\n";
  EXPECT_EQ(written(colour, 8, 1, {"one", "two words"}).substr(0, header.size()), header);
  // A comment with a line break cannot end the comment early and spill into the header.
  const std::string text = written(colour, 8, 1, {"first\nsecond"});
  const std::string split = "P5 \n# first\n\n# second\n2 1 255\n";
  EXPECT_EQ(text.substr(0, split.size()), split);
  TIEBitmap back;
  TImageIO io(&back);
  TIEMemoryStream stream(std::vector<uint8_t>(text.begin(), text.end()));
  ASSERT_TRUE(io.LoadFromStream(stream));
  EXPECT_EQ(io.Params().PXM_Comments, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(back.Width(), 2);
}

TEST(PnmWrite, HeaderOfALargeImageWithoutComments) {
  TIEBitmap big(640, 480, ie24RGB);
  big.Fill(0);
  // "P6 640 480 255\n" is exactly 15 characters, so the whole header is compared.
  EXPECT_EQ(written(big, 8, 3).substr(0, 15), "P6 640 480 255\n");
}

TEST(PnmWrite, BitmapRowsAreInvertedAndPaddedWithZeros) {
  TIEBitmap bits(11, 2, ie1g);
  bits.Fill(1);  // white
  bits.SetPixels_ie1g(10, 1, false);
  const std::string text = written(bits, 1, 1);
  // "P4 11 2\n" is 8 bytes. Each 11-pixel row is padded to 2 bytes, so the two rows add 4.
  ASSERT_EQ(text.size(), 8u + 4u);
  // The only black pixel, x = 10 in the second row, is the third bit of that row's second byte,
  // which gives 0x20.
  EXPECT_EQ(text.substr(8), std::string("\x00\x00\x00\x20", 4)) << "white is 0; the padding bits stay 0";
}

TEST(PnmWrite, WideColourIsSixteenBitOnlyInFiles) {
  TIEBitmap wide(1, 1, ie48RGB);
  wide.SetPixels_ie48RGB(0, 0, TRGB48{0x1234, 0x5678, 0x9ABC});
  // A stream gets the colour as 8 bits; asked for 16 bits, it receives those 8 bits x 257.
  EXPECT_EQ(written(wide, 8, 3), std::string("P6 1 1 255\n\x12\x56\x9A", 14));
  EXPECT_EQ(written(wide, 16, 3), std::string("P6 1 1 65535\n\x12\x12\x56\x56\x9A\x9A", 19));

  ScratchDir dir;
  TImageIO io(&wide);
  // Saved to a file without setting parameters, the wide bitmap keeps its full 16-bit samples.
  ASSERT_TRUE(io.SaveToFile(dir / "wide.ppm"));
  EXPECT_EQ(bytesOf(readFile(dir / "wide.ppm")), std::string("P6 1 1 65535\n\x12\x34\x56\x78\x9A\xBC", 19));
}

TEST(PnmWrite, WhatIsReadIsWrittenBack) {
  ScratchDir dir;
  struct Case {
    const char* what;
    std::string file;
    std::string expected;  // empty: the same bytes
  };
  // Each case is read and then saved with default parameters. A plain bitmap comes back binary, a
  // comment loses its blanks, and 16-bit colour keeps only the high bytes, each repeated.
  const Case cases[] = {
      {"8-bit colour", std::string("P6 2 1 255\n\x01\x02\x03\xFA\xFB\xFC", 17), ""},
      {"8-bit grey", std::string("P5 2 1 255\n\x00\x7F", 13), ""},
      {"bitmap", std::string("P4 3 1\n\xA0", 8), ""},
      {"plain bitmap", "P1 3 1 1 0 1", std::string("P4 3 1\n\xA0", 8)},
      {"16-bit colour comes back as 8-bit samples x 257",
       std::string("P6 1 1 65535\n\x12\x34\x56\x78\x9A\xBC", 19), std::string("P6 1 1 65535\n\x12\x12\x56\x56\x9A\x9A", 19)},
      {"comment", std::string("P5\n#  note \n1 1 255\n\x05", 21), std::string("P5 \n# note\n1 1 255\n\x05", 20)},
  };
  for (const Case& c : cases) {
    writeFile(dir / "in.pnm", c.file);
    TIEBitmap bitmap;
    TImageIO io(&bitmap);
    ASSERT_TRUE(io.LoadFromFileAuto(dir / "in.pnm")) << c.what;
    ASSERT_TRUE(io.SaveToFile(dir / "out.ppm")) << c.what;
    // The output is named .ppm, yet a bitmap is still written as P4, so the kind follows the
    // image, not the extension.
    EXPECT_EQ(bytesOf(readFile(dir / "out.ppm")), c.expected.empty() ? c.file : c.expected) << c.what;
  }
}

TEST(PnmWrite, AColourPhotographNamedPbmIsStillAPixelMap) {
  ScratchDir dir;
  TIEBitmap photo = noiseBitmap(4, 4, ie24RGB);
  TImageIO io(&photo);
  ASSERT_TRUE(io.SaveToFile(dir / "photo.pbm"));
  // The second byte of the magic is '6', so the file is a pixel map despite its .pbm name.
  EXPECT_EQ(readFile(dir / "photo.pbm")[1], '6');
}

}  // namespace
}  // namespace vm::test
