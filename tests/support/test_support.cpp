/*
 * Gives the tests scratch folders, child processes whose standard output is captured, file reading
 * and writing, and bitmap helpers that build and compare pixels. run is the base of
 * imageMagickRGB, and imageMagickRGB emits the same byte layout that rgbBytes builds from a
 * bitmap, so the two vectors can be compared directly. sourceDir and cliPath let environment
 * variables override defaults fixed at build time.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

extern char** environ;

namespace vm::test {

ScratchDir::ScratchDir() {
  // mkdtemp overwrites the trailing XXXXXX in place, so the string must stay writable and its
  // final text becomes the folder's path.
  std::string pattern = (std::filesystem::temp_directory_path() / "vuemark-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

CommandResult run(const std::vector<std::string>& argv) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output goes to the pipe's write end. Its standard input is /dev/null, so
  // a tool that reads input gets end of file at once.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  const int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (err != 0) {
    ::close(out[0]);
    // 127 stands for a program that could not be started, with empty output.
    return {127, {}};
  }
  std::string output;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) output.append(buffer, size_t(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal reports 128.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128, output};
}

std::string cliPath() {
  const char* cli = std::getenv("VM_CLI");
  // VM_CLI, when set, takes precedence over the built-in default.
  return cli ? cli : VM_DEFAULT_CLI;
}

std::filesystem::path sourceDir() {
  const char* dir = std::getenv("VM_SOURCE_DIR");
  return dir ? dir : VM_DEFAULT_SOURCE_DIR;
}

std::filesystem::path corpusDir() { return sourceDir() / "tests" / "data" / "corpus"; }

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> imageMagickRGB(const std::filesystem::path& file, int depth) {
  // The "rgb:-" output writes raw samples to standard output. "-endian MSB" makes 16-bit samples
  // big-endian, matching rgbBytes.
  const auto result = run({"/usr/bin/convert", file.string(), "-depth", std::to_string(depth), "-endian", "MSB", "rgb:-"});
  if (result.exitCode != 0) return {};
  return std::vector<uint8_t>(result.output.begin(), result.output.end());
}

std::vector<uint8_t> rgbBytes(const TIEBitmap& bitmap, int depth) {
  std::vector<uint8_t> out;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      if (depth == 8) {
        const TRGB c = bitmap.GetPixels(x, y);
        out.insert(out.end(), {c.r, c.g, c.b});
        continue;
      }
      uint16_t words[3];
      if (bitmap.PixelFormat() == ie48RGB) {
        const TRGB48 c = bitmap.GetPixels_ie48RGB(x, y);
        words[0] = c.r, words[1] = c.g, words[2] = c.b;
      } else {
        // A grey word is repeated in all three channels to match the r, g, b layout.
        words[0] = words[1] = words[2] = bitmap.GetPixels_ie16g(x, y);
      }
      for (uint16_t w : words) out.insert(out.end(), {uint8_t(w >> 8), uint8_t(w)});
    }
  }
  return out;
}

TIEBitmap noiseBitmap(int width, int height, TIEPixelFormat format, uint32_t seed) {
  TIEBitmap bitmap(width, height, format);
  std::mt19937 random(seed);
  // Rounds bits up to whole bytes. For example, width 10 at 1 bit gives (10 + 7) / 8 = 2 bytes.
  const size_t rowBytes = (size_t(width) * size_t(bitCountOf(format)) + 7) / 8;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = bitmap.Scanline(y);
    if (format == ie32f) {
      auto* f = reinterpret_cast<float*>(row);
      // Float pixels take values 0.000 to 1.000 in steps of 0.001.
      for (int x = 0; x < width; ++x) f[x] = float(random() % 1001) / 1000.0f;
    } else {
      for (size_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(random());
    }
  }
  // Only the 8-bit paletted format gets a random palette of 256 entries.
  if (format == ie8p)
    for (int i = 0; i < 256; ++i) bitmap.SetPalette(i, TRGB{uint8_t(random()), uint8_t(random()), uint8_t(random())});
  return bitmap;
}

bool samePixels(const TIEBitmap& a, const TIEBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  const int bits = a.BitCount();
  for (int y = 0; y < a.Height(); ++y) {
    const uint8_t* ra = a.Scanline(y);
    const uint8_t* rb = b.Scanline(y);
    const size_t fullBytes = size_t(a.Width()) * size_t(bits) / 8;
    if (std::memcmp(ra, rb, fullBytes) != 0) return false;
    if (const int rest = int(size_t(a.Width()) * size_t(bits) % 8)) {
      // Keeps the top `rest` bits of the partial last byte. For example, rest 3 gives 0xFF00 >> 3
      // = 0x1FE0, truncated to 0xE0.
      const uint8_t mask = uint8_t(0xFF00 >> rest);
      if ((ra[fullBytes] & mask) != (rb[fullBytes] & mask)) return false;
    }
  }
  return true;
}

bool sameColours(const TIEBitmap& a, const TIEBitmap& b) {
  // Format is not compared, because GetPixels reads each pixel as TRGB whatever the format.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(a.GetPixels(x, y) == b.GetPixels(x, y))) return false;
  return true;
}

}  // namespace vm::test
