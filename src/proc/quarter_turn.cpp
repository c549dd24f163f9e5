#include "proc/quarter_turn.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "proc/parallel_rows.h"
#include "proc/plane.h"

namespace vm {
namespace {

// Tiles of kTile x kTile pixels keep the rows read and the rows written in the cache while the
// pixels move between them.
constexpr int kTile = 128;

// One pixel of Bpp bytes. Three-byte pixels move as four-byte words when `wide`: the extra byte
// read belongs to the same row, and the extra byte written is the next pixel's, written next.
template <int Bpp, bool wide>
inline void movePixel(uint8_t* dst, const uint8_t* src) {
  if constexpr (wide) {
    uint32_t word;
    std::memcpy(&word, src, 4);
    std::memcpy(dst, &word, 4);
  } else {
    std::memcpy(dst, src, Bpp);
  }
}

template <int Bpp>
void turnRows(const std::vector<const uint8_t*>& in, const std::vector<uint8_t*>& out, int srcWidth, int srcHeight,
              bool counterClockwise, int rowBegin, int rowEnd) {
  // Destination row r is source column (W - 1 - r) read downwards (counter-clockwise), or
  // source column r read upwards (clockwise). A three-byte pixel moves as a word except for
  // the last source column (its word would read past the row) and the last destination
  // column (its word would write past the row).
  for (int c0 = 0; c0 < srcHeight; c0 += kTile) {
    const int c1 = std::min(srcHeight, c0 + kTile);
    const int wideEnd = std::min(c1, srcHeight - 1);
    for (int r = rowBegin; r < rowEnd; ++r) {
      uint8_t* dst = out[size_t(r)];
      const int x = counterClockwise ? srcWidth - 1 - r : r;
      const size_t at = size_t(x) * Bpp;
      auto source = [&](int c) { return in[size_t(counterClockwise ? c : srcHeight - 1 - c)] + at; };
      int c = c0;
      if constexpr (Bpp == 3)
        if (x < srcWidth - 1)
          for (; c < wideEnd; ++c) movePixel<Bpp, true>(dst + size_t(c) * Bpp, source(c));
      for (; c < c1; ++c) movePixel<Bpp, false>(dst + size_t(c) * Bpp, source(c));
    }
  }
}

void turnBitRows(const std::vector<const uint8_t*>& in, const std::vector<uint8_t*>& out, int srcWidth, int srcHeight,
                 bool counterClockwise, int rowBegin, int rowEnd) {
  for (int r = rowBegin; r < rowEnd; ++r) {
    const int64_t x = counterClockwise ? srcWidth - 1 - r : r;
    for (int c = 0; c < srcHeight; ++c)
      setBit(out[size_t(r)], c, bitAt(in[size_t(counterClockwise ? c : srcHeight - 1 - c)], x));
  }
}

template <int Bpp>
void reverseRow(const uint8_t* src, uint8_t* dst, int width) {
  for (int x = 0; x < width; ++x) std::memcpy(dst + size_t(width - 1 - x) * Bpp, src + size_t(x) * Bpp, Bpp);
}

void halfTurnRow(const uint8_t* src, uint8_t* dst, int width, int bpp) {
  switch (bpp) {
    case 0:
      for (int x = 0; x < width; ++x) setBit(dst, width - 1 - x, bitAt(src, x));
      break;
    case 1: reverseRow<1>(src, dst, width); break;
    case 2: reverseRow<2>(src, dst, width); break;
    case 3: reverseRow<3>(src, dst, width); break;
    case 4: reverseRow<4>(src, dst, width); break;
    case 6: reverseRow<6>(src, dst, width); break;
  }
}

void quarterRows(const std::vector<const uint8_t*>& in, const std::vector<uint8_t*>& out, int w, int h, int bpp,
                 bool ccw, int begin, int end) {
  switch (bpp) {
    case 0: turnBitRows(in, out, w, h, ccw, begin, end); break;
    case 1: turnRows<1>(in, out, w, h, ccw, begin, end); break;
    case 2: turnRows<2>(in, out, w, h, ccw, begin, end); break;
    case 3: turnRows<3>(in, out, w, h, ccw, begin, end); break;
    case 4: turnRows<4>(in, out, w, h, ccw, begin, end); break;
    case 6: turnRows<6>(in, out, w, h, ccw, begin, end); break;
  }
}

}  // namespace

bool turnPlane(const TIEBitmap& src, TIEBitmap& dst, int turns) {
  turns = ((turns % 4) + 4) % 4;
  const int w = src.Width(), h = src.Height();
  const bool quarter = turns % 2 == 1;
  if (!allocateLike(dst, src, quarter ? h : w, quarter ? w : h)) return false;
  const int bpp = bytesPerPixel(src);
  const int threads = workerThreadsFor(int64_t(w) * h);

  if (turns == 0) {
    src.CopyRectTo(dst, 0, 0, 0, 0, w, h);
  } else if (turns == 2) {
    parallelFor(h, threads, 64, [&](int begin, int end) {
      for (int y = begin; y < end; ++y) halfTurnRow(src.Scanline(h - 1 - y), dst.Scanline(y), w, bpp);
    });
  } else {
    const auto in = rowPointers<const uint8_t>(src);
    const auto out = rowPointers<uint8_t>(dst);
    parallelFor(w, threads, kTile, [&](int begin, int end) { quarterRows(in, out, w, h, bpp, turns == 1, begin, end); });
  }
  dst.Changed();
  return true;
}

}  // namespace vm
