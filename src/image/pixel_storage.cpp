#include "image/pixel_storage.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <thread>

#include "image/temp_file.h"

namespace vm {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// A fresh block's pages are zeroed by the kernel on first touch, which costs about as much as
// decoding a fast format into them. For large blocks a helper thread takes those faults while
// the caller fills the block, so on a machine with a second core the zeroing is off the
// caller's path. Bitmaps store their bottom row first and most decoders write the top row
// first, so the helper works down from the end of the block like them: ahead of a decoder
// slower than the zeroing, and sharing the work with a faster one. It only asks the kernel to
// fault pages in and never writes, so it cannot disturb what the caller has stored.
class PagePopulator {
 public:
  static constexpr size_t kMinBytes = size_t(32) << 20;

  PagePopulator(uint8_t* p, size_t bytes) {
    if (bytes < kMinBytes) return;
    try {
      thread_ = std::thread([this, p, bytes] { run(p, bytes); });
    } catch (const std::system_error&) {
      // No thread: the caller takes the faults itself.
    }
  }
  PagePopulator(const PagePopulator&) = delete;
  PagePopulator& operator=(const PagePopulator&) = delete;
  ~PagePopulator() { stop(); }

  // Returns once the helper has left the block (at most one step later).
  void stop() {
    stop_.store(true, std::memory_order_relaxed);
    if (thread_.joinable()) thread_.join();
  }

 private:
  static constexpr size_t kStep = kHugePage * 2;

  void run(uint8_t* p, size_t bytes) {
    for (size_t end = bytes; end > 0;) {
      if (stop_.load(std::memory_order_relaxed)) return;
      const size_t step = std::min(kStep, end);
      end -= step;
      if (::madvise(p + end, step, MADV_POPULATE_WRITE) != 0) return;
    }
  }

  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class MemoryStorage final : public PixelStorage {
 public:
  static std::unique_ptr<PixelStorage> create(uint64_t bytes) {
    if (bytes > std::numeric_limits<size_t>::max() - kAlignment) return nullptr;
    // Large blocks start on a huge-page boundary and ask for huge pages: filling a fresh image
    // then takes hundreds of times fewer page faults.
    const size_t alignment = bytes >= kHugePage ? kHugePage : kAlignment;
    size_t rounded = (size_t(bytes) + alignment - 1) / alignment * alignment;
    void* p = std::aligned_alloc(alignment, rounded);
    if (!p) return nullptr;
    if (alignment == kHugePage) ::madvise(p, rounded, MADV_HUGEPAGE);
    return std::unique_ptr<PixelStorage>(new MemoryStorage(static_cast<uint8_t*>(p), bytes, rounded));
  }
  ~MemoryStorage() override {
    populator_.stop();
    std::free(data());
  }

 private:
  MemoryStorage(uint8_t* p, uint64_t bytes, size_t rounded)
      : PixelStorage(p, bytes, Kind::Memory), populator_(p, rounded) {}

  PagePopulator populator_;
};

class FileStorage final : public PixelStorage {
 public:
  static std::unique_ptr<PixelStorage> create(uint64_t bytes) {
    if (bytes > std::numeric_limits<size_t>::max()) return nullptr;
    auto file = TempFile::create("IMG");
    if (!file || !file->resize(bytes)) return nullptr;
    void* p = ::mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_SHARED, file->fd(), 0);
    if (p == MAP_FAILED) return nullptr;
    // The mapping keeps the file alive; the descriptor closes with `file`.
    return std::unique_ptr<PixelStorage>(new FileStorage(static_cast<uint8_t*>(p), bytes));
  }
  ~FileStorage() override { ::munmap(data(), size_t(size())); }

 private:
  FileStorage(uint8_t* p, uint64_t bytes) : PixelStorage(p, bytes, Kind::File) {}
};

std::unique_ptr<PixelStorage> createKind(uint64_t bytes, PixelStorage::Kind kind) {
  return kind == PixelStorage::Kind::Memory ? MemoryStorage::create(bytes) : FileStorage::create(bytes);
}

}  // namespace

std::unique_ptr<PixelStorage> PixelStorage::create(uint64_t bytes, Kind preferred) {
  if (bytes == 0) return nullptr;
  if (auto s = createKind(bytes, preferred)) return s;
  return createKind(bytes, preferred == Kind::Memory ? Kind::File : Kind::Memory);
}

}  // namespace vm
