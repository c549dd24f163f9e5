// TIEVectAnnot: the engine's own annotation block (vector objects or view layers) as an image
// file carries it (a JPEG APP1 marker, a TIFF tag). Readers keep the bytes; the annotation
// layer decodes them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vm {

class TIEVectAnnot {
 public:
  void Clear() { fBuffer.clear(); }
  void LoadFromBuffer(std::span<const uint8_t> Buffer) { fBuffer.assign(Buffer.begin(), Buffer.end()); }
  bool IsEmpty() const { return fBuffer.empty(); }
  const std::vector<uint8_t>& Buffer() const { return fBuffer; }
  friend bool operator==(const TIEVectAnnot&, const TIEVectAnnot&) = default;

 private:
  std::vector<uint8_t> fBuffer;
};

}  // namespace vm
