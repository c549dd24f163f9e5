/*
 * Implements the point resamplers on shared sample tables. Each resampler maps destination columns
 * and rows to source ones once, then processes the rows in parallel. Each destination row is
 * written by one thread, and the threads only read src. nearestStretch copies the chosen pixel in
 * its own format. projectToBilevel sets one bit when any pixel in the source block between
 * consecutive table entries is marked.
 */
#include "proc/point_resample.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "proc/plane.h"

namespace vm {
namespace {

// Source index of each destination index: min(n - 1, trunc(n / count x i)).
std::vector<int> sampleTable(int n, int count) {
  const double ratio = double(n) / count;
  std::vector<int> table(static_cast<size_t>(count));
  // Example: n = 10 and count = 4 give a ratio of 2.5 and sources 0, 2, 5 and 7; the min keeps an
  // index that rounding pushes up to n inside the range.
  for (int i = 0; i < count; ++i) table[size_t(i)] = std::min(n - 1, int(ratio * i));
  return table;
}

template <int Bpp>
void copyRow(const uint8_t* in, uint8_t* out, const std::vector<int>& columns) {
  for (size_t x = 0; x < columns.size(); ++x) std::memcpy(out + x * Bpp, in + size_t(columns[x]) * Bpp, Bpp);
}

void stretchRow(const uint8_t* in, uint8_t* out, const std::vector<int>& columns, int bpp) {
  switch (bpp) {
    case 0:
      // Bilevel rows go bit by bit; setBit sets or clears its own bit, so each output bit is
      // written whatever the row held before.
      for (size_t x = 0; x < columns.size(); ++x) setBit(out, int64_t(x), bitAt(in, columns[x]));
      break;
    case 1: copyRow<1>(in, out, columns); break;
    case 2: copyRow<2>(in, out, columns); break;
    case 3: copyRow<3>(in, out, columns); break;
    case 4: copyRow<4>(in, out, columns); break;
    case 6: copyRow<6>(in, out, columns); break;
  }
}

}  // namespace

bool nearestStretch(const TIEBitmap& src, TIEBitmap& dst, int width, int height, RowProgress* progress) {
  if (!allocateLike(dst, src, width, height)) return false;
  // Reported after row y as trunc(y x 100 / (height + 0.5)).
  if (progress) progress->measure(height + 0.5, RowProgress::ByIndex);
  const std::vector<int> columns = sampleTable(src.Width(), width);
  const std::vector<int> rows = sampleTable(src.Height(), height);
  const int bpp = bytesPerPixel(src);
  // Rows go in runs of 64; progress is added per row from any thread but reported only on the
  // caller's thread.
  parallelFor(height, workerThreadsFor(int64_t(width) * height), 64, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      stretchRow(src.Scanline(rows[size_t(y)]), dst.Scanline(y), columns, bpp);
      if (progress) progress->add();
    }
  });
  dst.Changed();
  return true;
}

bool projectToBilevel(const TIEBitmap& src, TIEBitmap& dst, int width, int height, bool keepDark,
                      RowProgress* progress) {
  dst.SetMinFileSize(src.MinFileSize());
  if (!dst.Allocate(width, height, ie1g)) return false;
  if (progress) progress->measure(height + 0.5, RowProgress::ByIndex);
  const std::vector<int> columns = sampleTable(src.Width(), width);
  const std::vector<int> rows = sampleTable(src.Height(), height);
  const int channels = src.ChannelCount();
  // A pixel is dark when every channel is below 128, bright when every channel is above 128.
  auto marks = [&](const uint8_t* p) {
    for (int ch = 0; ch < channels; ++ch)
      if (keepDark ? p[ch] >= 128 : p[ch] <= 128) return false;
    return true;
  };
  parallelFor(height, workerThreadsFor(int64_t(width) * height), 16, [&](int begin, int end) {
    for (int j = begin; j < end; ++j) {
      uint8_t* out = dst.Scanline(j);
      // Each row is preset to the background: all bits set for keepDark, where a mark clears a
      // bit, and all bits clear otherwise.
      std::memset(out, keepDark ? 0xFF : 0x00, size_t(dst.RowLen()));
      // The block of destination pixel (k, j): source columns c(k - 1) .. c(k) and rows
      // r(j - 1) .. r(j); the first column and row look at source column and row 0 only.
      const int rowFrom = j > 0 ? rows[size_t(j - 1)] : 0, rowTo = rows[size_t(j)];
      for (int k = 0; k < width; ++k) {
        const int colFrom = k > 0 ? columns[size_t(k - 1)] : 0, colTo = columns[size_t(k)];
        bool hit = false;
        for (int r = rowFrom; r <= rowTo && !hit; ++r) {
          const uint8_t* in = src.Scanline(r);
          for (int c = colFrom; c <= colTo && !hit; ++c) hit = marks(in + size_t(c) * size_t(channels));
        }
        if (hit) setBit(out, k, !keepDark);
      }
      if (progress) progress->add();
    }
  });
  dst.Changed();
  return true;
}

}  // namespace vm
