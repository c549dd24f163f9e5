// Colour management: what a bitmap's colours mean (its embedded ICC profile, or the PNG colour
// chunks it was read with) and transforms from that to a display or to another profile. The
// pixels of the bitmap are never changed here; painting goes through a DisplayTransform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vm {

class TIEBitmap;

// An 8-bit transform on pixels in the view's layout: uint32_t 0xFFRRGGBB (QImage RGB32 =
// lcms2 TYPE_BGRA_8 on little-endian), converted in place. Safe to use from several threads.
class DisplayTransform {
 public:
  virtual ~DisplayTransform() = default;
  virtual void Apply(uint32_t* pixels, size_t count) const = 0;
};

// The transform from what the bitmap's colours mean (its embedded ICC profile, or the PNG colour
// chunks it was read with) to `displayProfile` (ICC bytes; empty = sRGB), perceptual intent,
// cached by (source hash, destination hash). Null when nothing needs converting: no profile/chunks,
// sRGB to sRGB, CMYK pixels already converted by the engine, or a profile that is refused or does
// not fit the pixels — then *note (when given) says why, in English, for `info` and the properties
// window (empty when simply nothing to do). Thread-safe. Meant to be called once per shown image,
// not per paint: a grey profile with RGB pixels costs a pass over the pixels to check they are grey.
std::shared_ptr<const DisplayTransform> DisplayTransformFor(const TIEBitmap& bitmap,
                                                            std::span<const uint8_t> displayProfile,
                                                            std::string* note = nullptr);

// The bitmap's colour description for people: the profile's description tag ("Adobe RGB (1998)"),
// "sRGB (PNG chunk)", "gamma 2.2, primaries ... (PNG chunks)", or a note why it is ignored;
// empty when the bitmap carries none.
std::string ColorProfileDescription(const TIEBitmap& bitmap);

// Converts the bitmap's pixels from what they mean (as above; sRGB when it carries nothing usable)
// to `profile` (ICC bytes of an RGB profile; empty = sRGB), perceptual intent, and makes that
// profile the bitmap's. 24-, 32- and 48-bit RGB convert in place and palettes their entries;
// 16-bit grey becomes ie48RGB and every other layout ie24RGB first. False, with *note, when the
// profile is refused or no conversion can be built (the bitmap is unchanged); on success *note
// says why the bitmap's own profile or chunks were ignored, if they were.
bool ConvertToProfile(TIEBitmap& bitmap, std::span<const uint8_t> profile, std::string* note = nullptr);

// The engine's sRGB profile as ICC bytes.
std::vector<uint8_t> SRGBProfileBytes();

}  // namespace vm
