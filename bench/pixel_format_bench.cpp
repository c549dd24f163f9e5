// Whole-bitmap pixel-format conversions between ie24RGB and every other format, on a
// 6000 x 4000 photo-sized bitmap.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <exception>
#include <string>

#include "image/bitmap.h"
#include "image/format_conversion.h"

namespace vm {
namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A smooth colour field with some fine detail, so that no conversion meets only one value.
const TIEBitmap& photoLike() {
  static const TIEBitmap bitmap = [] {
    TIEBitmap b(kWidth, kHeight, ie24RGB);
    uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y) {
      TRGB* row = b.GetPPixels_ie24RGB(0, y);
      for (int x = 0; x < kWidth; ++x) {
        noise = noise * 1103515245u + 12345u;
        const int n = int(noise >> 28);
        row[x] = TRGB{uint8_t((x / 24 + n) & 255), uint8_t((y / 16 + n) & 255), uint8_t(((x + y) / 40 + n) & 255)};
      }
    }
    return b;
  }();
  return bitmap;
}

const TIEBitmap& inFormat(TIEPixelFormat format) {
  static TIEBitmap cache[kPixelFormatCount];
  TIEBitmap& b = cache[format];
  if (b.IsEmpty()) {
    b.SetMinFileSize(INT64_MAX);
    b.Assign(photoLike());
    if (format == ie8p) {
      // A grey palette image: colour reduction belongs to the quantizer's own benchmarks.
      b.SetPixelFormat(ie8g);
    }
    b.SetPixelFormat(format);
  }
  return b;
}

void run(benchmark::State& state, TIEPixelFormat from, TIEPixelFormat to) {
  const TIEBitmap& src = inFormat(from);
  TIEBitmap dst;
  dst.SetMinFileSize(INT64_MAX);
  dst.Allocate(kWidth, kHeight, to);
  for (auto _ : state) {
    convertPixels(src, dst);
    benchmark::DoNotOptimize(dst.Scanline(0));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

// Whether the engine converts between the two formats (colour to ie8p needs the quantizer).
bool converts(TIEPixelFormat from, TIEPixelFormat to) {
  try {
    TIEBitmap probe(2, 2, from);
    probe.Fill(0);
    probe.SetPixelFormat(to);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void registerAll() {
  for (int f = ie1g; f < kPixelFormatCount; ++f) {
    const auto other = TIEPixelFormat(f);
    if (other == ie24RGB) continue;
    const std::string name(pixelFormatName(other));
    if (converts(ie24RGB, other))
      benchmark::RegisterBenchmark(("ie24RGB_to_" + name).c_str(), run, ie24RGB, other)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "_to_ie24RGB").c_str(), run, other, ie24RGB)->Unit(benchmark::kMillisecond);
  }
}

const bool registered = (registerAll(), true);

}  // namespace
}  // namespace vm
