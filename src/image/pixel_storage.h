// The block that holds a bitmap's rows: aligned main memory, or a temporary file mapped into
// the address space. A mapped file keeps huge images out of main memory (its pages belong to
// the file and are written out under pressure) while every row stays directly addressable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vm {

class PixelStorage {
 public:
  enum class Kind { Memory, File };

  // Allocates `bytes` (> 0) of the preferred kind, falling back to the other kind when the
  // preferred one fails. Returns nullptr when neither can be had.
  static std::unique_ptr<PixelStorage> create(uint64_t bytes, Kind preferred);

  virtual ~PixelStorage() = default;
  uint8_t* data() const { return data_; }
  uint64_t size() const { return size_; }
  Kind kind() const { return kind_; }

  static constexpr size_t kAlignment = 64;

 protected:
  PixelStorage(uint8_t* data, uint64_t size, Kind kind) : data_(data), size_(size), kind_(kind) {}

 private:
  uint8_t* data_;
  uint64_t size_;
  Kind kind_;
};

}  // namespace vm
