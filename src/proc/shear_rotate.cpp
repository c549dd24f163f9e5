#include "proc/shear_rotate.h"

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

// A strided run of pixels of `channels` bytes: rows have step `channels`, columns the row length.
struct Run {
  uint8_t* base;
  ptrdiff_t step;
  uint8_t* at(int i) const { return base + ptrdiff_t(i) * step; }
};

// Writes the n pixels of `in` into `out` (len pixels) from position `offset`: whole pixels move
// by the integer part, and each output pixel mixes the previous input pixel with the current
// one by the fraction, in 1/4096ths. One more pixel mixes the last input pixel with the
// background. Pixels that fall outside `out` are dropped.
void shearRun(Run in, int n, Run out, int len, double offset, int trim, int channels, const uint8_t* bg) {
  const int whole = int(offset);
  const int v = int((offset - whole) * 4096);
  const int w = 4096 - v;
  const int start = whole - trim;
  const uint8_t* prev = bg;
  auto mix = [&](const uint8_t* a, const uint8_t* b, uint8_t* dst) {
    for (int ch = 0; ch < channels; ++ch) {
      const int value = (a[ch] * v + b[ch] * w + 2048) / 4096;
      dst[ch] = uint8_t(value > 255 ? 255 : value);
    }
  };
  for (int x = 0; x < n; ++x) {
    const uint8_t* cur = in.at(x);
    const int pos = start + x;
    if (pos >= 0 && pos < len) mix(prev, cur, out.at(pos));
    prev = cur;
  }
  if (v > 0 && start + n >= 0 && start + n < len) mix(prev, bg, out.at(start + n));
}

bool allocateBuffer(std::vector<uint8_t>& buffer, int width, int height, int channels, const uint8_t* bg) {
  auto bytes = checkedMul(uint64_t(width), uint64_t(height), uint64_t(channels));
  if (!bytes || !withinPixelBudget(width, height)) return false;
  buffer.resize(size_t(*bytes));
  for (size_t i = 0; i < buffer.size(); i += size_t(channels)) std::memcpy(&buffer[i], bg, size_t(channels));
  return true;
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
  const int threads = workerThreadsFor(int64_t(W) * H);
  const ptrdiff_t firstRow = ptrdiff_t(g.c) * channels;

  parallelFor(H, threads, 16, [&](int begin, int end) {
    for (int i = begin; i < end; ++i) {
      const double offset = (clockwise ? H - i : i) * g.t;
      shearRun({src.Scanline(i), channels}, W, {&first[size_t(i * firstRow)], channels}, g.c, offset, 0, channels, bg);
      rows.add();
    }
  });
  parallelFor(g.c, threads, 16, [&](int begin, int end) {
    for (int j = begin; j < end; ++j) {
      const double offset = (clockwise ? j : g.c - j) * g.s;
      shearRun({&first[size_t(j) * channels], firstRow}, H, {&second[size_t(j) * channels], firstRow}, g.f, offset,
               g.k, channels, bg);
      rows.add();
    }
  });
  parallelFor(g.f, threads, 16, [&](int begin, int end) {
    for (int r = begin; r < end; ++r) {
      const double offset = (clockwise ? g.f - r : r) * g.t;
      shearRun({&second[size_t(r * firstRow)], channels}, g.c, {dst.Scanline(r), channels}, g.width, offset, g.m,
               channels, bg);
      rows.add();
    }
  });
  dst.Changed();
  return true;
}

}  // namespace vm
