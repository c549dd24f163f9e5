/*
 * Decodes RLE8 and RLE4 pixel data into index runs passed to a BmpIndexSink, and encodes one row
 * of indices at a time into the same pair format. RleDecoder keeps a read position, a stored-row
 * counter and an x position. It sends pixels through emit, which clips them at the right edge, and
 * ends rows through nextRow, which asks the sink whether to go on. RleRowEncoder splits a row into
 * repeats of two or more equal indices, written as count pairs, and literal stretches, written as
 * absolute runs or short count pairs.
 */
#include "io/codecs/bmp/bmp_rle.h"

#include <algorithm>
#include <cstring>

#include "io/codecs/common/packed_indices.h"

namespace vm {
namespace {

class RleDecoder {
 public:
  RleDecoder(std::span<const uint8_t> data, int bits, int width, int height, BmpIndexSink& sink)
      : data_(data), bits_(bits), width_(width), height_(height), sink_(sink), scratch_(256) {}

  void run() {
    // A lone trailing byte cannot form a pair and is ignored. Once row_ reaches height_, the
    // remaining data is never read.
    while (row_ < height_ && left() >= 2) {
      const uint8_t n = data_[pos_], c = data_[pos_ + 1];
      pos_ += 2;
      if (n > 0) {
        expandRun(n, c);
        continue;
      }
      if (c == 0) {
        if (!nextRow(1, false)) return;
      } else if (c == 1) {
        return;
      } else if (c == 2) {
        if (left() < 2) return;
        const uint8_t dx = data_[pos_], dy = data_[pos_ + 1];
        pos_ += 2;
        // Capping x at width + 1 keeps repeated moves from growing it without bound. Any x at or
        // past width makes emit drop the rest of the row.
        x_ = std::min(x_ + dx, width_ + 1);
        if (dy > 0 && !nextRow(dy, true)) return;
      } else {
        // c is 3..255 here, so an absolute run always fits the 256-entry scratch buffer. A run cut
        // short by the end of the data stops decoding.
        if (!absoluteRun(c)) return;
      }
    }
  }

 private:
  size_t left() const { return data_.size() - pos_; }

  // Leaves the current row for the one `rows` further on: a move keeps x, an end of row
  // starts again at 0. False when decoding is to stop.
  bool nextRow(int rows, bool keepX) {
    // With height 4, row 2 and a move of dy 5, rows 2 and 3 are reported done, row_ becomes 4, and
    // the false return ends decoding.
    for (int i = 0; i < rows && row_ < height_; ++i) {
      if (!sink_.rowDone(row_)) return false;
      ++row_;
    }
    if (!keepX) x_ = 0;
    return row_ < height_;
  }

  // Hands `count` indices at the current position to the sink. Pixels past the right edge are
  // dropped: encoders that fill rows up to their padded length put them there.
  void emit(const uint8_t* indices, int count) {
    if (x_ < width_) sink_.put(row_, x_, indices, std::min(count, width_ - x_));
    // The sum is formed in 64 bits so that x + count cannot overflow before the cap.
    x_ = int(std::min<int64_t>(int64_t(x_) + count, int64_t(width_) + 1));
  }

  void expandRun(int n, uint8_t c) {
    if (bits_ == 8) {
      std::memset(scratch_.data(), c, size_t(n));
    } else {
      // RLE4 alternates the high and low nibble of c: n 5 with c 0x3A gives 3, 10, 3, 10, 3.
      for (int i = 0; i < n; ++i) scratch_[size_t(i)] = i % 2 == 0 ? c >> 4 : c & 15;
    }
    emit(scratch_.data(), n);
  }

  bool absoluteRun(int n) {
    const size_t bytes = bits_ == 8 ? size_t(n) : (size_t(n) + 1) / 2;
    if (left() < bytes) return false;
    unpackIndices(&data_[pos_], bits_, n, scratch_.data());
    // The stored bytes are padded to an even count, so RLE4 with n 5 takes 3 bytes and advances 4.
    // The clamp lets the pad byte be missing at the end of the data.
    pos_ += bytes + (bytes & 1);
    pos_ = std::min(pos_, data_.size());
    emit(scratch_.data(), n);
    return true;
  }

  std::span<const uint8_t> data_;
  int bits_, width_, height_;
  BmpIndexSink& sink_;
  std::vector<uint8_t> scratch_;
  size_t pos_ = 0;
  int row_ = 0;
  int x_ = 0;
};

class RleRowEncoder {
 public:
  RleRowEncoder(int bits, std::vector<uint8_t>& out) : bits_(bits), out_(out) {}

  // RLE8 row 5 5 5 2 7 is encoded as follows: the equal pair at 0 gives the run pair 3 5, then 2
  // and 7 collect as literals and are flushed at the end as 1 2 1 7, followed by 0 0.
  void encode(const uint8_t* row, int width) {
    int pendingStart = 0, pending = 0;
    for (int i = 0; i < width;) {
      if (pending > 255) {
        emitLiterals(row + pendingStart, pending);
        pending = 0;
      }
      // A pixel that differs from its successor, or the last pixel, joins the pending literals.
      // Two equal neighbours flush them and start a run of at least 2.
      if (i == width - 1 || row[i] != row[i + 1]) {
        if (pending == 0) pendingStart = i;
        ++pending;
        ++i;
        continue;
      }
      emitLiterals(row + pendingStart, pending);
      pending = 0;
      int run = 1;
      while (i + run < width && run < 255 && row[i + run] == row[i]) ++run;
      out_.push_back(uint8_t(run));
      // RLE4 repeats the nibble in both halves, so 7 becomes 0x77 and the alternating decode
      // yields the same index throughout the run.
      out_.push_back(bits_ == 8 ? row[i] : uint8_t((row[i] & 15) * 17));
      i += run;
    }
    emitLiterals(row + pendingStart, pending);
    out_.push_back(0);
    out_.push_back(0);
  }

 private:
  void emitLiterals(const uint8_t* p, int count) {
    while (count > 0) {
      const int chunk = std::min(count, 255);
      emitChunk(p, chunk);
      p += chunk;
      count -= chunk;
    }
  }

  void emitChunk(const uint8_t* p, int n) {
    // Absolute runs need at least 3 indices, so 1 or 2 literals become count pairs instead. A
    // single literal is a pair of count 1, with the index in the high nibble for RLE4. In RLE8 two
    // literals are two such pairs, and in RLE4 they are one pair of count 2 holding both indices
    // in order.
    if (n == 1) {
      out_.push_back(1);
      out_.push_back(bits_ == 8 ? p[0] : uint8_t((p[0] & 15) << 4));
    } else if (n == 2 && bits_ == 8) {
      out_.insert(out_.end(), {1, p[0], 1, p[1]});
    } else if (n == 2) {
      out_.insert(out_.end(), {2, uint8_t((p[0] & 15) << 4 | (p[1] & 15))});
    } else {
      out_.push_back(0);
      out_.push_back(uint8_t(n));
      const size_t bytes = packedBytes(size_t(n), bits_);
      const size_t at = out_.size();
      // resize zero-fills the pad byte that keeps the absolute run even: RLE8 with n 3 stores 3
      // bytes plus 1.
      out_.resize(at + bytes + (bytes & 1));
      packIndices(p, bits_, n, &out_[at]);
    }
  }

  int bits_;
  std::vector<uint8_t>& out_;
};

}  // namespace

void decodeBmpRle(std::span<const uint8_t> data, int bits, int width, int height, BmpIndexSink& sink) {
  RleDecoder(data, bits, width, height, sink).run();
}

// Writes no end-of-bitmap pair; the bitmap writer appends 0 1 after the last row.
void encodeBmpRleRow(const uint8_t* indices, int width, int bits, std::vector<uint8_t>& out) {
  RleRowEncoder(bits, out).encode(indices, width);
}

}  // namespace vm
