// Opening a 6000 x 4000 JPEG the way the viewer does (decodeFile into a bitmap of its own,
// then LoadFromDecoded into the shown engine), next to djpeg decoding the same file in a
// process of its own: the yardstick for "open to first frame" without the window.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "document/decode_job.h"
#include "io/file_types.h"
#include "io/image_io.h"
#include "photo_like.h"

extern char** environ;

namespace vm {
namespace {

// The photo-like bitmap as a quality-90 JPEG in the temporary folder, removed at exit.
class PhotoJpeg {
 public:
  PhotoJpeg() : path_(std::filesystem::temp_directory_path() / ("vuemark-bench-" + std::to_string(getpid()) + ".jpg")) {
    TIEBitmap photo(bench::photoLike());
    TImageIO io(&photo);
    io.Params().JPEG_Quality = 90;
    ok_ = io.SaveToFile(path_, ioJPEG);
  }
  ~PhotoJpeg() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  bool ok() const { return ok_; }

 private:
  std::filesystem::path path_;
  bool ok_ = false;
};

const PhotoJpeg& photoJpeg() {
  static const PhotoJpeg file;
  return file;
}

void BM_DecodeJobJpeg(benchmark::State& state) {
  if (!photoJpeg().ok()) return state.SkipWithError("cannot write the JPEG");
  DecodeRequest request;
  request.path = photoJpeg().path();
  TIEBitmap shown;
  TImageIO view(&shown);
  for (auto _ : state) {
    DecodeResult result = decodeFile(request);
    if (!result.ok) return state.SkipWithError(result.error.c_str());
    view.LoadFromDecoded(*result.bitmap, result.params);
    benchmark::DoNotOptimize(shown.Scanline(0));
  }
}

void BM_DjpegProcess(benchmark::State& state) {
  if (!photoJpeg().ok()) return state.SkipWithError("cannot write the JPEG");
  std::string program = "/usr/bin/djpeg", outFlag = "-outfile", out = "/dev/null", in = photoJpeg().path().string();
  char* argv[] = {program.data(), outFlag.data(), out.data(), in.data(), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return state.SkipWithError("djpeg did not run");
  }
}

BENCHMARK(BM_DecodeJobJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DjpegProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vm
