/*
 * Works out what a bitmap's colours mean and builds lcms2 transforms from that. sourceColours
 * prefers the embedded ICC profile over PNG colour chunks and reduces either one to RGB profile
 * bytes, or to a note on why it is not used. DisplayTransformFor passes those bytes and the
 * display profile to a process-wide TransformCache, which keys on content hashes and keeps the
 * last 16 entries built. Transforms that move no probe colour by more than one level are cached as
 * null. ConvertToProfile builds its own transform in the bitmap's layout, rewrites pixels or
 * palette entries in place and replaces the stored profile.
 */
#include "image/color_management.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <mutex>

#include "image/bitmap.h"
#include "image/lcms_profile.h"

namespace vm {
namespace {

constexpr const char* kUnconvertible = "ICC profile ignored: the colour engine cannot convert from it";

// What a bitmap's colours mean, as a profile lcms2 accepts and that fits the pixels.
struct SourceColours {
  std::vector<uint8_t> profile;  // empty: nothing to convert
  std::string description;
  std::string note;  // why the bitmap's profile or chunks are not used
};

// ie32f counts as grey, so a grey profile on float pixels is accepted without a pixel scan.
bool greyFormat(TIEPixelFormat f) { return f == ie1g || f == ie8g || f == ie16g || f == ie32f; }
// ie8p counts as RGB because its palette entries are RGB.
bool rgbFormat(TIEPixelFormat f) { return f == ie8p || f == ie24RGB || f == ie48RGB || f == ie32RGB; }

// Colour pixels that are all neutral (the readers give grey files RGB pixels unless asked for
// their own layout). Stops at the first coloured pixel, so colour images cost next to nothing.
bool allNeutral(const TIEBitmap& b) {
  const auto neutral = [](auto r, auto g, auto bl) { return r == g && g == bl; };
  // For a palette only the used entries are checked; pixel indices are never read.
  if (b.PixelFormat() == ie8p) {
    for (int i = 0; i < b.PaletteUsed(); ++i)
      if (const TRGB c = b.Palette(i); !neutral(c.r, c.g, c.b)) return false;
    return true;
  }
  for (int y = 0; y < b.Height(); ++y) {
    const uint8_t* row = b.Scanline(y);
    for (int x = 0; x < b.Width(); ++x) {
      bool ok = true;
      switch (b.PixelFormat()) {
        case ie24RGB: ok = neutral(row[3 * x], row[3 * x + 1], row[3 * x + 2]); break;
        case ie32RGB: ok = neutral(row[4 * x], row[4 * x + 1], row[4 * x + 2]); break;
        case ie48RGB: {
          const auto* p = reinterpret_cast<const TRGB48*>(row) + x;
          ok = neutral(p->r, p->g, p->b);
          break;
        }
        // Any other layout counts as not neutral, so a grey profile on it is ignored.
        default: return false;
      }
      if (!ok) return false;
    }
  }
  return true;
}

// The signature as text ("Lab", "XYZ", "CMY"), for notes.
std::string spaceName(cmsColorSpaceSignature space) {
  // The four bytes are read most significant first. A trailing space is dropped (so a signature
  // ending in a space reads as three letters), and non-printable bytes become '?'.
  const uint32_t s = uint32_t(space);
  std::string name{char(s >> 24), char(s >> 16), char(s >> 8), char(s)};
  std::replace_if(name.begin(), name.end(), [](char c) { return c < 0x20 || c > 0x7E; }, '?');
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

SourceColours fromEmbedded(const TIEBitmap& bitmap) {
  const TIEICC& icc = bitmap.ColorProfile();
  SourceColours s;
  // The lambda returns a copy of s taken when it runs, so a description set before that call is
  // kept alongside the note.
  const auto ignored = [&](const std::string& why) {
    s.note = "ICC profile ignored: " + why;
    return s;
  };
  std::string why;
  lcms::Profile profile = lcms::open(icc.Raw(), &why);
  if (!profile) return ignored(why);
  s.description = lcms::description(profile.get());
  if (s.description.empty()) s.description = "unnamed ICC profile";
  // An applied profile sets a description but no profile bytes, so no transform is built and no
  // note is given.
  if (icc.IsApplied()) return s;  // the pixels are already in the profile's destination
  const cmsProfileClassSignature cls = cmsGetDeviceClass(profile.get());
  if (cls == cmsSigLinkClass || cls == cmsSigAbstractClass || cls == cmsSigNamedColorClass)
    return ignored("not a profile of image colours");
  const TIEPixelFormat format = bitmap.PixelFormat();
  switch (const cmsColorSpaceSignature space = cmsGetColorSpace(profile.get())) {
    case cmsSigRgbData:
      if (!rgbFormat(format)) return ignored("an RGB profile on grey pixels");
      s.profile = icc.Raw();
      return s;
    case cmsSigGrayData: {
      // The neutral scan runs only for RGB layouts, because of the short-circuit; grey layouts
      // skip it.
      if (!greyFormat(format) && !(rgbFormat(format) && allNeutral(bitmap))) return ignored("a grey profile on colour pixels");
      // The grey profile is turned into an RGB one because every transform here works on RGB
      // layouts.
      lcms::Profile rgb = lcms::rgbFromGrey(profile.get());
      if (!rgb) return ignored("a grey profile without a usable grey curve");
      s.profile = lcms::save(rgb.get());
      return s;
    }
    case cmsSigCmykData:
      // The engine converts CMYK pixels through its own CMYK setting when it reads them.
      s.note = "CMYK profile not used: the pixels were converted to RGB when read";
      return s;
    default: return ignored("a profile for " + spaceName(space) + " colours does not fit the pixels");
  }
}

// The format must consume doubles only; output longer than 63 characters is cut off by snprintf.
std::string formatted(const char* format, double a, double b) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), format, a, b);
  return text.data();
}

std::string chunkDescription(const TIEPNGColorChunks& c) {
  // The chunk stores the reciprocal of the displayed gamma: 0.45455 prints as "gamma 2.2". The
  // trailing 0 fills the unused second argument.
  std::string text = formatted("gamma %.3g", 1.0 / c.Gamma, 0);
  if (!c.HasPrimaries) return text + ", sRGB primaries (PNG chunk)";
  text += ", primaries";
  const std::pair<const char*, TIEChromaticity> points[] = {{" R", c.Red}, {" G", c.Green}, {" B", c.Blue}, {" white", c.White}};
  for (const auto& [name, p] : points) text += name + formatted(" %.4g,%.4g", p.x, p.y);
  return text + " (PNG chunks)";
}

SourceColours fromPNGChunks(const TIEPNGColorChunks& chunks) {
  SourceColours s;
  // An sRGB chunk wins over the gamma and primaries chunks.
  if (chunks.SRGB) {
    s.description = "sRGB (PNG chunk)";
    s.profile = lcms::save(lcms::sRGB().get());
    return s;
  }
  std::string why;
  lcms::Profile profile = lcms::fromPNGChunks(chunks, &why);
  if (!profile) {
    s.note = "PNG colour chunks ignored: " + why;
    return s;
  }
  s.description = chunkDescription(chunks);
  s.profile = lcms::save(profile.get());
  return s;
}

// The bitmap's own profile wins over PNG chunks, as in a PNG file.
SourceColours sourceColours(const TIEBitmap& bitmap) {
  const TIEICC& icc = bitmap.ColorProfile();
  // Any embedded profile bytes, even unreadable ones, stop the PNG chunks from being consulted.
  if (!icc.Raw().empty()) return fromEmbedded(bitmap);
  if (!icc.PNGChunks().IsEmpty()) return fromPNGChunks(icc.PNGChunks());
  return {};
}

uint64_t contentHash(std::span<const uint8_t> bytes) {
  uint64_t h = 0xcbf29ce484222325ULL ^ bytes.size();  // FNV-1a, seeded with the size
  for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ULL;
  return h;
}

class LcmsDisplayTransform final : public DisplayTransform {
 public:
  explicit LcmsDisplayTransform(lcms::Transform t) : transform_(std::move(t)) {}
  void Apply(uint32_t* pixels, size_t count) const override {
    // lcms2 counts pixels in 32 bits; the transform keeps no state between calls (NOCACHE).
    constexpr size_t kChunk = size_t(1) << 30;
    for (size_t done = 0; done < count; done += kChunk)
      cmsDoTransform(transform_.get(), pixels + done, pixels + done, cmsUInt32Number(std::min(kChunk, count - done)));
  }

 private:
  lcms::Transform transform_;
};

// A transform that moves no probe colour by more than one level changes nothing worth a pass.
bool nearIdentity(const DisplayTransform& t) {
  std::vector<uint32_t> probe, converted;
  // Steps of 15 from 0 to 255 give 18 values per channel, so 5832 probe colours, all opaque.
  for (int r = 0; r <= 255; r += 15)
    for (int g = 0; g <= 255; g += 15)
      for (int b = 0; b <= 255; b += 15) probe.push_back(0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
  converted = probe;
  t.Apply(converted.data(), converted.size());
  for (size_t i = 0; i < probe.size(); ++i)
    for (int shift : {0, 8, 16})
      if (std::abs(int(probe[i] >> shift & 0xFF) - int(converted[i] >> shift & 0xFF)) > 1) return false;
  return true;
}

// The destination of a display transform: the display's profile when lcms2 takes it as an
// RGB profile, else sRGB.
lcms::Profile displayProfileOf(std::span<const uint8_t> bytes) {
  // Empty, unreadable or non-RGB display bytes all fall back to sRGB.
  if (lcms::Profile p = lcms::open(bytes, nullptr); p && cmsGetColorSpace(p.get()) == cmsSigRgbData) return p;
  return lcms::sRGB();
}

struct CachedTransform {
  uint64_t source = 0, destination = 0;
  std::shared_ptr<const DisplayTransform> transform;  // null: nothing to do
  std::string note;
};

class TransformCache {
 public:
  static TransformCache& instance() {
    static TransformCache cache;
    return cache;
  }

  // Hashing happens outside the lock, but lookup and build both happen inside it. Two threads
  // asking for the same pair therefore build once, and other callers wait during a build.
  CachedTransform get(std::span<const uint8_t> source, std::span<const uint8_t> destination) {
    const uint64_t s = contentHash(source), d = contentHash(destination);
    std::lock_guard lock(mutex_);
    for (const CachedTransform& e : entries_)
      if (e.source == s && e.destination == d) return e;
    CachedTransform made = build(source, destination);
    made.source = s;
    made.destination = d;
    // Hits do not move entries, so eviction goes by insertion order: the oldest entry built is
    // dropped first.
    if (entries_.size() == kCapacity) entries_.pop_front();
    // Failed builds are cached with their note, so the same refused pair is not rebuilt.
    entries_.push_back(made);
    return made;
  }

 private:
  static constexpr size_t kCapacity = 16;

  static CachedTransform build(std::span<const uint8_t> source, std::span<const uint8_t> destination) {
    CachedTransform made;
    lcms::Profile in = lcms::open(source, nullptr);
    lcms::Profile out = displayProfileOf(destination);
    lcms::Transform t;
    if (in && out)
      t.reset(cmsCreateTransformTHR(lcms::context(), in.get(), TYPE_BGRA_8, out.get(), TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                    cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA));
    if (!t) {
      made.note = kUnconvertible;
      return made;
    }
    auto transform = std::make_shared<LcmsDisplayTransform>(std::move(t));
    // A near-identity transform is left null, which callers read as nothing to do, with an empty
    // note.
    if (!nearIdentity(*transform)) made.transform = std::move(transform);
    return made;
  }

  std::mutex mutex_;
  std::deque<CachedTransform> entries_;
};

// The lcms2 layout of a bitmap's pixels, after ConvertToProfile has given it one it converts.
cmsUInt32Number lcmsLayout(TIEPixelFormat format) {
  switch (format) {
    case ie48RGB: return TYPE_RGB_16;
    case ie32RGB: return TYPE_BGRA_8;
    default: return TYPE_BGR_8;  // ie24RGB rows and palette entries
  }
}

void convertPixels(TIEBitmap& bitmap, cmsHTRANSFORM t) {
  // All 256 palette entries are converted, whatever PaletteUsed says.
  if (bitmap.PixelFormat() == ie8p) return cmsDoTransform(t, bitmap.PaletteBuffer(), bitmap.PaletteBuffer(), 256);
  for (int y = 0; y < bitmap.Height(); ++y) cmsDoTransform(t, bitmap.Scanline(y), bitmap.Scanline(y), cmsUInt32Number(bitmap.Width()));
}

bool refused(std::string* note, const std::string& why) {
  if (note) *note = why;
  return false;
}

}  // namespace

std::shared_ptr<const DisplayTransform> DisplayTransformFor(const TIEBitmap& bitmap, std::span<const uint8_t> displayProfile,
                                                            std::string* note) {
  SourceColours source = sourceColours(bitmap);
  // The source's note is reported first; a note from the cache replaces it only when it is
  // non-empty.
  if (note) *note = source.note;
  if (source.profile.empty()) return nullptr;
  CachedTransform cached = TransformCache::instance().get(source.profile, displayProfile);
  if (note && !cached.note.empty()) *note = cached.note;
  return cached.transform;
}

std::string ColorProfileDescription(const TIEBitmap& bitmap) {
  SourceColours source = sourceColours(bitmap);
  // The note is returned when there is one. Otherwise the description is returned, which is empty
  // when the bitmap carries nothing and set for an applied profile.
  if (!source.note.empty() || source.profile.empty()) return source.note.empty() ? source.description : source.note;
  // A profile lcms2 reads may still hold nothing it can convert from.
  std::string note;
  // The test is against sRGB, and only the note is kept. A transform that sRGB makes near-identity
  // still yields the description.
  DisplayTransformFor(bitmap, {}, &note);
  return note.empty() ? source.description : note;
}

bool ConvertToProfile(TIEBitmap& bitmap, std::span<const uint8_t> profile, std::string* note) {
  std::string why;
  lcms::Profile out = profile.empty() ? lcms::sRGB() : lcms::open(profile, &why);
  if (!out) return refused(note, "profile refused: " + why);
  if (cmsGetColorSpace(out.get()) != cmsSigRgbData) return refused(note, "profile refused: not an RGB profile");
  // The stored profile is the caller's bytes unchanged, or the engine's sRGB serialised when none
  // were given.
  const std::vector<uint8_t> target = profile.empty() ? lcms::save(out.get()) : std::vector<uint8_t>(profile.begin(), profile.end());

  SourceColours source = sourceColours(bitmap);
  const TIEPixelFormat format = bitmap.PixelFormat();
  // ie16g becomes ie48RGB; ie1g, ie8g and ie32f become ie24RGB; RGB layouts and ie8p keep their
  // own.
  const TIEPixelFormat layout = format == ie16g ? ie48RGB : rgbFormat(format) ? format : ie24RGB;
  const auto transformFrom = [&](const lcms::Profile& in) {
    return lcms::Transform(in ? cmsCreateTransformTHR(lcms::context(), in.get(), lcmsLayout(layout), out.get(), lcmsLayout(layout),
                                                      INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA)
                              : nullptr);
  };
  // With no source bytes, or bytes lcms2 cannot build from, the source is taken as sRGB.
  lcms::Transform t = transformFrom(lcms::open(source.profile, nullptr));
  if (!t) {
    // Colours that cannot be read are taken as sRGB, as the display takes them.
    if (!source.profile.empty() && source.note.empty()) source.note = kUnconvertible;
    t = transformFrom(lcms::sRGB());
  }
  if (!t) return refused(note, "no conversion from the image's colours to this profile");
  // The layout changes only after a transform exists, so every earlier refusal leaves the bitmap
  // untouched.
  if (layout != format) bitmap.SetPixelFormat(layout);
  // A failed SetPixelFormat shows up as an unchanged format, which is why the format is read
  // again.
  if (bitmap.PixelFormat() != layout) return refused(note, "not enough memory to convert the pixels");
  convertPixels(bitmap, t.get());
  bitmap.ColorProfile().Clear();
  bitmap.ColorProfile().LoadFromBuffer(target);
  bitmap.Changed();
  // On success the note is the source's note, which may be empty.
  if (note) *note = source.note;
  return true;
}

std::vector<uint8_t> SRGBProfileBytes() { return lcms::save(lcms::sRGB().get()); }

}  // namespace vm
