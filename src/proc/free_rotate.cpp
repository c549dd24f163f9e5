/*
 * Rotates a plane by inverse mapping. mapFor derives the cosine, the sine, the output size and
 * both centres. prepare allocates a destination in the source's format and fills it with the
 * background pixel. Then either mapPixels copies the single source pixel each destination pixel
 * lands on, or interpolatedRotatePlane blends a 2 x 2 or 4 x 4 neighbourhood per byte channel.
 * Destination pixels that map outside the source keep the background. Rows are handed to
 * parallelFor in ranges.
 */
#include "proc/free_rotate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "proc/parallel_rows.h"
#include "proc/plane.h"

namespace vm {
namespace {

// Where destination pixel (x, y) comes from: (x0 + x cos - y sin, y0 + x sin + y cos) with the
// centres of both images folded into x0 and y0.
struct RotationMap {
  double cosA = 1, sinA = 0;
  int width = 0, height = 0;
  double cx = 0, cy = 0, cxd = 0, cyd = 0;

  double srcX(int x, int y) const { return (x - cxd) * cosA - (y - cyd) * sinA + cx; }
  double srcY(int x, int y) const { return (x - cxd) * sinA + (y - cyd) * cosA + cy; }
};

RotationMap mapFor(int W, int H, double degrees, bool oneBitRule) {
  const double theta = degrees * std::numbers::pi / 180;
  RotationMap map;
  map.cosA = std::cos(theta);
  map.sinA = std::sin(theta);
  // Bounding box of the rotated rectangle: a 100 x 50 plane at 90 degrees gives 50 x 100.
  const double w = std::fabs(W * map.cosA) + std::fabs(H * map.sinA);
  const double h = std::fabs(W * map.sinA) + std::fabs(H * map.cosA);
  if (oneBitRule) {
    // At 30 degrees the cosine 0.866025... becomes 0.8660. The size computed from these cut-down
    // values is then truncated rather than rounded.
    map.cosA = std::trunc(map.cosA * 10000) / 10000;
    map.sinA = std::trunc(map.sinA * 10000) / 10000;
    map.width = int(std::trunc(std::fabs(W * map.cosA) + std::fabs(H * map.sinA)));
    map.height = int(std::trunc(std::fabs(W * map.sinA) + std::fabs(H * map.cosA)));
  } else {
    map.width = int(std::nearbyint(w));
    map.height = int(std::nearbyint(h));
  }
  map.width = std::max(map.width, 1);
  map.height = std::max(map.height, 1);
  // Centres sit at (n - 1) / 2 so that integer coordinates are pixel centres; W = 4 gives 1.5.
  map.cx = (W - 1) / 2.0;
  map.cy = (H - 1) / 2.0;
  map.cxd = (map.width - 1) / 2.0;
  map.cyd = (map.height - 1) / 2.0;
  return map;
}

// Copies the source pixel each destination pixel maps to; `position` turns a mapped
// coordinate into a pixel index (rounded or truncated).
template <typename Position>
void mapPixels(const TIEBitmap& src, TIEBitmap& dst, const RotationMap& map, Position position,
               const std::function<void(int)>& progress) {
  const int bpp = bytesPerPixel(src);
  const int W = src.Width(), H = src.Height();
  RowProgress rows(map.height, progress, RowProgress::ByIndex);  // trunc(row x 100 / height)
  parallelFor(map.height, workerThreadsFor(int64_t(map.width) * map.height), 8, [&](int begin, int end) {
    for (int y = begin; y < end; ++y, rows.add()) {
      uint8_t* out = dst.Scanline(y);
      for (int x = 0; x < map.width; ++x) {
        // The positions are kept as int64_t so that coordinates beyond int range still reach the
        // bounds test.
        const int64_t sx = position(map.srcX(x, y));
        const int64_t sy = position(map.srcY(x, y));
        if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
        const uint8_t* in = src.Scanline(int(sy));
        if (bpp == 0) {
          setBit(out, x, bitAt(in, sx));
        } else {
          std::memcpy(out + size_t(x) * bpp, in + size_t(sx) * bpp, size_t(bpp));
        }
      }
    }
  });
}

bool prepare(const TIEBitmap& src, TIEBitmap& dst, const RotationMap& map, const uint8_t* background) {
  if (!allocateLike(dst, src, map.width, map.height)) return false;
  // One-bit planes report 0 bytes per pixel, but their background is still one byte (0x00 or
  // 0xFF).
  const int bpp = std::max(bytesPerPixel(src), 1);
  fillWithPixel(dst, std::vector<uint8_t>(background, background + bpp));
  return true;
}

// Catmull-Rom weights (a = -0.5) of the four samples around a position with fraction t.
void cubicWeights(double t, double w[4]) {
  const double t2 = t * t, t3 = t2 * t;
  w[0] = -0.5 * t3 + t2 - 0.5 * t;
  w[1] = 1.5 * t3 - 2.5 * t2 + 1;
  w[2] = -1.5 * t3 + 2 * t2 + 0.5 * t;
  w[3] = 0.5 * t3 - 0.5 * t2;
}

}  // namespace

std::pair<int, int> mappedSize(int W, int H, double degrees, bool oneBitRule) {
  const RotationMap map = mapFor(W, H, degrees, oneBitRule);
  return {map.width, map.height};
}

bool nearestRotatePlane(const TIEBitmap& src, TIEBitmap& dst, double degrees, const uint8_t* background,
                        const std::function<void(int)>& progress) {
  const RotationMap map = mapFor(src.Width(), src.Height(), degrees, false);
  if (!prepare(src, dst, map, background)) return false;
  mapPixels(src, dst, map, [](double v) { return int64_t(std::nearbyint(v)); }, progress);
  dst.Changed();
  return true;
}

bool oneBitRotatePlane(const TIEBitmap& src, TIEBitmap& dst, double degrees, const uint8_t* background) {
  const RotationMap map = mapFor(src.Width(), src.Height(), degrees, true);
  if (!prepare(src, dst, map, background)) return false;
  // Truncation is toward zero, so mapped positions in (-1, 0) still read column or row 0.
  mapPixels(src, dst, map, [](double v) { return int64_t(std::trunc(v)); }, {});
  dst.Changed();
  return true;
}

bool interpolatedRotatePlane(const TIEBitmap& src, TIEBitmap& dst, double degrees, const uint8_t* background,
                             bool bicubic) {
  const RotationMap map = mapFor(src.Width(), src.Height(), degrees, false);
  if (!prepare(src, dst, map, background)) return false;
  const int channels = bytesPerPixel(src);
  const int W = src.Width(), H = src.Height();
  const int taps = bicubic ? 4 : 2;
  parallelFor(map.height, workerThreadsFor(int64_t(map.width) * map.height), 8, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      uint8_t* out = dst.Scanline(y);
      for (int x = 0; x < map.width; ++x) {
        const double fx = map.srcX(x, y), fy = map.srcY(x, y);
        // Positions less than one pixel outside the image are still blended, against the
        // background; positions farther out keep the prefilled background.
        if (fx <= -1 || fy <= -1 || fx >= W || fy >= H) continue;
        const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        double wx[4], wy[4];
        if (bicubic) {
          cubicWeights(fx - x0, wx);
          cubicWeights(fy - y0, wy);
        } else {
          wx[0] = 1 - (fx - x0), wx[1] = fx - x0;
          wy[0] = 1 - (fy - y0), wy[1] = fy - y0;
        }
        // Bicubic reads x0 - 1 to x0 + 2; bilinear reads x0 and x0 + 1.
        const int first = bicubic ? -1 : 0;
        for (int ch = 0; ch < channels; ++ch) {
          double sum = 0;
          for (int j = 0; j < taps; ++j) {
            const int sy = y0 + first + j;
            for (int i = 0; i < taps; ++i) {
              const int sx = x0 + first + i;
              // Samples outside the image are the background, so the edges fade into it.
              const uint8_t v = sx < 0 || sy < 0 || sx >= W || sy >= H ? background[ch]
                                                                        : src.Scanline(sy)[size_t(sx) * channels + ch];
              sum += wx[i] * wy[j] * v;
            }
          }
          // Cubic weights can overshoot the input range, so the sum is rounded and then clamped to
          // 0..255.
          out[size_t(x) * channels + ch] = uint8_t(std::clamp(std::nearbyint(sum), 0.0, 255.0));
        }
      }
    }
  });
  dst.Changed();
  return true;
}

}  // namespace vm
