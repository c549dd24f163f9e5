#include "image/pixel_storage.h"

#include <sys/mman.h>

#include <cstdlib>
#include <limits>
#include <new>

#include "image/temp_file.h"

namespace vm {
namespace {

constexpr size_t kHugePage = size_t(2) << 20;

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
    return std::unique_ptr<PixelStorage>(new MemoryStorage(static_cast<uint8_t*>(p), bytes));
  }
  ~MemoryStorage() override { std::free(data()); }

 private:
  MemoryStorage(uint8_t* p, uint64_t bytes) : PixelStorage(p, bytes, Kind::Memory) {}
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
