// LZW of GIF and TIFF: round trips through our own encoders and decoders, and hand-built code
// streams for the cases a damaged file presents.
#include <gtest/gtest.h>

#include <random>

#include "io/codecs/common/lzw.h"

namespace vm {
namespace {

// Random indices of `bits` bits, in runs of random length so that strings of every length
// (up to the longest the table can hold) appear, or plain noise when maxRun is 1.
std::vector<uint8_t> sampleData(size_t size, int bits, int maxRun, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> data;
  data.reserve(size);
  while (data.size() < size) {
    // The mask keeps the value within `bits` bits; random() is 32-bit, so `bits` up to 8 is safe.
    const uint8_t value = uint8_t(random() & ((1u << bits) - 1));
    // Runs last 1 to maxRun values, and the final run is cut at `size`; with maxRun 1 every run is
    // a single value.
    const size_t run = 1 + random() % maxRun;
    for (size_t i = 0; i < run && data.size() < size; ++i) data.push_back(value);
  }
  return data;
}

struct RoundTripCase {
  int bits;
  int maxRun;
};
// {8, 9000} repeats one value for very long stretches, filling the table with ever longer strings
// of it.
const RoundTripCase kRoundTrips[] = {{1, 1}, {2, 1}, {3, 5}, {4, 1}, {5, 3}, {6, 1}, {7, 40}, {8, 1}, {8, 9000}};

// Codes written one by one at given widths.
template <bool Msb>
std::vector<uint8_t> codeStream(std::initializer_list<std::pair<int, int>> codes) {
  // The GIF cases below use <false> and the TIFF cases use <true>, matching each format's bit
  // packing. Each code is written at its own width, so streams can switch width mid-stream.
  BitWriter<Msb> writer;
  for (auto [code, width] : codes) writer.write(uint32_t(code), width);
  return writer.finish();
}

TEST(GifLzw, RoundTripsLargeDataOfEveryDepth) {
  for (const auto& c : kRoundTrips) {
    SCOPED_TRACE("bits " + std::to_string(c.bits) + " run " + std::to_string(c.maxRun));
    const auto data = sampleData(400000, c.bits, c.maxRun, uint32_t(c.bits * 7 + c.maxRun));
    GifLzwEncoder encoder(c.bits);
    // Rows of uneven length, as a frame would feed them.
    for (size_t at = 0; at < data.size(); at += 777)
      encoder.encode(std::span(data).subspan(at, std::min<size_t>(777, data.size() - at)));
    const auto packed = encoder.finish();
    std::vector<uint8_t> out(data.size());
    // The colour count 2^bits lets the decoder reject indices outside the table.
    GifLzwDecoder decoder(GifLzwEncoder::minimumCodeSize(c.bits), 1 << c.bits);
    const auto result = decoder.decode(packed, out);
    EXPECT_EQ(result.written, data.size());
    EXPECT_EQ(out, data);
  }
}

TEST(GifLzw, EndCodeIsReadAfterTheLastPixel) {
  const auto data = sampleData(5000, 8, 3, 11);
  GifLzwEncoder encoder(8);
  encoder.encode(data);
  const auto packed = encoder.finish();
  // The spare byte means a full buffer cannot end decoding, so the End status shows the end code
  // itself was read.
  std::vector<uint8_t> out(data.size() + 1);  // room for more: only the end code stops it
  const auto result = GifLzwDecoder(8).decode(packed, out);
  EXPECT_EQ(result.status, GifLzwDecoder::Status::End);
  EXPECT_EQ(result.written, data.size());
}

TEST(GifLzw, DamagedStreams) {
  using S = GifLzwDecoder::Status;
  struct Case {
    const char* name;
    std::vector<uint8_t> codes;
    int colorCount;
    S status;
    std::vector<uint8_t> decoded;
  };
  // Minimum code size 2: clear 4, end 5, first free 6, codes of 3 bits.
  const Case cases[] = {
      {"no clear code first", codeStream<false>({{1, 3}, {2, 3}, {5, 3}}), 4, S::End, {1, 2}},
      {"first code not in the table", codeStream<false>({{4, 3}, {6, 3}, {3, 3}, {5, 3}}), 4, S::End, {0, 3}},
      {"code above the next free code", codeStream<false>({{4, 3}, {1, 3}, {7, 3}}), 4, S::Corrupt, {1}},
      {"data end without an end code", codeStream<false>({{4, 3}, {1, 3}}), 4, S::RanOut, {1}},
      {"clear then end, nothing behind", codeStream<false>({{4, 3}, {5, 3}}), 4, S::End, {}},
      {"clear then end, data behind", codeStream<false>({{4, 3}, {5, 3}, {0, 8}, {0, 8}}), 4, S::Corrupt, {}},
      {"index beyond a 2-colour table", codeStream<false>({{4, 3}, {3, 3}, {1, 3}, {5, 3}}), 2, S::End, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The buffer is prefilled with 0xEE, and only the first `written` bytes are compared.
    std::vector<uint8_t> out(16, 0xEE);
    const auto result = GifLzwDecoder(2, c.colorCount).decode(c.codes, out);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + long(result.written)), c.decoded);
  }
}

TEST(GifLzw, MinimumCodeSizeNineGivesNoIndexAbove255) {
  // Clear 512, end 513: the literal 300 names no colour of any table.
  const auto codes = codeStream<false>({{512, 10}, {300, 10}, {7, 10}, {513, 10}});
  std::vector<uint8_t> out(2);
  const auto result = GifLzwDecoder(9).decode(codes, out);
  EXPECT_EQ(result.written, 2u);
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 7}));
}

TEST(GifLzw, OutputIsCappedAtTheBufferSize) {
  const std::vector<uint8_t> data(100000, 3);
  GifLzwEncoder encoder(2);
  encoder.encode(data);
  const auto packed = encoder.finish();
  // 100000 copies of one value pack into long strings, so a limit of 1000 falls inside one. The
  // extra byte, still 0, shows nothing was written past the span.
  std::vector<uint8_t> out(1001);  // ends inside a long string
  const auto result = GifLzwDecoder(2).decode(packed, std::span(out).first(1000));
  EXPECT_EQ(result.status, GifLzwDecoder::Status::Full);
  EXPECT_EQ(result.written, 1000u);
  EXPECT_EQ(out[999], 3);
  EXPECT_EQ(out[1000], 0);
}

TEST(TiffLzw, RoundTripsInRowSizedPieces) {
  for (const auto& c : kRoundTrips) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE("bits " + std::to_string(c.bits) + " run " + std::to_string(c.maxRun));
      const auto data = sampleData(300000, c.bits, c.maxRun, uint32_t(c.bits * 13 + c.maxRun));
      TiffLzwEncoder encoder;
      encoder.encode(data);
      auto packed = encoder.finish();
      // Reversing each byte's bit order, and telling the decoder, covers strips stored with the
      // reverse fill order.
      if (reversed)
        for (auto& b : packed) b = reverseBits(b);
      TiffLzwDecoder decoder(packed, reversed);
      std::vector<uint8_t> out(data.size());
      size_t at = 0;
      while (at < out.size()) {
        const size_t piece = std::min<size_t>(997, out.size() - at);
        const size_t got = decoder.read(std::span(out).subspan(at, piece));
        at += got;
        // A short read means the strip is finished or the decoder failed; both outcomes are then
        // checked.
        if (got < piece) break;
      }
      EXPECT_FALSE(decoder.failed());
      EXPECT_EQ(at, data.size());
      EXPECT_EQ(out, data);
    }
  }
}

TEST(TiffLzw, OnePieceLargerThanTheDecodeStep) {
  const auto data = sampleData(3'000'000, 8, 20, 5);
  TiffLzwEncoder encoder;
  encoder.encode(data);
  const auto packed = encoder.finish();
  TiffLzwDecoder decoder(packed);
  // Ten spare bytes: a single read must stop at the end of the data and report finished.
  std::vector<uint8_t> out(data.size() + 10, 0xEE);
  EXPECT_EQ(decoder.read(out), data.size());
  EXPECT_TRUE(decoder.finished());
  EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
}

TEST(TiffLzw, AnEmptyPieceReadsNothing) {
  TiffLzwEncoder encoder;
  const std::vector<uint8_t> data = {1, 2, 3};
  encoder.encode(data);
  const auto packed = encoder.finish();
  TiffLzwDecoder decoder(packed);
  // An empty span must not be touched, and the read that follows still starts at the first pixel.
  EXPECT_EQ(decoder.read({}), 0u);  // no data pointer at all: nothing is copied
  std::vector<uint8_t> out(3);
  EXPECT_EQ(decoder.read(out), 3u);
  EXPECT_EQ(out, data);
}

TEST(TiffLzw, DamagedStrips) {
  struct Case {
    const char* name;
    std::vector<uint8_t> codes;
    bool failed;
    std::vector<uint8_t> decoded;
  };
  const Case cases[] = {
      {"no end code", codeStream<true>({{256, 9}, {65, 9}, {66, 9}, {258, 9}}), false, {65, 66, 65, 66}},
      {"no clear code first", codeStream<true>({{65, 9}, {258, 9}, {257, 9}}), false, {65, 65, 65}},
      {"first code equal to the next free code", codeStream<true>({{258, 9}, {65, 9}}), true, {}},
      {"table code right after a clear", codeStream<true>({{256, 9}, {65, 9}, {256, 9}, {259, 9}}), true, {65}},
      {"code above the next free code", codeStream<true>({{256, 9}, {65, 9}, {300, 9}, {66, 9}}), false, {65}},
      {"repeated clear codes", codeStream<true>({{256, 9}, {256, 9}, {67, 9}, {257, 9}}), false, {67}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TiffLzwDecoder decoder(c.codes);
    std::vector<uint8_t> out(64, 0xEE);
    const size_t got = decoder.read(out);
    EXPECT_EQ(decoder.failed(), c.failed);
    EXPECT_TRUE(decoder.finished());
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + long(got)), c.decoded);
  }
}

TEST(TiffLzw, TableOverflowFailsInsteadOfWritingPastIt) {
  // Without clear codes every code adds a string: the 3839th new string has no slot left.
  BitWriter<true> writer;
  writer.write(256, 9);
  int width = 9;
  // Writes 3840 codes of A, one for each next-free value from 258 to 4097. The width grows one
  // code early: after the code written at next = 511, next + 1 reaches 512 and later codes are 10
  // bits wide. Widths stop at 12.
  for (int next = 258; next <= 4097; ++next) {
    writer.write(65, width);
    if (next + 1 >= (1 << width) && width < 12) ++width;
  }
  const auto codes = writer.finish();
  TiffLzwDecoder decoder(codes);
  std::vector<uint8_t> out(10000);
  const size_t got = decoder.read(out);
  EXPECT_TRUE(decoder.failed());
  // The failure must stop the output before the buffer fills.
  EXPECT_LT(got, out.size());
}

}  // namespace
}  // namespace vm
