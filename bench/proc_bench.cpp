// Rotation and resampling of the 6000 x 4000 photo-like bitmap, next to a plain copy of it
// (the yardstick of a quarter turn: it moves the same bytes once).
#include <benchmark/benchmark.h>

#include "image/global_settings.h"
#include "photo_like.h"
#include "proc/bitmap_geometry.h"

namespace vm {
namespace {

using bench::photoLike;

// Each iteration makes a new bitmap, as an edit does.
void BM_CopyImage(benchmark::State& state) {
  for (auto _ : state) {
    TIEBitmap copy;
    copy.Assign(photoLike());
    benchmark::DoNotOptimize(copy.Scanline(0));
  }
}

void BM_Rotate(benchmark::State& state, double angle) {
  IEGlobalSettings().ImageProcMaxThreads = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    TIEBitmap image;
    image.Assign(photoLike());
    state.ResumeTiming();
    RotateEx(image, angle, ierFast, 0);
    benchmark::DoNotOptimize(image.Scanline(0));
  }
}

void BM_Resample(benchmark::State& state, TResampleFilter filter, double scale) {
  IEGlobalSettings().ImageProcMaxThreads = int(state.range(0));
  const TIEBitmap& src = photoLike();
  for (auto _ : state) {
    TIEBitmap dst;
    ResampleTo(src, dst, int(src.Width() * scale), int(src.Height() * scale), filter);
    benchmark::DoNotOptimize(dst.Scanline(0));
  }
}

BENCHMARK(BM_CopyImage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Rotate, quarter, 90.0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Rotate, thirtyDegrees, 30.0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Resample, lanczos3To25, rfLanczos3, 0.25)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Resample, lanczos3To200, rfLanczos3, 2.0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Resample, fastLinearTo50, rfFastLinear, 0.5)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vm
