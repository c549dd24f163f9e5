// LZW compression as GIF and TIFF use it.
//
// GIF: codes least significant bit first, a variable code size starting at the minimum code
// size + 1, clear code 2^min, end code 2^min + 1; the code size grows once the next free code
// reaches 2^size (up to 12 bits). TIFF: codes most significant bit first, 9 to 12 bits, clear
// code 256, end code 257, with the "early change": the code size grows one code earlier than
// GIF's (when the next free code reaches 511, 1023, 2047).
//
// Both decoders work on the whole compressed data held in memory, never write past the output
// they are given (its size is the cap), and stop cleanly when the data run out before an end
// code. Both encoders use an open-addressing hash of 5003 slots for the string table.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "io/codecs/common/bit_reader.h"

namespace vm {

inline constexpr int kLzwMaxCodes = 4096;  // 12-bit codes

// The GIF decoder's string table: each code's string is its prefix code's string plus one
// byte, so a string is written backwards by walking the prefixes. (The TIFF decoder copies
// its strings from the output instead; see TiffLzwDecoder.)
class LzwStringTable {
 public:
  // Codes 0..literals-1 stand for one byte each: their own value, or 0 when it is not below
  // byteLimit (a literal that names no colour of the table, or does not fit in a byte).
  void resetLiterals(int literals, int byteLimit);
  int length(int code) const { return length_[code]; }
  uint8_t first(int code) const { return first_[code]; }
  // Adds prefix's string + `byte` as code `code`.
  void add(int code, int prefix, uint8_t byte) {
    prefix_[code] = uint16_t(prefix);
    suffix_[code] = byte;
    first_[code] = first_[prefix];
    length_[code] = uint16_t(length_[prefix] + 1);
  }
  // Writes the string of `code` to dst[0..length). Only the first `room` bytes are stored
  // when room < length (the rest is dropped).
  void write(int code, uint8_t* dst, size_t room) const;

 private:
  uint16_t prefix_[kLzwMaxCodes];
  uint8_t suffix_[kLzwMaxCodes];
  uint8_t first_[kLzwMaxCodes];
  uint16_t length_[kLzwMaxCodes];
};

// For the GIF decoder, which hands out its bytes in pieces: a string that does not fit the
// rest of a piece is kept here, and its rest starts the next piece.
class LzwPieces {
 public:
  // Copies the kept rest into out; returns how many bytes that was.
  size_t drain(std::span<uint8_t> out) {
    const size_t n = std::min(out.size(), end_ - start_);
    if (n > 0) std::memcpy(out.data(), bytes_ + start_, n);  // an empty piece may have no data
    start_ += n;
    return n;
  }
  // Writes code's string at dst[pos..cap), keeping what does not fit; returns the new pos.
  size_t put(const LzwStringTable& table, int code, uint8_t* dst, size_t pos, size_t cap) {
    const size_t length = size_t(table.length(code));
    if (length <= cap - pos) {
      table.write(code, dst + pos, length);
      return pos + length;
    }
    table.write(code, bytes_, length);
    const size_t fits = cap - pos;
    std::memcpy(dst + pos, bytes_, fits);
    start_ = fits;
    end_ = length;
    return cap;
  }
  void clear() { start_ = end_ = 0; }

 private:
  uint8_t bytes_[kLzwMaxCodes];
  size_t start_ = 0;
  size_t end_ = 0;
};

// --- GIF ------------------------------------------------------------------------------------

class GifLzwDecoder {
 public:
  enum class Status {
    Running,    // more indices may come
    End,        // the end code was read
    Full,       // the output is full (codes after it are not read)
    RanOut,     // the data ended before an end code: what was decoded stays
    Corrupt,    // a code above the next free code, or an end code right after a clear code
                // with more data behind it
  };
  struct Result {
    Status status;
    size_t written;  // bytes stored in the output
  };

  // GIF files carry minimum code sizes 2..8; 9 is accepted too (its literals above 255 can
  // name no colour).
  static bool validMinCodeSize(int minCodeSize) { return minCodeSize >= 2 && minCodeSize <= 9; }

  // colorCount: entries of the frame's colour table; a literal code at or above it decodes as
  // index 0, so that every index in the output names a colour of the table.
  GifLzwDecoder(int minCodeSize, int colorCount = 256);
  // Decodes the gathered data of the image (its sub-blocks joined) into out, in code order.
  Result decode(std::span<const uint8_t> codes, std::span<uint8_t> out);

  // The same in pieces (a row at a time): start() with the data, then each read() fills the
  // next piece. A string that does not fit a piece is kept for the next one. Fewer indices
  // than asked come back once the data end; status() says how they ended.
  void start(std::span<const uint8_t> codes);
  size_t read(std::span<uint8_t> out);
  Status status() const { return status_; }

 private:
  LzwStringTable table_;
  int minCodeSize_;
  int clear_;
  int end_;
  LsbBitReader bits_{{}};
  size_t dataSize_ = 0;
  int codeSize_ = 0;
  int nextFree_ = 0;
  int previous_ = -1;  // -1: the next code is the first after a clear code
  bool afterClear_ = false;
  Status status_ = Status::Running;
  LzwPieces pieces_;
};

// --- TIFF -----------------------------------------------------------------------------------

// Decodes one strip or tile, handing out its bytes in pieces of any size (TIFF readers ask for
// one row at a time).
//
// Every string of the table is a stretch of the output since the last clear code, so the
// decoder keeps that output and a code is the offset and length of its string there: writing
// a string is a copy rather than a walk down its prefixes. The 256 literals sit in front of
// the output, so they are copied the same way. The output kept is bounded by the table (at
// most 3838 strings of at most 3839 bytes between clear codes) and the step pieces are
// decoded in, whatever their size.
class TiffLzwDecoder {
 public:
  // With reversedBits (TIFF FillOrder 2) every byte of the data is bit-reversed first.
  explicit TiffLzwDecoder(std::span<const uint8_t> data, bool reversedBits = false);

  // Fills out with the next decoded bytes; returns how many were stored, fewer than asked
  // when the data ended (end code, end of the data, a code above the next free code) or
  // failed (see failed()).
  size_t read(std::span<uint8_t> out);
  // The data broke the rules: a code at or above the next free code right after a clear code,
  // a first code equal to the next free code with no string before it, or a table overflow.
  bool failed() const { return failed_; }
  // No more bytes will come.
  bool finished() const { return finished_; }

 private:
  static constexpr size_t kOutputStart = 256;  // history_ holds the literals before the output

  // Decodes codes until history_ holds `wanted` bytes or no more will come.
  void decodeUntil(size_t wanted);
  // After a clear code: only the output not handed out yet is kept.
  void dropHistory();

  std::vector<uint8_t> reversed_;  // the bit-reversed copy for FillOrder 2
  std::span<const uint8_t> data_;
  uint64_t bitPos_ = 0;
  std::vector<uint8_t> history_;        // the literals, the output since the last clear code, room
  size_t decoded_ = kOutputStart;       // end of the output in history_
  size_t handedOut_ = kOutputStart;     // end of the output handed out
  uint32_t offset_[kLzwMaxCodes];       // where each string of the table starts in history_
  uint16_t length_[kLzwMaxCodes];
  int width_ = 9;
  int nextFree_ = 258;
  int previous_ = -1;          // -1: no string before (start of the data or after a clear code)
  size_t previousOffset_ = 0;  // where the previous string was written
  bool failed_ = false;
  bool finished_ = false;
};

// --- encoders --------------------------------------------------------------------------------

// The hashed LZW encoder: bytes go in through encode(), in as many calls as the caller likes;
// finish() ends the data with the end code and returns the packed codes.
template <bool MsbFirst>
class LzwEncoder {
 public:
  void encode(std::span<const uint8_t> data);
  std::vector<uint8_t> finish();

 protected:
  struct Rules {
    int initialWidth;  // code size after a clear code
    int clear;         // clear code; the end code is clear + 1
    int tableLimit;    // a new string when the next free code has reached this clears the table
    bool earlyChange;  // TIFF: the code size grows one code early
  };
  explicit LzwEncoder(const Rules& rules);

 private:
  void emit(int code);
  void clearTable();

  static constexpr int kHashSize = 5003;
  Rules rules_;
  BitWriter<MsbFirst> out_;
  std::vector<int32_t> keys_;    // byte * 4096 + prefix, -1 for an empty slot
  std::vector<uint16_t> codes_;  // the code of the string in the slot
  int width_;
  int nextFree_;
  int prefix_ = -1;  // the string being extended, -1 before the first byte
};

class GifLzwEncoder : public LzwEncoder<false> {
 public:
  // bitsPerPixel 1..8; the minimum code size written before the data is its
  // minimumCodeSize().
  explicit GifLzwEncoder(int bitsPerPixel);
  static int minimumCodeSize(int bitsPerPixel) { return bitsPerPixel < 2 ? 2 : bitsPerPixel; }
};

class TiffLzwEncoder : public LzwEncoder<true> {
 public:
  TiffLzwEncoder();
};

extern template class LzwEncoder<false>;
extern template class LzwEncoder<true>;

}  // namespace vm
