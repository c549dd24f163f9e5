/*
 * Turns rows of one-bit pixels (1 black) into CCITT fax codes through an MsbBitWriter. Modified
 * Huffman codes each row's runs and pads to a byte. Group 3 writes an EOL before every row, plus a
 * tag bit when two-dimensional. Group 4 codes every row against the previous one, kept in
 * reference_, which starts all white and is copied after each row only for two-dimensional coding.
 * Rows go in through encodeRow, then finish is called once.
 */
#include "io/codecs/tiff/compress/ccitt_encoder.h"

#include <algorithm>
#include <bit>

#include "io/codecs/tiff/compress/ccitt_codes.h"
#include "io/codecs/tiff/compress/strip_codec.h"

namespace vm {
namespace {

constexpr uint32_t kEOL = 1;  // 000000000001
constexpr int kEOLLength = 12;

// Pixel 10, for example, is byte 1 shifted right by 7 - 2 = 5.
int pixel(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// The first pixel at or after `start` whose colour is not `colour`, or `width`: a byte at a
// time, the first differing bit found by counting leading zeros. Padding bits after the last
// pixel can only give a position at or past `width`.
int findDifferent(const uint8_t* row, int start, int width, int colour) {
  const uint8_t flip = colour ? 0xFF : 0x00;
  for (int x = start; x < width; x = (x | 7) + 1) {
    // XOR with flip turns pixels of `colour` into 0 bits, and the mask drops pixels before x. For
    // start 3, colour 0 and byte 0x10, masking by 0x1F leaves 0x10, countl_zero gives 3, and 3 is
    // returned.
    const uint8_t differing = uint8_t((row[x >> 3] ^ flip) & (0xFF >> (x & 7)));
    if (differing) return std::min(width, (x & ~7) + std::countl_zero(differing));
  }
  return width;
}

struct VerticalCode {
  uint32_t bits;
  int length;
};
// a1 - b1 from -3 to 3.
constexpr VerticalCode kVertical[7] = {{0b0000010, 7}, {0b000010, 6}, {0b010, 3}, {0b1, 1},
                                       {0b011, 3},     {0b000011, 6}, {0b0000011, 7}};

}  // namespace

CCITTEncoder::CCITTEncoder(int width, int compression, uint32_t t4Options)
    : width_(width),
      compression_(compression),
      twoDimensional_(compression == tiff_compression::CCITTGroup4 ||
                      (compression == tiff_compression::CCITTGroup3 && (t4Options & 1))),
      reference_((size_t(width) + 7) / 8, 0) {}

void CCITTEncoder::putRun(int run, bool black) {
  const auto put = [&](int length) {
    const ccitt::RunCode c = black ? ccitt::blackCode(length) : ccitt::whiteCode(length);
    out_.write(c.bits, c.length);
  };
  // Runs above 2560, the longest make-up code, take as many 2560 codes as needed. For 3000: 2560,
  // then 384 as make-up, then 56 as a terminating code.
  while (run > 2560) {
    put(2560);
    run -= 2560;
  }
  if (run >= 64) put(run / 64 * 64);
  // A terminating code always ends the run, a zero one after an exact multiple of 64.
  put(run % 64);
}

void CCITTEncoder::encodeOneDimensional(const uint8_t* row) {
  // Rows begin with a white run, so a row whose first pixel is black starts with a white run of 0.
  int colour = 0;
  for (int x = 0; x < width_;) {
    const int end = findDifferent(row, x, width_, colour);
    putRun(end - x, colour != 0);
    x = end;
    colour ^= 1;
  }
}

void CCITTEncoder::encodeTwoDimensional(const uint8_t* row) {
  const uint8_t* ref = reference_.data();
  int a0 = 0;
  // a1 is 0 when the row starts black, a change from the white assumed before it; b1 is found the
  // same way on the reference.
  int a1 = pixel(row, 0) ? 0 : findDifferent(row, 0, width_, 0);
  int b1 = pixel(ref, 0) ? 0 : findDifferent(ref, 0, width_, 0);
  for (;;) {
    const int b2 = b1 < width_ ? findDifferent(ref, b1, width_, pixel(ref, b1)) : width_;
    // The reference's run ends before this row changes, so a pass code moves a0 to b2.
    if (b2 < a1) {
      out_.write(0b0001, 4);  // pass
      a0 = b2;
    } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
      const VerticalCode& v = kVertical[a1 - b1 + 3];
      out_.write(v.bits, v.length);
      a0 = a1;
    } else {
      const int a2 = a1 < width_ ? findDifferent(row, a1, width_, pixel(row, a1)) : width_;
      out_.write(0b001, 3);  // horizontal
      // The first run takes the colour of pixel a0. The exception is a row starting black (a0 and
      // a1 both 0), where it is the white run of length 0.
      const bool firstBlack = !(a0 + a1 == 0 || pixel(row, a0) == 0);
      putRun(a1 - a0, firstBlack);
      putRun(a2 - a1, !firstBlack);
      a0 = a2;
    }
    if (a0 >= width_) break;
    const int colour = pixel(row, a0);
    a1 = findDifferent(row, a0, width_, colour);
    // The first call skips reference pixels already of the other colour at a0. So b1 is where the
    // reference turns to that colour after a stretch of a0's colour.
    b1 = findDifferent(ref, a0, width_, colour ^ 1);
    b1 = b1 < width_ ? findDifferent(ref, b1, width_, colour) : width_;
  }
}

void CCITTEncoder::encodeRow(const uint8_t* row) {
  switch (compression_) {
    case tiff_compression::CCITTHuffman:
      encodeOneDimensional(row);
      out_.alignToByte();
      break;
    case tiff_compression::CCITTGroup3:
      out_.write(kEOL, kEOLLength);
      // Tag bit 1 marks a one-dimensional row, 0 a two-dimensional one.
      if (twoDimensional_) out_.write(firstRow_ ? 1 : 0, 1);
      if (twoDimensional_ && !firstRow_) encodeTwoDimensional(row);
      else encodeOneDimensional(row);
      break;
    default: encodeTwoDimensional(row); break;
  }
  // Copies (width + 7) / 8 bytes, so each row must hold at least that many.
  if (twoDimensional_) reference_.assign(row, row + reference_.size());
  firstRow_ = false;
}

std::vector<uint8_t> CCITTEncoder::finish() {
  // Group 4 ends with two EOLs, Group 3 two-dimensional with one, and the others with none.
  if (compression_ == tiff_compression::CCITTGroup4) {
    out_.write(kEOL, kEOLLength);
    out_.write(kEOL, kEOLLength);
  } else if (compression_ == tiff_compression::CCITTGroup3 && twoDimensional_) {
    out_.write(kEOL, kEOLLength);
  }
  return out_.finish();
}

}  // namespace vm
