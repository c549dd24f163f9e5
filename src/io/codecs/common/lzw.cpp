#include "io/codecs/common/lzw.h"

#include <algorithm>
#include <cstring>

namespace vm {

// --- the shared string table ---------------------------------------------------------------

void LzwStringTable::resetLiterals(int literals, int byteLimit) {
  for (int code = 0; code < literals; ++code) {
    const uint8_t value = code < byteLimit && code < 256 ? uint8_t(code) : 0;
    prefix_[code] = 0;
    suffix_[code] = value;
    first_[code] = value;
    length_[code] = 1;
  }
}

void LzwStringTable::write(int code, uint8_t* dst, size_t room) const {
  size_t i = length_[code];
  // Bytes past the room are walked over without being stored.
  while (i > room) {
    code = prefix_[code];
    --i;
  }
  while (i > 0) {
    dst[--i] = suffix_[code];
    code = prefix_[code];
  }
}

// --- GIF decoder ----------------------------------------------------------------------------

GifLzwDecoder::GifLzwDecoder(int minCodeSize, int colorCount)
    : minCodeSize_(minCodeSize), clear_(1 << minCodeSize), end_(clear_ + 1) {
  table_.resetLiterals(clear_, std::clamp(colorCount, 1, 256));
}

void GifLzwDecoder::start(std::span<const uint8_t> codes) {
  bits_ = LsbBitReader(codes);
  dataSize_ = codes.size();
  // Data that do not start with a clear code decode from the state a clear code gives.
  codeSize_ = minCodeSize_ + 1;
  nextFree_ = clear_ + 2;
  previous_ = -1;
  afterClear_ = false;
  status_ = Status::Running;
  pieces_.clear();
}

GifLzwDecoder::Result GifLzwDecoder::decode(std::span<const uint8_t> codes, std::span<uint8_t> out) {
  start(codes);
  const size_t written = read(out);
  return {status_ == Status::Running ? Status::Full : status_, written};
}

size_t GifLzwDecoder::read(std::span<uint8_t> out) {
  size_t pos = pieces_.drain(out);
  if (pos == out.size() || status_ != Status::Running) return pos;
  // The state lives in locals while codes are decoded (the bytes written could alias members),
  // and goes back at the end.
  LsbBitReader bits = bits_;
  int codeSize = codeSize_, nextFree = nextFree_, previous = previous_;
  bool afterClear = afterClear_;
  Status status = Status::Running;
  uint8_t* const dst = out.data();
  const size_t cap = out.size();
  while (pos < cap) {
    if (bits.bitsLeft() < size_t(codeSize)) {
      status = Status::RanOut;
      break;
    }
    const int code = int(bits.read(codeSize));
    if (code == clear_) {
      codeSize = minCodeSize_ + 1;
      nextFree = clear_ + 2;
      previous = -1;
      afterClear = true;
      continue;
    }
    if (code == end_) {
      status = afterClear && bits.bytePosition() < dataSize_ ? Status::Corrupt : Status::End;
      break;
    }
    afterClear = false;
    if (previous < 0) {
      // The first string after a clear is a single index; a code the table does not hold yet
      // counts as index 0.
      previous = code < clear_ ? code : 0;
      dst[pos++] = table_.first(previous);
      continue;
    }
    if (code < nextFree) {
      if (nextFree < kLzwMaxCodes) table_.add(nextFree++, previous, table_.first(code));
    } else if (code == nextFree) {
      table_.add(nextFree++, previous, table_.first(previous));
    } else {
      status = Status::Corrupt;
      break;
    }
    pos = pieces_.put(table_, code, dst, pos, cap);
    previous = code;
    if (nextFree == (1 << codeSize) && codeSize < 12) ++codeSize;
  }
  bits_ = bits;
  codeSize_ = codeSize, nextFree_ = nextFree, previous_ = previous;
  afterClear_ = afterClear;
  status_ = status;
  return pos;
}

// --- TIFF decoder ---------------------------------------------------------------------------

namespace {

std::span<const uint8_t> reversedCopy(std::span<const uint8_t> data, bool reverse, std::vector<uint8_t>& copy) {
  if (!reverse) return data;
  copy.resize(data.size());
  for (size_t i = 0; i < data.size(); ++i) copy[i] = reverseBits(data[i]);
  return copy;
}

}  // namespace

namespace {

constexpr size_t kCopySlack = 8;  // a string copy may write this far past its end

// Copies a string of the history to its end. The source may reach into the bytes being written
// (a string made of the previous one and its own first byte), which a forward copy gets right.
void copyString(uint8_t* history, size_t from, size_t to, size_t length) {
  if (length <= 8 && to - from >= length) {
    uint64_t bytes;  // one load and one store, through a register
    std::memcpy(&bytes, history + from, 8);
    std::memcpy(history + to, &bytes, 8);
  } else if (to - from >= 8) {
    for (size_t i = 0; i < length; i += 8) std::memcpy(history + to + i, history + from + i, 8);
  } else {
    for (size_t i = 0; i < length; ++i) history[to + i] = history[from + i];
  }
}

}  // namespace

TiffLzwDecoder::TiffLzwDecoder(std::span<const uint8_t> data, bool reversedBits)
    : data_(reversedCopy(data, reversedBits, reversed_)), history_(kOutputStart + 65536) {
  for (int code = 0; code < 256; ++code) {
    history_[size_t(code)] = uint8_t(code);
    offset_[code] = uint32_t(code);
    length_[code] = 1;
  }
}

size_t TiffLzwDecoder::read(std::span<uint8_t> out) {
  // Decoded in steps of at most kReadStep bytes: what the history holds beyond the strings
  // since the last clear code stays bounded whatever the size of the piece asked for.
  constexpr size_t kReadStep = size_t(1) << 20;
  size_t n = 0;
  while (n < out.size()) {
    if (decoded_ == handedOut_ && !finished_) decodeUntil(handedOut_ + std::min(out.size() - n, kReadStep));
    const size_t take = std::min(out.size() - n, decoded_ - handedOut_);
    if (take == 0) break;
    std::memcpy(out.data() + n, history_.data() + handedOut_, take);
    handedOut_ += take;
    n += take;
  }
  return n;
}

void TiffLzwDecoder::dropHistory() {
  const size_t kept = decoded_ - handedOut_;
  if (kept > 0) std::memmove(history_.data() + kOutputStart, history_.data() + handedOut_, kept);
  decoded_ = kOutputStart + kept;
  handedOut_ = kOutputStart;
}

void TiffLzwDecoder::decodeUntil(size_t wanted) {
  // The state lives in locals while codes are decoded, and goes back on every way out.
  const uint8_t* const data = data_.data();
  const size_t size = data_.size();
  const uint64_t totalBits = uint64_t(size) * 8;
  uint64_t bitPos = bitPos_;
  int width = width_, nextFree = nextFree_, previous = previous_;
  size_t previousOffset = previousOffset_;
  const auto stop = [&](bool failed, bool finished) {
    bitPos_ = bitPos;
    width_ = width, nextFree_ = nextFree, previous_ = previous;
    previousOffset_ = previousOffset;
    failed_ = failed;
    finished_ = finished || failed;
  };
  const auto nextCode = [&]() -> int {
    if (bitPos + uint64_t(width) > totalBits) return -1;
    const size_t byte = size_t(bitPos >> 3);
    // The code lies in the three bytes from its first one (at most 7 + 12 bits).
    uint32_t window;
    if (byte + 4 <= size) {
      const uint8_t* p = data + byte;
      window = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    } else {
      window = uint32_t(data[byte]) << 24;
      if (byte + 1 < size) window |= uint32_t(data[byte + 1]) << 16;
      if (byte + 2 < size) window |= uint32_t(data[byte + 2]) << 8;
    }
    const int code = int((window << (bitPos & 7)) >> (32 - width));
    bitPos += uint64_t(width);
    return code;
  };
  while (decoded_ < wanted) {
    int code = nextCode();
    if (code == 256) {
      dropHistory();
      while (code == 256) {
        width = 9, nextFree = 258, previous = -1;
        code = nextCode();
      }
      if (code >= 258) return stop(true, true);  // nothing in the table yet
    }
    // The end code, the end of the data, or a code the table cannot hold yet: the data end.
    if (code < 0 || code == 257 || code > nextFree) return stop(false, true);
    if (previous >= 0) {
      if (nextFree >= kLzwMaxCodes) return stop(true, true);
      // The new string is the previous one and the first byte of this one, which is written
      // right after it.
      offset_[nextFree] = uint32_t(previousOffset);
      length_[nextFree] = uint16_t(length_[previous] + 1);
      ++nextFree;
      if (nextFree + 1 >= (1 << width) && width < 12) ++width;  // early change
    } else if (code == nextFree) {
      return stop(true, true);  // a new string with no string before it
    }
    const size_t length = length_[code];
    if (decoded_ + length + kCopySlack > history_.size())
      history_.resize(std::max(2 * history_.size(), decoded_ + length + kCopySlack));
    copyString(history_.data(), offset_[code], decoded_, length);
    previousOffset = decoded_;
    previous = code;
    decoded_ += length;
  }
  stop(false, false);
}

// --- encoders --------------------------------------------------------------------------------

template <bool MsbFirst>
LzwEncoder<MsbFirst>::LzwEncoder(const Rules& rules)
    : rules_(rules), keys_(kHashSize, -1), codes_(kHashSize, 0), width_(rules.initialWidth), nextFree_(rules.clear + 2) {
  emit(rules_.clear);
}

template <bool MsbFirst>
void LzwEncoder<MsbFirst>::emit(int code) {
  out_.write(uint32_t(code), width_);
}

template <bool MsbFirst>
void LzwEncoder<MsbFirst>::clearTable() {
  std::fill(keys_.begin(), keys_.end(), -1);
  emit(rules_.clear);
  width_ = rules_.initialWidth;
  nextFree_ = rules_.clear + 2;
}

template <bool MsbFirst>
void LzwEncoder<MsbFirst>::encode(std::span<const uint8_t> data) {
  size_t i = 0;
  if (prefix_ < 0 && !data.empty()) prefix_ = data[i++];
  int prefix = prefix_;
  const int growAbove = rules_.earlyChange ? 0 : 1;
  for (; i < data.size(); ++i) {
    const int c = data[i];
    const int32_t key = (c << 12) + prefix;
    int slot = (c << 4) ^ prefix;
    if (keys_[slot] == key) {
      prefix = codes_[slot];
      continue;
    }
    if (keys_[slot] >= 0) {
      const int step = slot == 0 ? 1 : kHashSize - slot;
      do {
        slot -= step;
        if (slot < 0) slot += kHashSize;
      } while (keys_[slot] >= 0 && keys_[slot] != key);
      if (keys_[slot] == key) {
        prefix = codes_[slot];
        continue;
      }
    }
    emit(prefix);
    prefix = c;
    if (nextFree_ >= rules_.tableLimit) {
      clearTable();
      continue;
    }
    keys_[slot] = key;
    codes_[slot] = uint16_t(nextFree_++);
    if (nextFree_ > (1 << width_) - 1 + growAbove && width_ < 12) ++width_;
  }
  prefix_ = prefix;
}

template <bool MsbFirst>
std::vector<uint8_t> LzwEncoder<MsbFirst>::finish() {
  if (prefix_ >= 0) {
    emit(prefix_);
    // The decoder adds one more string on reading that code; the end code follows at the code
    // size it then has.
    const int growAbove = rules_.earlyChange ? 0 : 1;
    if (nextFree_ < rules_.tableLimit && nextFree_ + 1 > (1 << width_) - 1 + growAbove && width_ < 12) ++width_;
    prefix_ = -1;
  }
  emit(rules_.clear + 1);
  return out_.finish();
}

template class LzwEncoder<false>;
template class LzwEncoder<true>;

GifLzwEncoder::GifLzwEncoder(int bitsPerPixel)
    : LzwEncoder<false>(Rules{minimumCodeSize(bitsPerPixel) + 1, 1 << minimumCodeSize(bitsPerPixel), kLzwMaxCodes,
                              false}) {}

TiffLzwEncoder::TiffLzwEncoder() : LzwEncoder<true>(Rules{9, 256, 4094, true}) {}

}  // namespace vm
