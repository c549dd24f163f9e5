// Colour descriptions by code points (ITU-T H.273: colour primaries and transfer
// characteristics), as AV1 and HEVC images carry them instead of, or beside, an ICC profile.
// The engine's colour management works on ICC profiles, so a description other than sRGB's
// becomes the bytes of an equivalent RGB profile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vm {

// The ICC bytes of an RGB profile with the given primaries and transfer. Empty when the
// colours are sRGB's (or unspecified), which needs no profile, and when the description has no
// ICC equivalent the engine can build (the perceptual-quantizer and hybrid log-gamma curves
// of HDR images, unknown codes); then *why says which.
std::vector<uint8_t> CICPProfileBytes(int primaries, int transfer, std::string* why = nullptr);

}  // namespace vm
