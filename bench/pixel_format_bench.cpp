// Whole-bitmap pixel-format conversions between ie24RGB and every other format, on a
// 6000 x 4000 photo-sized bitmap.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <exception>
#include <string>

#include "image/bitmap.h"
#include "image/format_conversion.h"
#include "photo_like.h"

namespace vm {
namespace {

using bench::photoLike;
constexpr int kWidth = bench::kPhotoWidth;
constexpr int kHeight = bench::kPhotoHeight;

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
