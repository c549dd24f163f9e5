// TIEICC: an ICC colour profile as a file carries it (JPEG APP2 chunks, the TIFF tag 34675,
// PNG's iCCP chunk). The engine keeps the bytes, checks that they look like a profile, and
// remembers whether the profile has already been applied to the pixels (then writers leave
// it out, since the pixels no longer need it). A PNG file without a profile may describe its
// colours by chunks instead (sRGB, gAMA, cHRM); they travel with the profile record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace vm {

struct TIEChromaticity {
  double x = 0, y = 0;
  friend bool operator==(const TIEChromaticity&, const TIEChromaticity&) = default;
};

// The colour chunks of a PNG file, as libpng reads them.
struct TIEPNGColorChunks {
  bool SRGB = false;  // an sRGB chunk: the colours are sRGB
  int SRGBIntent = 0;
  double Gamma = 0;  // gAMA: the file's gamma (0.45455 for a decoding exponent of 2.2); 0 = none
  bool HasPrimaries = false;  // cHRM
  TIEChromaticity White, Red, Green, Blue;

  bool IsEmpty() const { return !SRGB && Gamma == 0 && !HasPrimaries; }
  friend bool operator==(const TIEPNGColorChunks&, const TIEPNGColorChunks&) = default;
};

class TIEICC {
 public:
  void Clear() {
    fRaw.clear();
    fApplied = false;
    fPNGChunks = {};
  }
  void LoadFromBuffer(std::span<const uint8_t> Buffer) {
    fRaw.assign(Buffer.begin(), Buffer.end());
    fApplied = false;
  }
  bool IsEmpty() const { return fRaw.empty(); }
  const std::vector<uint8_t>& Raw() const { return fRaw; }

  // A 128-byte header with the "acsp" signature at byte 36 and a declared size (bytes 0..3,
  // big-endian) that the data holds.
  bool IsValid() const { return LooksValid(fRaw); }
  static bool LooksValid(std::span<const uint8_t> raw) {
    if (raw.size() < 128 || raw[36] != 'a' || raw[37] != 'c' || raw[38] != 's' || raw[39] != 'p') return false;
    const uint32_t declared = uint32_t(raw[0]) << 24 | uint32_t(raw[1]) << 16 | uint32_t(raw[2]) << 8 | raw[3];
    return declared >= 128 && declared <= raw.size();
  }
  // The channels of the profile's colour space (header bytes 16..19): 1 for grey, 3 for RGB,
  // 4 for CMYK; 0 for any other space, or no profile.
  int ColourChannels() const {
    if (!IsValid()) return 0;
    const auto is = [&](const char* space) { return std::equal(space, space + 4, fRaw.begin() + 16); };
    return is("GRAY") ? 1 : is("RGB ") ? 3 : is("CMYK") ? 4 : 0;
  }
  // Whether a writer puts the profile into a file whose colours have `channels` channels: not
  // once it has been applied, nor where its colour space has another number of channels.
  bool FitsOutput(int channels) const {
    return IsValid() && !fApplied && (ColourChannels() == 0 || ColourChannels() == channels);
  }
  bool IsApplied() const { return fApplied; }
  void SetApplied(bool v) { fApplied = v; }
  const TIEPNGColorChunks& PNGChunks() const { return fPNGChunks; }
  TIEPNGColorChunks& PNGChunks() { return fPNGChunks; }

  friend bool operator==(const TIEICC&, const TIEICC&) = default;

 private:
  std::vector<uint8_t> fRaw;
  bool fApplied = false;
  TIEPNGColorChunks fPNGChunks;
};

}  // namespace vm
