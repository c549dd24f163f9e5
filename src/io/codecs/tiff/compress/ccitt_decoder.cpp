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
      fillAllowed_(compression == tiff_compression::CCITTGroup3 || (t4Options & 4)) {}

void CCITTDecoder::render(uint8_t* row) const {
  std::memset(row, 0xFF, (size_t(width_) + 7) / 8);
  for (size_t i = 0; i + 1 < current_.size(); i += 2)
    if (current_[i] < current_[i + 1]) clearBits(row, current_[i], current_[i + 1]);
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
    run = std::min(run + e.run, width_ + 1);  // make-up codes without end stay bounded
    if (e.kind == CodeKind::Terminating) return run;
  }
}

// Runs from pixel a0 in the colour of the run being decoded to the row's end or an EOL.
void CCITTDecoder::decodeOneDimensional(int a0) {
  bool onlySkipped = true;  // nothing but skipped bits and leading EOLs read in this row
  bool afterMakeUp = false;
  while ((a0 < width_ || afterMakeUp) && !atEnd()) {
    const LookupEntry e = lookupRun(black());
    bits_.consume(e.length);
    if (e.kind == CodeKind::EOL) {
      if (onlySkipped) continue;
      if (black()) addChange(width_);
      return;
    }
    onlySkipped = false;
    if (e.kind == CodeKind::Filler) continue;
    a0 = std::min(a0 + e.run, width_);
    afterMakeUp = e.kind == CodeKind::MakeUp;
    if (!afterMakeUp) addChange(a0);
  }
  if (black()) addChange(a0);
}

void CCITTDecoder::skipB1Past(int a0) {
  const int after = current_.empty() ? a0 - 1 : a0;
  while (referenceAt(b1Index_) <= after && referenceAt(b1Index_) < width_) b1Index_ += 2;
}

// T.4 uncompressed mode from pixel a0: returns the pixel where it ended; its exit code names
// the colour of the next run.
int CCITTDecoder::uncompressedMode(int a0) {
  int pos = a0;
  const auto put = [&](int pixels, bool lastBlack) {
    if (black()) addChange(pos);  // the pixels start white
    pos = std::min(pos + pixels, width_);
    if (lastBlack) {
      addChange(pos - 1);
      addChange(pos);
    }
  };
  while (pos < width_ && !atEnd()) {
    const uint32_t v = bits_.peek(11);
    if (v == 0) break;  // no 1 within 11 bits
    const int length = std::countl_zero(v << 21) + 1;
    bits_.consume(length);
    if (length <= 5) {
      put(length, true);
    } else if (length == 6) {
      put(5, false);
    } else {
      put(length - 7, false);
      if (bits_.bit() != black()) addChange(pos);
      break;
    }
  }
  // b1 is found afresh: its colour is that of the run now being decoded.
  b1Index_ = black() ? 1 : 0;
  skipB1Past(pos);
  return pos;
}

// Called once per row and calling small helpers once per code: inlining them all keeps the
// bit reader's state in registers.
__attribute__((flatten)) void CCITTDecoder::decodeTwoDimensional() {
  int a0 = 0;
  bool first = true;
  b1Index_ = 0;
  while (a0 < width_ && !atEnd()) {
    const ModeCode m = nextMode(bits_);
    if (m.mode == Mode::Zeros && fillAllowed_) {
      if (!first) break;  // fill before the next row's EOL
      bits_.consume(12);
      while (!atEnd() && bits_.peek(1) == 0) bits_.consume(1);
      if (atEnd()) break;
      bits_.consume(1);
    } else if (m.mode == Mode::EOL) {
      if (!first) {
        if (black()) a0 = width_;
        break;  // the EOL is left for the next row
      }
      bits_.consume(m.length);
    } else {
      bits_.consume(m.length);
    }
    first = false;
    switch (m.mode) {
      case Mode::Zeros:
        if (!fillAllowed_) break;
        [[fallthrough]];
      case Mode::EOL:  // an EOL before the row: its tag bit says how the row is coded
        if (bits_.bit()) return decodeOneDimensional(0);
        break;
      case Mode::Pass:
        skipB1Past(a0);
        a0 = std::max(a0, referenceAt(b1Index_ + 1));  // b2
        b1Index_ += 2;
        break;
      case Mode::Horizontal: {
        const int run1 = decodeRunLength(black());
        const int run2 = run1 < 0 ? -1 : decodeRunLength(!black());
        if (run2 < 0) break;
        addChange(int64_t(a0) + run1);  // two runs of up to a row each may pass the int range
        addChange(int64_t(a0) + run1 + run2);
        a0 = lastChange();
        break;
      }
      case Mode::Vertical: {
        skipB1Past(a0);
        const int a1 = referenceAt(b1Index_) + m.offset;
        if (a1 < a0) {
          broken_ = true;
          return;
        }
        addChange(a1);
        a0 = lastChange();
        b1Index_ += m.offset < 0 ? -1 : 1;
        break;
      }
      case Mode::Uncompressed: a0 = uncompressedMode(a0); break;
    }
  }
  if (black()) addChange(a0);
}

void CCITTDecoder::decodeRow(uint8_t* row) {
  current_.clear();
  if (!broken_) {
    if (twoDimensional_) {
      decodeTwoDimensional();
    } else {
      decodeOneDimensional(0);
      if (compression_ == tiff_compression::CCITTHuffman) bits_.alignToByte();
    }
  }
  if (broken_) current_.clear();
  render(row);
  reference_.swap(current_);
}

}  // namespace vm
