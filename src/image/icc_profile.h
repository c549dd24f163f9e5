// TIEICC: an ICC colour profile as a file carries it (JPEG APP2 chunks, the TIFF tag 34675,
// PNG's iCCP chunk). The engine keeps the bytes, checks that they look like a profile, and
// remembers whether the profile has already been applied to the pixels (then writers leave
// it out, since the pixels no longer need it).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vm {

class TIEICC {
 public:
  void Clear() {
    fRaw.clear();
    fApplied = false;
  }
  void LoadFromBuffer(std::span<const uint8_t> Buffer) {
    fRaw.assign(Buffer.begin(), Buffer.end());
    fApplied = false;
  }
  bool IsEmpty() const { return fRaw.empty(); }
  const std::vector<uint8_t>& Raw() const { return fRaw; }

  // A 128-byte header with the "acsp" signature at byte 36 and a declared size (bytes 0..3,
  // big-endian) that the data holds.
  bool IsValid() const {
    if (fRaw.size() < 128 || fRaw[36] != 'a' || fRaw[37] != 'c' || fRaw[38] != 's' || fRaw[39] != 'p') return false;
    const uint32_t declared = uint32_t(fRaw[0]) << 24 | uint32_t(fRaw[1]) << 16 | uint32_t(fRaw[2]) << 8 | fRaw[3];
    return declared >= 128 && declared <= fRaw.size();
  }
  bool IsApplied() const { return fApplied; }
  void SetApplied(bool v) { fApplied = v; }

  friend bool operator==(const TIEICC&, const TIEICC&) = default;

 private:
  std::vector<uint8_t> fRaw;
  bool fApplied = false;
};

}  // namespace vm
