#include "io/codecs/tiff/compress/ccitt_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "io/codecs/tiff/compress/strip_codec.h"

namespace vm {
namespace {

using ccitt::CodeKind;
using ccitt::LookupEntry;

enum class Mode { Pass, Horizontal, Vertical, Uncompressed, EOL, Zeros };

struct ModeCode {
  Mode mode;
  int length;
  int offset = 0;  // vertical: a1 - b1
};

// The two-dimensional mode code in the next 12 bits; patterns that match none count as
// twelve zero bits.
constexpr ModeCode modeOf(uint32_t v) {
  if (v >> 11 == 1) return {Mode::Vertical, 1, 0};
  switch (v >> 9) {
    case 0b011: return {Mode::Vertical, 3, 1};
    case 0b010: return {Mode::Vertical, 3, -1};
    case 0b001: return {Mode::Horizontal, 3};
    default: break;
  }
  if (v >> 8 == 0b0001) return {Mode::Pass, 4};
  if (v >> 6 == 0b000011) return {Mode::Vertical, 6, 2};
  if (v >> 6 == 0b000010) return {Mode::Vertical, 6, -2};
  if (v >> 5 == 0b0000011) return {Mode::Vertical, 7, 3};
  if (v >> 5 == 0b0000010) return {Mode::Vertical, 7, -3};
  if (v >> 2 == 0b0000001111) return {Mode::Uncompressed, 10};
  if (v == 0b000000001111) return {Mode::Uncompressed, 12};
  if (v == 1) return {Mode::EOL, 12};
  return {Mode::Zeros, 12};
}

// Pass, horizontal and the vertical modes have codes of at most seven bits: a table over the
// next seven bits finds them at once, and the rarer codes (which start with six zeros) go
// through modeOf.
struct ShortModeTable {
  ModeCode entries[128];
  constexpr ShortModeTable() : entries{} {
    for (uint32_t v = 0; v < 128; ++v) entries[v] = v >> 1 == 0 ? ModeCode{Mode::Zeros, 0} : modeOf(v << 5);
  }
};
constexpr ShortModeTable kShortModes;

ModeCode nextMode(MsbBitReader& bits) {
  const ModeCode m = kShortModes.entries[bits.peek(7)];
  return m.length ? m : modeOf(bits.peek(12));
}

// Pixels [start, end) of a row that is white (1 bits) become black.
void clearBits(uint8_t* row, int start, int end) {
  const int first = start >> 3, last = (end - 1) >> 3;
  const uint8_t head = uint8_t(0xFF >> (start & 7));           // bits from start on
  const uint8_t tail = uint8_t(0xFF << (7 - ((end - 1) & 7)));  // bits up to end - 1
  if (first == last) {
    row[first] &= uint8_t(~(head & tail));
    return;
  }
  row[first] &= uint8_t(~head);
  std::memset(row + first + 1, 0, size_t(last - first - 1));
  row[last] &= uint8_t(~tail);
}

}  // namespace

CCITTDecoder::CCITTDecoder(std::span<const uint8_t> data, int width, int compression, uint32_t t4Options)
    : bits_(data),
      width_(width),
      compression_(compression),
      twoDimensional_(compression == tiff_compression::CCITTGroup4 ||
                      (compression == tiff_compression::CCITTGroup3 && (t4Options & 1))),
      fillAllowed_(compression == tiff_compression::CCITTGroup3 || (t4Options & 4)),
      reference_{width, width} {}

void CCITTDecoder::paint(int start, int end) {
  start = std::clamp(start, 0, width_);
  end = std::clamp(end, start, width_);
  if (start == end) return;
  if (!current_.empty() && current_.back() == start) {
    current_.back() = end;  // joins the span before it
  } else if (current_.empty() || current_.back() < start) {
    current_.push_back(start);
    current_.push_back(end);
  }
}

void CCITTDecoder::render(uint8_t* row) const {
  std::memset(row, 0xFF, (size_t(width_) + 7) / 8);
  for (size_t i = 0; i + 1 < current_.size(); i += 2) clearBits(row, current_[i], current_[i + 1]);
}

// The next run code of the colour. Bits that start no code are passed over one by one; at
// the end of the strip the answer is an EOL of no bits.
LookupEntry CCITTDecoder::lookupRun(bool black) {
  const LookupEntry* table = black ? blackCodes_ : whiteCodes_;
  while (!atEnd()) {
    const uint32_t v = bits_.peek(ccitt::kLookupBits);
    const LookupEntry e = table[v];
    if (e.kind != CodeKind::None) return e;
    if (v >> 1 == 0) {
      // Twelve zeros or more: an EOL with fill bits before it, when a 1 comes within 32 bits.
      const int zeros = std::countl_zero(bits_.peek(32));
      if (zeros < 32) return {0, uint8_t(zeros + 1), CodeKind::EOL};
    }
    bits_.consume(1);
  }
  return {0, 0, CodeKind::EOL};
}

// Make-up codes added up until a terminating code; -1 for an EOL (left unread) or a filler.
int CCITTDecoder::decodeRunLength(bool black) {
  int run = 0;
  for (;;) {
    const LookupEntry e = lookupRun(black);
    if (e.kind == CodeKind::EOL) return -1;
    bits_.consume(e.length);
    if (e.kind == CodeKind::Filler) return -1;
    run += e.run;
    if (e.kind == CodeKind::Terminating) return run;
  }
}

// Runs from pixel a0 in the given colour to the row's end or an EOL.
void CCITTDecoder::decodeOneDimensional(bool black, int a0) {
  bool onlySkipped = true;  // nothing but skipped bits and leading EOLs read in this row
  bool afterMakeUp = false;
  while ((a0 < width_ || afterMakeUp) && !atEnd()) {
    const LookupEntry e = lookupRun(black);
    bits_.consume(e.length);
    if (e.kind == CodeKind::EOL) {
      if (onlySkipped) continue;
      if (black) paint(a0, width_);
      return;
    }
    onlySkipped = false;
    if (e.kind == CodeKind::Filler) continue;
    if (black) paint(a0, a0 + e.run);
    a0 = std::min(a0 + e.run, width_);
    afterMakeUp = e.kind == CodeKind::MakeUp;
    if (!afterMakeUp) black = !black;
  }
}

int CCITTDecoder::findB1(int a0, bool black) {
  const size_t parity = black ? 1 : 0;  // even entries turn to black, odd ones to white
  size_t j = b1Index_ > 0 ? b1Index_ - 1 : 0;
  while (j + 1 < reference_.size() && (reference_[j] <= a0 || (j & 1) != parity)) ++j;
  b1Index_ = j;
  return reference_[j];
}

int CCITTDecoder::b2() const { return reference_[std::min(b1Index_ + 1, reference_.size() - 1)]; }

// T.4 uncompressed mode from pixel a0: returns the pixel where it ended and sets the colour
// its exit code names.
int CCITTDecoder::uncompressedMode(int a0, bool& black) {
  int pos = std::max(a0, 0);
  while (pos < width_ && !atEnd()) {
    const uint32_t v = bits_.peek(11);
    if (v == 0) break;  // no 1 within 11 bits
    const int length = std::countl_zero(v << 21) + 1;
    bits_.consume(length);
    if (length <= 5) {
      paint(pos + length - 1, pos + length);
      pos += length;
    } else if (length == 6) {
      pos += 5;
    } else {
      pos += length - 7;
      black = bits_.bit();
      break;
    }
  }
  return std::min(pos, width_);
}

// Called once per row and calling small helpers once per code: inlining them all keeps the
// bit reader's state in registers.
__attribute__((flatten)) void CCITTDecoder::decodeTwoDimensional() {
  int a0 = -1;
  bool black = false;
  bool first = true;
  b1Index_ = 0;
  while (a0 < width_ && !atEnd()) {
    const ModeCode m = nextMode(bits_);
    if (m.mode == Mode::Zeros && fillAllowed_) {
      if (!first) return;  // fill before the next row's EOL
      bits_.consume(12);
      while (!atEnd() && bits_.peek(1) == 0) bits_.consume(1);
      if (atEnd()) return;
      bits_.consume(1);
    } else if (m.mode == Mode::EOL) {
      if (!first) {
        if (black) paint(a0, width_);
        return;  // the EOL is left for the next row
      }
      bits_.consume(m.length);
    } else {
      bits_.consume(m.length);
    }
    const bool wasFirst = first;
    first = false;
    switch (m.mode) {
      case Mode::Zeros:
        if (!fillAllowed_) break;
        [[fallthrough]];
      case Mode::EOL:
        if (!wasFirst) return;
        if (bits_.bit()) return decodeOneDimensional(false, 0);
        first = false;
        break;
      case Mode::Pass: {
        findB1(a0, black);
        const int b2Pos = b2();
        if (black) paint(a0, b2Pos);
        a0 = std::max(b2Pos, a0);
        break;
      }
      case Mode::Horizontal: {
        const int run1 = decodeRunLength(black);
        const int run2 = run1 < 0 ? -1 : decodeRunLength(!black);
        if (run2 < 0) break;
        const int start = std::max(a0, 0);
        const int mid = std::min(start + run1, width_);
        paint(black ? start : mid, black ? mid : std::min(mid + run2, width_));
        a0 = std::min(start + run1 + run2, width_);
        break;
      }
      case Mode::Vertical: {
        const int a1 = std::clamp(findB1(a0, black) + m.offset, std::max(a0, 0), width_);
        if (black) paint(a0, a1);
        a0 = a1;
        black = !black;
        break;
      }
      case Mode::Uncompressed: a0 = uncompressedMode(a0, black); break;
    }
  }
}

void CCITTDecoder::decodeRow(uint8_t* row) {
  current_.clear();
  if (twoDimensional_) {
    decodeTwoDimensional();
  } else {
    decodeOneDimensional(false, 0);
    if (compression_ == tiff_compression::CCITTHuffman) bits_.alignToByte();
  }
  render(row);
  reference_ = current_;
  reference_.push_back(width_);
  reference_.push_back(width_);
}

}  // namespace vm
