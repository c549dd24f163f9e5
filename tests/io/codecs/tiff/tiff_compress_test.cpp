// The strip codecs on their own: PackBits, the fax codes, Deflate's output cap, the
// predictor and the unpacking of narrow samples.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <random>

#include "io/codecs/common/bit_reader.h"
#include "io/codecs/tiff/compress/ccitt_codes.h"
#include "io/codecs/tiff/compress/ccitt_decoder.h"
#include "io/codecs/tiff/compress/ccitt_encoder.h"
#include "io/codecs/tiff/compress/deflate.h"
#include "io/codecs/tiff/compress/packbits.h"
#include "io/codecs/tiff/compress/sample_rows.h"
#include "io/codecs/tiff/compress/strip_codec.h"

namespace vm {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(PackBits, Decoding) {
  struct Case {
    const char* name;
    Bytes strip;
    size_t rowBytes;
    std::vector<Bytes> rows;
  } cases[] = {
      {"literal and run", {2, 'a', 'b', 'c', 0xFE, 'x'}, 6, {{'a', 'b', 'c', 'x', 'x', 'x'}}},
      {"-128 is skipped", {0x80, 0, 'a', 0x80, 0xFF, 'b'}, 3, {{'a', 'b', 'b'}}},
      {"a run past the row is dropped", {0xFB, 'z', 0, 'q'}, 4, {{'z', 'z', 'z', 'z'}, {'q', 0, 0, 0}}},
      {"a literal longer than the strip", {100, 'a', 'b'}, 4, {{'a', 'b', 0, 0}}},
      {"a run with no byte", {0xFE}, 2, {{0, 0}}},
      {"rows after the data are empty", {1, 'a', 'b'}, 2, {{'a', 'b'}, {0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PackBitsDecoder decoder(c.strip);
    for (const Bytes& expected : c.rows) {
      Bytes row(c.rowBytes, 0xEE);
      decoder.decodeRow(row);
      EXPECT_EQ(row, expected);
    }
  }
}

// Rows long enough for whole 128-byte codes to be copied at once, from strips cut short at
// several places: the rows the strip holds come back as written, then zeros.
TEST(PackBits, LongRowsRoundTrip) {
  std::mt19937 random(7);
  std::vector<Bytes> rows(4, Bytes(1000));
  Bytes strip, expected;
  std::vector<size_t> rowEnds;  // the strip's size after each row
  for (Bytes& row : rows) {
    for (size_t x = 0; x < row.size();) {  // stretches of distinct bytes, then of one byte
      const size_t literal = random() % 400 + 1, run = random() % 200 + 1;
      for (size_t i = 0; i < literal && x < row.size(); ++i) row[x++] = uint8_t(random());
      const uint8_t value = uint8_t(random());
      for (size_t i = 0; i < run && x < row.size(); ++i) row[x++] = value;
    }
    packBitsEncodeRow(row, strip);
    rowEnds.push_back(strip.size());
    expected.insert(expected.end(), row.begin(), row.end());
  }
  for (size_t cut : {strip.size(), strip.size() - 1, strip.size() - 300, rowEnds[1] + 5, rowEnds[0] - 2}) {
    SCOPED_TRACE(cut);
    PackBitsDecoder decoder(std::span<const uint8_t>(strip).first(cut));
    Bytes all;
    for (size_t y = 0; y < rows.size(); ++y) {
      Bytes row(1000, 0xEE);
      decoder.decodeRow(row);
      all.insert(all.end(), row.begin(), row.end());
    }
    const auto whole = size_t(std::count_if(rowEnds.begin(), rowEnds.end(), [&](size_t end) { return end <= cut; }));
    const auto cutAt = std::mismatch(all.begin(), all.end(), expected.begin()).first;
    EXPECT_GE(size_t(cutAt - all.begin()), whole * 1000);
    EXPECT_TRUE(std::all_of(cutAt, all.end(), [](uint8_t b) { return b == 0; }));
  }
}

TEST(PackBits, Encoding) {
  const auto encode = [](const Bytes& row) {
    Bytes out;
    packBitsEncodeRow(row, out);
    return out;
  };
  EXPECT_EQ(encode({7, 7, 7}), (Bytes{2, 7, 7, 7}));   // three equal bytes stay literal
  EXPECT_EQ(encode({7, 7, 7, 7}), (Bytes{0xFD, 7}));   // four become a run
  EXPECT_EQ(encode({1, 9, 9, 9, 9, 2}), (Bytes{0, 1, 0xFD, 9, 0, 2}));
  EXPECT_EQ(encode(Bytes(200, 5)), (Bytes{0x81, 5, 0xB9, 5}));  // runs of 128 and 72
  Bytes distinct(130);
  for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = uint8_t(i);
  const Bytes out = encode(distinct);
  ASSERT_EQ(out.size(), 132u);
  EXPECT_EQ(out[0], 127);
  EXPECT_EQ(out[129], 1);
}

// Rows of a fax page as the encoders take them (black = 1).
std::vector<Bytes> randomBilevelRows(int width, int rows, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Bytes> out;
  for (int y = 0; y < rows; ++y) {
    Bytes row((size_t(width) + 7) / 8, 0);
    bool black = random() % 2;
    for (int x = 0; x < width;) {
      const int run = int(random() % (y % 3 == 0 ? 3000 : 40)) + (y % 5 == 0 ? 0 : 1);  // long runs, short runs, zero runs
      for (int i = 0; i < run && x < width; ++i, ++x)
        if (black) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
      black = !black;
    }
    if (width % 8) row.back() &= uint8_t(0xFF00 >> (width % 8));
    out.push_back(row);
  }
  return out;
}

// What the decoders give back: white as 1, the padding bits 1 too.
Bytes decodedForm(const Bytes& row, int width) {
  Bytes out(row.size());
  for (size_t i = 0; i < row.size(); ++i) out[i] = uint8_t(~row[i]);
  if (width % 8) out.back() |= uint8_t(0xFF >> (width % 8));
  return out;
}

struct FaxScheme {
  const char* name;
  int compression;
  uint32_t t4Options;
};
const FaxScheme kFaxSchemes[] = {
    {"modified Huffman", tiff_compression::CCITTHuffman, 0},
    {"group 3 1-D", tiff_compression::CCITTGroup3, 0},
    {"group 3 2-D", tiff_compression::CCITTGroup3, 1},
    {"group 4", tiff_compression::CCITTGroup4, 0},
};

Bytes encodeFax(const FaxScheme& s, int width, const std::vector<Bytes>& rows) {
  CCITTEncoder encoder(width, s.compression, s.t4Options);
  for (const Bytes& row : rows) encoder.encodeRow(row.data());
  return encoder.finish();
}

void expectFaxDecodes(const FaxScheme& s, int width, const Bytes& data, const std::vector<Bytes>& rows) {
  CCITTDecoder decoder(data, width, s.compression, s.t4Options);
  for (size_t y = 0; y < rows.size(); ++y) {
    Bytes row(rows[y].size());
    decoder.decodeRow(row.data());
    ASSERT_EQ(row, decodedForm(rows[y], width)) << "row " << y;
  }
}

TEST(Fax, EverySchemeDecodesWhatItsEncoderWrote) {
  for (const FaxScheme& s : kFaxSchemes) {
    for (int width : {1, 7, 10, 64, 1728, 6003}) {
      SCOPED_TRACE(std::string(s.name) + " width " + std::to_string(width));
      const std::vector<Bytes> rows = randomBilevelRows(width, 23, uint32_t(width));
      expectFaxDecodes(s, width, encodeFax(s, width, rows), rows);
    }
  }
}

TEST(Fax, LongRunsUseTheExtendedMakeUpCodes) {
  MsbBitWriter expected;
  for (int run : {2560, 2560, 832, 48}) {
    const ccitt::RunCode c = ccitt::whiteCode(run);
    expected.write(c.bits, c.length);
  }
  Bytes white(750, 0);  // 6000 white pixels
  CCITTEncoder encoder(6000, tiff_compression::CCITTHuffman, 0);
  encoder.encodeRow(white.data());
  EXPECT_EQ(encoder.finish(), expected.finish());
}

TEST(Fax, ModifiedHuffmanRowsStartOnBytes) {
  // A 10-pixel white row is 4 + 5 bits (runs 10... code 00111), padded to a whole byte.
  const std::vector<Bytes> rows(3, Bytes{0, 0});
  const Bytes data = encodeFax(kFaxSchemes[0], 10, rows);
  EXPECT_EQ(data.size(), 3u);
}

// Group 3 one-dimensional rows with an EOL (and fill bits before it) before each row, or
// none, decode alike; so do two-dimensional rows whose tag bits switch between 1-D and 2-D.
TEST(Fax, EndOfLineCodesAndFillBitsBeforeRows) {
  const int width = 45;
  const std::vector<Bytes> rows = randomBilevelRows(width, 9, 3);
  const auto putRuns = [&](MsbBitWriter& out, const Bytes& row) {
    bool black = false;
    for (int x = 0; x < width;) {
      int end = x;
      while (end < width && bool(row[size_t(end / 8)] & (0x80 >> (end % 8))) == black) ++end;
      int run = end - x;
      while (run >= 64) {
        const int makeUp = std::min(run / 64 * 64, 2560);
        const ccitt::RunCode c = black ? ccitt::blackCode(makeUp) : ccitt::whiteCode(makeUp);
        out.write(c.bits, c.length);
        run -= makeUp;
      }
      const ccitt::RunCode c = black ? ccitt::blackCode(run) : ccitt::whiteCode(run);
      out.write(c.bits, c.length);
      x = end;
      black = !black;
    }
  };
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    MsbBitWriter out;
    for (const Bytes& row : rows) {
      if (variant == 1) out.write(1, 12);  // EOL
      if (variant == 2) {
        out.write(0, 3 + int(row[0] % 5));  // fill bits
        out.write(1, 12);
      }
      putRuns(out, row);
    }
    const Bytes data = out.finish();
    expectFaxDecodes(kFaxSchemes[1], width, data, rows);
  }
}

TEST(Fax, UncompressedModeInTwoDimensionalRows) {
  // Row: white, white, black, then five white, then the exit code after 1 white pixel with a
  // tag bit naming black, then a vertical code running black to the row's end.
  MsbBitWriter out;
  out.write(1, 12);               // EOL
  out.write(0, 1);                // tag: two-dimensional
  out.write(0b0000001111, 10);    // enter uncompressed mode
  out.write(0b001, 3);            // white, white, black
  out.write(0b000001, 6);         // five white
  out.write(0b00000001, 8);       // exit after one white pixel (8 bits: 7 zeros, 1)
  out.write(1, 1);                // the next run is black
  out.write(0b1, 1);              // vertical 0: b1 on the all-white reference row is the width
  const Bytes data = out.finish();
  CCITTDecoder decoder(data, 16, tiff_compression::CCITTGroup3, 1);
  Bytes row(2);
  decoder.decodeRow(row.data());
  // 1 = white: pixels 0, 1 white, 2 black, 3..8 white, 9.. black.
  EXPECT_EQ(row[0], 0b11011111);
  EXPECT_EQ(row[1], 0b10000000);
}

TEST(Fax, StripsOfFillBitsEndAndLeaveWhiteRows) {
  // Zeros only: no row code ever comes, and skipping to the next 1 bit stops at the end.
  const Bytes zeros(1 << 20, 0);
  for (const FaxScheme& s : kFaxSchemes) {
    CCITTDecoder decoder(zeros, 100, s.compression, s.t4Options | 4);
    for (int y = 0; y < 50; ++y) {
      Bytes row(13);
      decoder.decodeRow(row.data());
      EXPECT_EQ(row, Bytes(13, 0xFF)) << s.name;
    }
  }
}

// Two-dimensional rows written code by code. `H` takes its two runs (below 64), `V` the
// offset a1 - b1.
struct ModeCode {
  enum Kind { P, H, V } kind;
  int a = 0, b = 0;
};
constexpr ModeCode P{ModeCode::P}, V0{ModeCode::V, 0};
constexpr ModeCode H(int run1, int run2) { return {ModeCode::H, run1, run2}; }
constexpr ModeCode V(int offset) { return {ModeCode::V, offset}; }

// One row's codes; the colour of a horizontal pair's first run follows from the codes before.
void putModeCodes(MsbBitWriter& out, const std::vector<ModeCode>& codes) {
  constexpr uint32_t kVertical[7][2] = {{0b0000010, 7}, {0b000010, 6}, {0b010, 3}, {0b1, 1},
                                        {0b011, 3},     {0b000011, 6}, {0b0000011, 7}};
  bool black = false;
  for (const ModeCode& c : codes) {
    if (c.kind == ModeCode::P) {
      out.write(0b0001, 4);
    } else if (c.kind == ModeCode::V) {
      out.write(kVertical[c.a + 3][0], int(kVertical[c.a + 3][1]));
      black = !black;
    } else {
      out.write(0b001, 3);
      for (const auto& [run, runBlack] : {std::pair{c.a, black}, std::pair{c.b, !black}}) {
        const ccitt::RunCode code = runBlack ? ccitt::blackCode(run) : ccitt::whiteCode(run);
        out.write(code.bits, code.length);
      }
    }
  }
}

// "X" is black.
Bytes bilevelRow(const std::string& pixels) {
  Bytes row((pixels.size() + 7) / 8, 0);
  for (size_t x = 0; x < pixels.size(); ++x)
    if (pixels[x] == 'X') row[x / 8] |= uint8_t(0x80 >> (x % 8));
  return row;
}

struct CodedRows {
  const char* name;
  std::vector<std::string> rows;
  std::vector<std::vector<ModeCode>> codes;
  bool ourEncoderWritesThem;  // the codes are the ones a standard encoder picks
};

// Runs of length 0 where two-dimensional coding allows them. Width 16; the first row's
// reference is white.
const CodedRows kEmptyRuns[] = {
    {"a row that starts black: a horizontal pair whose first run is 0",
     {"XXXX............"}, {{H(0, 4), V0}}, true},
    {"a horizontal pair whose second run is 0 where the row ends",
     {".........XXXXXXX", "................"}, {{H(9, 7)}, {H(16, 0)}}, true},
    {"a vertical code that puts a1 on a0 at the start of a row",
     {"XXXX............", "XX.............."}, {{H(0, 4), V0}, {V0, V(-2), V0}}, true},
    {"a vertical code that puts a1 on a0 after the row's start",
     {"......XX........", "..XXXXXX........"}, {{H(6, 2), V0}, {H(2, 2), V(-2), V0, V0}}, false},
    {"horizontal pairs with an empty run in the middle of a row",
     {"..XX....XX......"}, {{H(2, 2), H(4, 0), H(0, 2), V0}}, false},
    {"a vertical code left of b1 that puts a1 on a0 at the start of a row",
     {".XX.............", "X..............."}, {{H(1, 2), V0}, {V(-1), V(-2), V0}}, true},
    // The first row's changes, as coded, are 0, 0, 0, 4: its coder passes over the empty
    // runs to reach b2 = 4, which the second row's first changes are measured against.
    {"empty runs in the reference row",
     {"XXXX............", ".....XXX........", ".....XXX........"},
     {{H(0, 0), H(0, 4), V0}, {P, P, H(1, 3), V0}, {V0, V0, V0}}, false},
};

// Group 4 rows, ended by two EOL codes as an encoder ends them, or Group 3 two-dimensional
// rows, each after an EOL.
Bytes codedStrip(const CodedRows& c, bool group3) {
  MsbBitWriter out;
  for (const auto& row : c.codes) {
    if (group3) out.write(0b0000000000010, 13);  // EOL, then the tag of a two-dimensional row
    putModeCodes(out, row);
  }
  if (!group3) out.write(0b000000000001000000000001, 24);
  return out.finish();
}

TEST(Fax, EmptyRunsInTwoDimensionalRows) {
  for (const CodedRows& c : kEmptyRuns) {
    SCOPED_TRACE(c.name);
    const int width = int(c.rows[0].size());
    std::vector<Bytes> rows;
    for (const std::string& r : c.rows) rows.push_back(bilevelRow(r));
    expectFaxDecodes(kFaxSchemes[3], width, codedStrip(c, false), rows);
    expectFaxDecodes(kFaxSchemes[2], width, codedStrip(c, true), rows);
    if (c.ourEncoderWritesThem) {
      CCITTEncoder encoder(width, tiff_compression::CCITTGroup4, 0);
      for (const Bytes& row : rows) encoder.encodeRow(row.data());
      EXPECT_EQ(encoder.finish(), codedStrip(c, false));
    }
  }
}

// A vertical code that would put a1 before a0 leaves that row and the rest of the strip
// white; the rows before it stay.
TEST(Fax, ARowThatCannotBeDecodedEndsTheStrip) {
  const CodedRows c{"a1 before a0",
                    {".......XX.......", "................", "................"},
                    {{H(7, 2), V0}, {H(4, 2), V(-3), V0}, {H(3, 3), V0}},
                    false};
  for (bool group3 : {false, true}) {
    std::vector<Bytes> rows;
    for (const std::string& r : c.rows) rows.push_back(bilevelRow(r));
    expectFaxDecodes(kFaxSchemes[group3 ? 2 : 3], 16, codedStrip(c, group3), rows);
  }
}

Bytes deflated(const Bytes& data) {
  uLongf size = compressBound(uLong(data.size()));
  Bytes out(size);
  EXPECT_EQ(compress(out.data(), &size, data.data(), uLong(data.size())), Z_OK);
  out.resize(size);
  return out;
}

TEST(Deflate, NoStripGivesMoreThanItsRows) {
  const Bytes bomb = deflated(Bytes(16 << 20, 0x11));  // 16 MB of data in about 16 KB
  InflateRows inflate(bomb, 300);
  Bytes row(100);
  for (int y = 0; y < 3; ++y) inflate.read(row);
  EXPECT_EQ(row, Bytes(100, 0x11));  // and nothing beyond the three rows was produced
}

TEST(Deflate, ATruncatedStripKeepsTheRowsDecodedSoFar) {
  Bytes data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  Bytes strip = deflated(data);
  strip.resize(strip.size() / 2);
  InflateRows inflate(strip, 1000);
  Bytes row(100);
  inflate.read(row);
  EXPECT_TRUE(std::equal(row.begin(), row.end(), data.begin()));
  Bytes last(100, 0xEE);
  for (int y = 1; y < 10; ++y) inflate.read(last);
  EXPECT_EQ(last, Bytes(100, 0));
}

TEST(SampleRows, NarrowGreySamplesSpanTheFullRange) {
  struct Case {
    int bits;
    uint8_t packed[2];
    uint8_t first, second;
  } cases[] = {
      {4, {0xF0}, 255, 0},
      {2, {0xC0}, 255, 0},
      {7, {0xFE}, 255, 0},    // 127 is white
      {6, {0xFC, 0}, 255, 0},  // 63 is white
      {3, {0x60}, 109, 0},     // 3 of 7
      {5, {0x84, 0x40}, 132, 140},
  };
  for (const auto& c : cases) {
    uint8_t samples[2];
    unpackSamples(c.packed, samples, 2, c.bits);
    scaleGreySamples(samples, 2, c.bits);
    EXPECT_EQ(samples[0], c.first) << c.bits << " bits";
    EXPECT_EQ(samples[1], c.second) << c.bits << " bits";
  }
}

TEST(SampleRows, SixteenBitPredictorInBothByteOrders) {
  // Differences 1000, +300, -200 of one grey sample: 1000, 1300, 1100.
  uint8_t little[] = {0xE8, 0x03, 0x2C, 0x01, 0x38, 0xFF};
  uint8_t big[] = {0x03, 0xE8, 0x01, 0x2C, 0xFF, 0x38};
  undoHorizontalDifferencing(little, 3, 1, 16, true);
  undoHorizontalDifferencing(big, 3, 1, 16, false);
  EXPECT_EQ(little[2] | little[3] << 8, 1300);
  EXPECT_EQ(little[4] | little[5] << 8, 1100);
  EXPECT_EQ(big[2] << 8 | big[3], 1300);
  EXPECT_EQ(big[4] << 8 | big[5], 1100);
  // 8-bit RGB: each channel sums on its own.
  uint8_t rgb[] = {10, 20, 30, 1, 2, 3, 255, 255, 255};
  undoHorizontalDifferencing(rgb, 3, 3, 8, true);
  EXPECT_EQ(rgb[3], 11);
  EXPECT_EQ(rgb[8], 32);
}

}  // namespace
}  // namespace vm
