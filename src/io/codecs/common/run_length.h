// Run-length packets shared by the Targa and PCX codecs.
//
// Both store a sequence of packets, each either a run (one pixel value repeated) or a literal
// stretch (pixel values stored one after the other), and both let a packet run on from one
// row (or plane line) into the next. PacketExpander walks such a sequence and hands it out row
// by row, in units of whole pixels: it never reads past the data and never writes past the
// span it is asked to fill. The format's own header syntax comes in as a parser.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace vm {

struct RunPacket {
  bool run = false;  // one value repeated, or `count` values stored
  size_t count = 0;  // pixels
};

// ParsePacket: bool(const uint8_t*& p, const uint8_t* end, RunPacket& packet) reads one packet
// header at p (p < end), leaves p at the packet's first pixel value, and returns false for a
// header it cannot read.
template <typename ParsePacket>
class PacketExpander {
 public:
  PacketExpander(std::span<const uint8_t> data, size_t pixelBytes, ParsePacket parse)
      : p_(data.data()), end_(data.data() + data.size()), pixelBytes_(pixelBytes), parse_(parse) {}

  // Fills `count` pixels at out. Returns false when the data ends (or a header cannot be read)
  // first; the pixels not reached are then zero.
  bool fill(uint8_t* out, size_t count) {
    while (count > 0) {
      if (left_ == 0 && !nextPacket()) {
        std::memset(out, 0, count * pixelBytes_);
        return false;
      }
      const size_t n = std::min(left_, count);
      if (run_) {
        repeat(out, n);
      } else {
        const size_t bytes = n * pixelBytes_;
        if (size_t(end_ - p_) < bytes) {
          left_ = 0;
          p_ = end_;
          std::memset(out, 0, count * pixelBytes_);
          return false;
        }
        std::memcpy(out, p_, bytes);
        p_ += bytes;
      }
      out += n * pixelBytes_;
      left_ -= n;
      count -= n;
    }
    return true;
  }

 private:
  bool nextPacket() {
    RunPacket packet;
    while (p_ < end_) {
      if (!parse_(p_, end_, packet)) return false;
      if (packet.count == 0) {  // an empty run still carries its value
        if (packet.run) p_ += std::min(pixelBytes_, size_t(end_ - p_));
        continue;
      }
      run_ = packet.run;
      left_ = packet.count;
      if (!run_) return true;
      if (size_t(end_ - p_) < pixelBytes_) return false;
      std::memcpy(value_, p_, pixelBytes_);
      p_ += pixelBytes_;
      return true;
    }
    return false;
  }

  void repeat(uint8_t* out, size_t n) {
    if (pixelBytes_ == 1) {
      std::memset(out, value_[0], n);
      return;
    }
    for (size_t i = 0; i < n; ++i, out += pixelBytes_) std::memcpy(out, value_, pixelBytes_);
  }

  const uint8_t* p_;
  const uint8_t* end_;
  size_t pixelBytes_;
  ParsePacket parse_;
  bool run_ = false;
  size_t left_ = 0;
  uint8_t value_[8] = {};
};

// Data stored without packets: one literal stretch, for formats that may store the same pixels
// with or without run-length encoding.
struct UncompressedData {
  bool operator()(const uint8_t*& p, const uint8_t* end, RunPacket& packet) const {
    packet = {false, size_t(end - p)};
    return true;
  }
};

// The number of pixels from `at` on that equal the pixel at `at` (at least 1, at most maxRun),
// in a row of `count` pixels of `pixelBytes` bytes.
inline size_t equalRun(const uint8_t* row, size_t at, size_t count, size_t pixelBytes, size_t maxRun) {
  const uint8_t* first = row + at * pixelBytes;
  size_t n = 1;
  const size_t limit = std::min(count - at, maxRun);
  while (n < limit && std::memcmp(first, first + n * pixelBytes, pixelBytes) == 0) ++n;
  return n;
}

}  // namespace vm
