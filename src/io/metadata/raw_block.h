// TIERawBlock: a metadata block an image file carries that the engine keeps as its bytes and
// writes back unchanged; its owner decodes it when it needs to.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vm {

class TIERawBlock {
 public:
  void Clear() { fBuffer.clear(); }
  void LoadFromBuffer(std::span<const uint8_t> Buffer) { fBuffer.assign(Buffer.begin(), Buffer.end()); }
  bool IsEmpty() const { return fBuffer.empty(); }
  const std::vector<uint8_t>& Buffer() const { return fBuffer; }
  friend bool operator==(const TIERawBlock&, const TIERawBlock&) = default;

 private:
  std::vector<uint8_t> fBuffer;
};

}  // namespace vm
