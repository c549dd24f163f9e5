#include "proc/shear_rotate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "image/checked_size.h"
#include "proc/parallel_rows.h"
#include "proc/plane.h"

namespace vm {
namespace {

int roundEven(double v) { return int(std::nearbyint(v)); }


// previous x v + current x w in 1/4096ths, per channel: a pixel shifted by a fraction. With
// v + w = 4096 the result never exceeds 255.
template <int Channels>
inline void mixPixel(const uint8_t* previous, const uint8_t* current, int v, int w, uint8_t* dst) {
  for (int ch = 0; ch < Channels; ++ch) dst[ch] = uint8_t((previous[ch] * v + current[ch] * w + 2048) >> 12);
}

// How a row or column moves: whole pixels by the integer part of its offset (less the trim),
// the fraction blended in 1/4096ths.
struct Shift {
  int start, v, w;
  Shift(double offset, int trim) {
    const int whole = int(offset);
    v = int((offset - whole) * 4096);
    w = 4096 - v;
    start = whole - trim;
  }
};

// Writes the n pixels of `in` into `out` (len pixels) shifted by `shift`: each output pixel
// mixes the previous input pixel with the current one, and one more pixel mixes the last input
// pixel with the background. Pixels that fall outside `out` are dropped.
template <int channels>
void shearRow(const uint8_t* in, int n, uint8_t* out, int len, Shift shift, const uint8_t* bg) {
  const uint8_t* prev = bg;
  for (int x = 0; x < n; ++x) {
    const uint8_t* cur = in + ptrdiff_t(x) * channels;
    const int pos = shift.start + x;
    if (pos >= 0 && pos < len) mixPixel<channels>(prev, cur, shift.v, shift.w, out + ptrdiff_t(pos) * channels);
    prev = cur;
  }
  const int pos = shift.start + n;
  if (shift.v > 0 && pos >= 0 && pos < len) mixPixel<channels>(prev, bg, shift.v, shift.w, out + ptrdiff_t(pos) * channels);
}

// The same for columns [j0, j1) of a buffer with rows `stride` bytes apart (H rows in, len
// rows out), walking down the rows so that each row is read and written in one run.
template <int channels>
void shearColumns(const uint8_t* in, int H, uint8_t* out, int len, ptrdiff_t stride, int j0, int j1,
                  const std::function<Shift(int)>& shiftOf, const uint8_t* bg) {
  std::vector<Shift> shifts;
  std::vector<const uint8_t*> prev(size_t(j1 - j0), bg);
  for (int j = j0; j < j1; ++j) shifts.push_back(shiftOf(j));
  for (int i = 0; i < H; ++i) {
    const uint8_t* row = in + ptrdiff_t(i) * stride;
    for (int j = j0; j < j1; ++j) {
      const Shift& shift = shifts[size_t(j - j0)];
      const uint8_t* cur = row + ptrdiff_t(j) * channels;
      const int pos = shift.start + i;
      if (pos >= 0 && pos < len)
        mixPixel<channels>(prev[size_t(j - j0)], cur, shift.v, shift.w, out + ptrdiff_t(pos) * stride + ptrdiff_t(j) * channels);
      prev[size_t(j - j0)] = cur;
    }
  }
  for (int j = j0; j < j1; ++j) {
    const Shift& shift = shifts[size_t(j - j0)];
    const int pos = shift.start + H;
    if (shift.v > 0 && pos >= 0 && pos < len)
      mixPixel<channels>(prev[size_t(j - j0)], bg, shift.v, shift.w, out + ptrdiff_t(pos) * stride + ptrdiff_t(j) * channels);
  }
}

bool allocateBuffer(std::vector<uint8_t>& buffer, int width, int height, int channels, const uint8_t* bg) {
  auto bytes = checkedMul(uint64_t(width), uint64_t(height), uint64_t(channels));
  if (!bytes || !withinPixelBudget(width, height)) return false;
  buffer.resize(size_t(*bytes));
  for (size_t i = 0; i < buffer.size(); i += size_t(channels)) std::memcpy(&buffer[i], bg, size_t(channels));
  return true;
}

// The three passes: rows into the first buffer, columns into the second, rows into dst.
template <int Channels>
void shearPasses(const TIEBitmap& src, TIEBitmap& dst, const ShearGeometry& g, bool clockwise,
                 std::vector<uint8_t>& first, std::vector<uint8_t>& second, const uint8_t* bg, RowProgress& rows) {
  const int W = src.Width(), H = src.Height();
  const int threads = workerThreadsFor(int64_t(W) * H);
  const ptrdiff_t firstRow = ptrdiff_t(g.c) * Channels;

  parallelFor(H, threads, 16, [&](int begin, int end) {
    for (int i = begin; i < end; ++i, rows.add())
      shearRow<Channels>(src.Scanline(i), W, &first[size_t(i * firstRow)], g.c, Shift((clockwise ? H - i : i) * g.t, 0),
               bg);
  });
  // Columns in blocks of 64: the blocks' rows stay in the cache while they are walked down.
  constexpr int kBlock = 64;
  const int blocks = (g.c + kBlock - 1) / kBlock;
  parallelFor(blocks, threads, 1, [&](int begin, int end) {
    for (int b = begin; b < end; ++b) {
      const int j0 = b * kBlock, j1 = std::min(g.c, j0 + kBlock);
      shearColumns<Channels>(first.data(), H, second.data(), g.f, firstRow, j0, j1,
                   [&](int j) { return Shift((clockwise ? j : g.c - j) * g.s, g.k); }, bg);
      rows.add(j1 - j0);
    }
  });
  parallelFor(g.f, threads, 16, [&](int begin, int end) {
    for (int r = begin; r < end; ++r, rows.add())
      shearRow<Channels>(&second[size_t(r * firstRow)], g.c, dst.Scanline(r), g.width, Shift((clockwise ? g.f - r : r) * g.t, g.m),
               bg);
  });
}

}  // namespace

ShearGeometry shearGeometry(int W, int H, double degrees) {
  const double theta = degrees * std::numbers::pi / 180;
  ShearGeometry g;
  g.t = std::fabs(std::tan(theta / 2));
  g.s = std::fabs(std::sin(theta));
  g.c = roundEven(H * g.t + W + 1);
  g.k = roundEven((g.c - W) * g.s);
  const int f0 = roundEven(g.c * g.s + H + 1);
  g.m = roundEven((f0 - (H + g.k)) * g.t);
  g.f = f0 - 2 * g.k;
  g.height = g.f;
  g.width = roundEven(g.f * g.t + g.c + 1 - 2 * g.m);
  return g;
}

bool shearRotatePlane(const TIEBitmap& src, TIEBitmap& dst, double degrees, const uint8_t* bg,
                      const std::function<void(int)>& progress) {
  const int W = src.Width(), H = src.Height();
  const int channels = bytesPerPixel(src);
  const bool clockwise = degrees <= 0;
  const ShearGeometry g = shearGeometry(W, H, degrees);
  std::vector<uint8_t> first, second;
  if (g.width < 1 || g.height < 1 || !allocateBuffer(first, g.c, H, channels, bg) ||
      !allocateBuffer(second, g.c, g.f, channels, bg) || !allocateLike(dst, src, g.width, g.height))
    return false;
  fillWithPixel(dst, std::vector<uint8_t>(bg, bg + channels));

  // Progress counts the rows and columns of the three passes together.
  RowProgress rows(H + g.c + g.f, progress);
  if (channels == 3) {
    shearPasses<3>(src, dst, g, clockwise, first, second, bg, rows);
  } else {
    shearPasses<1>(src, dst, g, clockwise, first, second, bg, rows);
  }
  dst.Changed();
  return true;
}

}  // namespace vm
