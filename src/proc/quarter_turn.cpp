/*
 * Dispatches turns by count and pixel size. turnPlane reduces the count to 0–3 and allocates dst,
 * with width and height swapped for odd counts. It then copies the plane (0), reverses its rows
 * bottom-up (2), or fills each destination row from a source column through the TurnRows kernels
 * (1 and 3), split across the worker threads.
 */
#include "proc/quarter_turn.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "proc/parallel_rows.h"
#include "proc/plane.h"
#include "proc/quarter_turn_rows.h"

namespace vm {
namespace {

void turnBitRows(const TurnRows& t, int rowBegin, int rowEnd) {
  for (int r = rowBegin; r < rowEnd; ++r)
    for (int c = 0; c < t.srcHeight; ++c) setBit(t.out[size_t(r)], c, bitAt(t.sourceRow(c), t.sourceColumn(r)));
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

void quarterRows(const TurnRows& t, int bpp, int begin, int end) {
  switch (bpp) {
    case 0: turnBitRows(t, begin, end); break;
    case 1: turnPixelRows<1>(t, begin, end); break;
    case 2: turnPixelRows<2>(t, begin, end); break;
    case 3:
    case 4: turnWidePixelRows(t, bpp, begin, end); break;
    case 6: turnPixelRows<6>(t, begin, end); break;
  }
}

}  // namespace

bool turnPlane(const TIEBitmap& src, TIEBitmap& dst, int turns) {
  // Any integer maps into 0–3: −1 becomes 3 and 5 becomes 1.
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
      // Destination row y is source row h − 1 − y reversed, which turns the plane by half.
      for (int y = begin; y < end; ++y) halfTurnRow(src.Scanline(h - 1 - y), dst.Scanline(y), w, bpp);
    });
  } else {
    const auto in = rowPointers<const uint8_t>(src);
    const auto out = rowPointers<uint8_t>(dst);
    // A count of 1 is counter-clockwise; a count of 3 reads the source columns the other way.
    const TurnRows rows{in, out, w, h, turns == 1};
    // The work is split by destination rows, one per source column, in runs of kTurnTile.
    parallelFor(w, threads, kTurnTile, [&](int begin, int end) { quarterRows(rows, bpp, begin, end); });
  }
  dst.Changed();
  return true;
}

}  // namespace vm
