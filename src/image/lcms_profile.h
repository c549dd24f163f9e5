// lcms2 profiles from untrusted bytes and from PNG colour chunks, for the colour management of
// the engine. Every profile is opened in one shared lcms2 context whose error handler only
// records the last message (lcms2 neither prints nor aborts).
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "image/icc_profile.h"

namespace vm::lcms {

// Larger profiles are refused before lcms2 sees them; real ones are a few kilobytes, large
// lookup tables reach a few hundred.
inline constexpr size_t kMaxProfileBytes = size_t(4) << 20;

cmsContext context();

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

// The profile of ICC bytes; null, with *why, when they are too large, do not look like a
// profile or lcms2 refuses them.
Profile open(std::span<const uint8_t> bytes, std::string* why);
Profile sRGB();
// An RGB profile from PNG chunks: the gamma with the file's primaries, or sRGB's primaries when
// there are none. Null, with *why, when the values make no sense.
Profile fromPNGChunks(const TIEPNGColorChunks& chunks, std::string* why);
// An RGB profile whose neutral colours are those of a grey profile: its grey curve on all
// three channels, with sRGB's primaries around the D50 white of the profile connection space.
Profile rgbFromGrey(cmsHPROFILE grey);

// The profile's ICC bytes, dated 2000-01-01 whenever it was built.
std::vector<uint8_t> save(cmsHPROFILE profile);
// The description tag in English (or any language the profile has); empty when none.
std::string description(cmsHPROFILE profile);

}  // namespace vm::lcms
