// The row kernels of the quarter turns (internal to quarter_turn.cpp and its vector kernels).
// Destination row r is source column W - 1 - r read downwards (counter-clockwise turn) or
// source column r read upwards (clockwise turn).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vm {

// The source and destination of a turn by their rows, top row first.
struct TurnRows {
  const std::vector<const uint8_t*>& in;
  const std::vector<uint8_t*>& out;
  int srcWidth, srcHeight;
  bool counterClockwise;

  int sourceColumn(int r) const { return counterClockwise ? srcWidth - 1 - r : r; }
  const uint8_t* sourceRow(int c) const { return in[size_t(counterClockwise ? c : srcHeight - 1 - c)]; }
};

// Destination rows are handled in runs of kTile, and source rows in tiles of kTile, so that the
// rows read and the rows written stay in the cache while the pixels move between them.
inline constexpr int kTurnTile = 64;

// Pixels of Bpp bytes of destination rows [rowBegin, rowEnd), columns [colBegin, colEnd). A
// three-byte pixel moves as a word (the byte read past it is in its row, the byte written past
// it is the next pixel's, written right after) except in the last source column and the last
// destination column.
template <int Bpp>
void turnPixels(const TurnRows& t, int rowBegin, int rowEnd, int colBegin, int colEnd) {
  const int wideEnd = std::min(colEnd, t.srcHeight - 1);
  for (int r = rowBegin; r < rowEnd; ++r) {
    uint8_t* dst = t.out[size_t(r)];
    const int x = t.sourceColumn(r);
    const size_t at = size_t(x) * Bpp;
    int c = colBegin;
    if constexpr (Bpp == 3) {
      if (x < t.srcWidth - 1) {
        for (; c < wideEnd; ++c) {
          uint32_t word;
          std::memcpy(&word, t.sourceRow(c) + at, 4);
          std::memcpy(dst + size_t(c) * 3, &word, 4);
        }
      }
    }
    for (; c < colEnd; ++c) std::memcpy(dst + size_t(c) * Bpp, t.sourceRow(c) + at, Bpp);
  }
}

template <int Bpp>
void turnPixelRows(const TurnRows& t, int rowBegin, int rowEnd) {
  for (int c0 = 0; c0 < t.srcHeight; c0 += kTurnTile)
    turnPixels<Bpp>(t, rowBegin, rowEnd, c0, std::min(t.srcHeight, c0 + kTurnTile));
}

// Three- and four-byte pixels in blocks of 8 x 8 through vector transposes where the
// processor has 256-bit vectors; the plain kernel elsewhere.
void turnWidePixelRows(const TurnRows& t, int bpp, int rowBegin, int rowEnd);

}  // namespace vm
