/*
 * Reads EXIF, GPS and Interop fields from a TIFF page's directories into an EXIFParamGroup and
 * writes them back. Both directions are driven by one table, kFields, which ties a directory, a
 * tag, a value kind and a stored type to a member of the group. Reading walks the table once for
 * each directory found, using readers made from the main directory's pointer tags. Writing builds
 * a writer for each directory from the same table and attaches it under its pointer tag. Members
 * equal to a default-constructed group's are absent and are not written, and the resolution, user
 * comment and GPS version have rules of their own.
 */
#include "io/codecs/tiff/exif_fields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <variant>

#include "io/codecs/common/utf16.h"

namespace vm {
namespace {

using G = EXIFParamGroup;
// Main is the page's own directory; the other three are reached through pointer tags.
enum class Dir { Main, Exif, Gps, Interop };

// Chooses how readField and writeField move a tag's values; each kind goes with one member type of
// Member.
enum class Kind {
  Text,      // ASCII
  Version,   // four UNDEFINED characters ("0230")
  Int,       // one integer of the field's type
  Real,      // one RATIONAL or SRATIONAL
  RealPart,  // one element of a RATIONAL triple (GPS angles and time)
  IntPart,   // one element of a SHORT pair (subject location)
  Reals,     // a fixed number of RATIONALs (absent ones -1)
  Ints,      // a list of SHORTs (ISO speeds: absent ones 0)
  Wide,      // UTF-16 in BYTEs (the XP tags)
};

using Member = std::variant<std::string G::*, int G::*, double G::*, std::array<double, 2> G::*,
                            std::array<double, 3> G::*, std::array<double, 6> G::*, std::array<int, 2> G::*,
                            std::vector<int> G::*>;

// part is the value index for RealPart and IntPart rows and 0 for all others. type is used only
// when writing.
struct Field {
  Dir dir;
  uint16_t tag;
  Kind kind;
  uint16_t type;
  Member member;
  int part = 0;
};

// Every field but the resolution, the user comment and the GPS version, which need more than
// one value's rule.
const Field kFields[] = {
    {Dir::Main, 270, Kind::Text, tdtAscii, &G::EXIF_ImageDescription},
    {Dir::Main, 271, Kind::Text, tdtAscii, &G::EXIF_Make},
    {Dir::Main, 272, Kind::Text, tdtAscii, &G::EXIF_Model},
    {Dir::Main, 274, Kind::Int, tdtShort, &G::EXIF_Orientation},
    {Dir::Main, 305, Kind::Text, tdtAscii, &G::EXIF_Software},
    {Dir::Main, 306, Kind::Text, tdtAscii, &G::EXIF_DateTime},
    {Dir::Main, 315, Kind::Text, tdtAscii, &G::EXIF_Artist},
    {Dir::Main, 318, Kind::Reals, tdtRational, &G::EXIF_WhitePoint},
    {Dir::Main, 319, Kind::Reals, tdtRational, &G::EXIF_PrimaryChromaticities},
    {Dir::Main, 529, Kind::Reals, tdtRational, &G::EXIF_YCbCrCoefficients},
    {Dir::Main, 531, Kind::Int, tdtShort, &G::EXIF_YCbCrPositioning},
    {Dir::Main, 532, Kind::Reals, tdtRational, &G::EXIF_ReferenceBlackWhite},
    {Dir::Main, 18246, Kind::Int, tdtShort, &G::EXIF_XPRating},
    {Dir::Main, 33432, Kind::Text, tdtAscii, &G::EXIF_Copyright},
    {Dir::Main, 40091, Kind::Wide, tdtByte, &G::EXIF_XPTitle},
    {Dir::Main, 40092, Kind::Wide, tdtByte, &G::EXIF_XPComment},
    {Dir::Main, 40093, Kind::Wide, tdtByte, &G::EXIF_XPAuthor},
    {Dir::Main, 40094, Kind::Wide, tdtByte, &G::EXIF_XPKeywords},
    {Dir::Main, 40095, Kind::Wide, tdtByte, &G::EXIF_XPSubject},

    {Dir::Exif, 33434, Kind::Real, tdtRational, &G::EXIF_ExposureTime},
    {Dir::Exif, 33437, Kind::Real, tdtRational, &G::EXIF_FNumber},
    {Dir::Exif, 34850, Kind::Int, tdtShort, &G::EXIF_ExposureProgram},
    {Dir::Exif, 34855, Kind::Ints, tdtShort, &G::EXIF_ISOSpeedRatings},
    {Dir::Exif, 36864, Kind::Version, tdtUndefined, &G::EXIF_ExifVersion},
    {Dir::Exif, 36867, Kind::Text, tdtAscii, &G::EXIF_DateTimeOriginal},
    {Dir::Exif, 36868, Kind::Text, tdtAscii, &G::EXIF_DateTimeDigitized},
    {Dir::Exif, 37122, Kind::Real, tdtRational, &G::EXIF_CompressedBitsPerPixel},
    {Dir::Exif, 37377, Kind::Real, tdtSRational, &G::EXIF_ShutterSpeedValue},
    {Dir::Exif, 37378, Kind::Real, tdtRational, &G::EXIF_ApertureValue},
    {Dir::Exif, 37379, Kind::Real, tdtSRational, &G::EXIF_BrightnessValue},
    {Dir::Exif, 37380, Kind::Real, tdtSRational, &G::EXIF_ExposureBiasValue},
    {Dir::Exif, 37381, Kind::Real, tdtRational, &G::EXIF_MaxApertureValue},
    {Dir::Exif, 37382, Kind::Real, tdtRational, &G::EXIF_SubjectDistance},
    {Dir::Exif, 37383, Kind::Int, tdtShort, &G::EXIF_MeteringMode},
    {Dir::Exif, 37384, Kind::Int, tdtShort, &G::EXIF_LightSource},
    {Dir::Exif, 37385, Kind::Int, tdtShort, &G::EXIF_Flash},
    {Dir::Exif, 37386, Kind::Real, tdtRational, &G::EXIF_FocalLength},
    {Dir::Exif, 37396, Kind::Ints, tdtShort, &G::EXIF_SubjectArea},
    {Dir::Exif, 37520, Kind::Text, tdtAscii, &G::EXIF_SubsecTime},
    {Dir::Exif, 37521, Kind::Text, tdtAscii, &G::EXIF_SubsecTimeOriginal},
    {Dir::Exif, 37522, Kind::Text, tdtAscii, &G::EXIF_SubsecTimeDigitized},
    {Dir::Exif, 40960, Kind::Version, tdtUndefined, &G::EXIF_FlashPixVersion},
    {Dir::Exif, 40961, Kind::Int, tdtShort, &G::EXIF_ColorSpace},
    {Dir::Exif, 40962, Kind::Int, tdtLong, &G::EXIF_ExifImageWidth},
    {Dir::Exif, 40963, Kind::Int, tdtLong, &G::EXIF_ExifImageHeight},
    {Dir::Exif, 40964, Kind::Text, tdtAscii, &G::EXIF_RelatedSoundFile},
    {Dir::Exif, 41486, Kind::Real, tdtRational, &G::EXIF_FocalPlaneXResolution},
    {Dir::Exif, 41487, Kind::Real, tdtRational, &G::EXIF_FocalPlaneYResolution},
    {Dir::Exif, 41488, Kind::Int, tdtShort, &G::EXIF_FocalPlaneResolutionUnit},
    {Dir::Exif, 41492, Kind::IntPart, tdtShort, &G::EXIF_SubjectLocationX, 0},
    {Dir::Exif, 41492, Kind::IntPart, tdtShort, &G::EXIF_SubjectLocationY, 1},
    {Dir::Exif, 41493, Kind::Real, tdtRational, &G::EXIF_ExposureIndex},
    {Dir::Exif, 41495, Kind::Int, tdtShort, &G::EXIF_SensingMethod},
    {Dir::Exif, 41728, Kind::Int, tdtUndefined, &G::EXIF_FileSource},
    {Dir::Exif, 41729, Kind::Int, tdtUndefined, &G::EXIF_SceneType},
    {Dir::Exif, 41986, Kind::Int, tdtShort, &G::EXIF_ExposureMode},
    {Dir::Exif, 41987, Kind::Int, tdtShort, &G::EXIF_WhiteBalance},
    {Dir::Exif, 41988, Kind::Real, tdtRational, &G::EXIF_DigitalZoomRatio},
    {Dir::Exif, 41989, Kind::Int, tdtShort, &G::EXIF_FocalLengthIn35mmFilm},
    {Dir::Exif, 41990, Kind::Int, tdtShort, &G::EXIF_SceneCaptureType},
    {Dir::Exif, 41991, Kind::Int, tdtShort, &G::EXIF_GainControl},
    {Dir::Exif, 41992, Kind::Int, tdtShort, &G::EXIF_Contrast},
    {Dir::Exif, 41993, Kind::Int, tdtShort, &G::EXIF_Saturation},
    {Dir::Exif, 41994, Kind::Int, tdtShort, &G::EXIF_Sharpness},
    {Dir::Exif, 41996, Kind::Int, tdtShort, &G::EXIF_SubjectDistanceRange},
    {Dir::Exif, 42016, Kind::Text, tdtAscii, &G::EXIF_ImageUniqueID},
    {Dir::Exif, 42032, Kind::Text, tdtAscii, &G::EXIF_CameraOwnerName},
    {Dir::Exif, 42033, Kind::Text, tdtAscii, &G::EXIF_BodySerialNumber},
    {Dir::Exif, 42035, Kind::Text, tdtAscii, &G::EXIF_LensMake},
    {Dir::Exif, 42036, Kind::Text, tdtAscii, &G::EXIF_LensModel},
    {Dir::Exif, 42037, Kind::Text, tdtAscii, &G::EXIF_LensSerialNumber},
    {Dir::Exif, 42240, Kind::Real, tdtRational, &G::EXIF_Gamma},

    {Dir::Gps, 1, Kind::Text, tdtAscii, &G::EXIF_GPSLatitudeRef},
    {Dir::Gps, 2, Kind::RealPart, tdtRational, &G::EXIF_GPSLatitudeDegrees, 0},
    {Dir::Gps, 2, Kind::RealPart, tdtRational, &G::EXIF_GPSLatitudeMinutes, 1},
    {Dir::Gps, 2, Kind::RealPart, tdtRational, &G::EXIF_GPSLatitudeSeconds, 2},
    {Dir::Gps, 3, Kind::Text, tdtAscii, &G::EXIF_GPSLongitudeRef},
    {Dir::Gps, 4, Kind::RealPart, tdtRational, &G::EXIF_GPSLongitudeDegrees, 0},
    {Dir::Gps, 4, Kind::RealPart, tdtRational, &G::EXIF_GPSLongitudeMinutes, 1},
    {Dir::Gps, 4, Kind::RealPart, tdtRational, &G::EXIF_GPSLongitudeSeconds, 2},
    {Dir::Gps, 5, Kind::Int, tdtByte, &G::EXIF_GPSAltitudeRef},
    {Dir::Gps, 6, Kind::Real, tdtRational, &G::EXIF_GPSAltitude},
    {Dir::Gps, 7, Kind::RealPart, tdtRational, &G::EXIF_GPSTimeStampHour, 0},
    {Dir::Gps, 7, Kind::RealPart, tdtRational, &G::EXIF_GPSTimeStampMinute, 1},
    {Dir::Gps, 7, Kind::RealPart, tdtRational, &G::EXIF_GPSTimeStampSecond, 2},
    {Dir::Gps, 8, Kind::Text, tdtAscii, &G::EXIF_GPSSatellites},
    {Dir::Gps, 9, Kind::Text, tdtAscii, &G::EXIF_GPSStatus},
    {Dir::Gps, 10, Kind::Text, tdtAscii, &G::EXIF_GPSMeasureMode},
    {Dir::Gps, 11, Kind::Real, tdtRational, &G::EXIF_GPSDOP},
    {Dir::Gps, 12, Kind::Text, tdtAscii, &G::EXIF_GPSSpeedRef},
    {Dir::Gps, 13, Kind::Real, tdtRational, &G::EXIF_GPSSpeed},
    {Dir::Gps, 14, Kind::Text, tdtAscii, &G::EXIF_GPSTrackRef},
    {Dir::Gps, 15, Kind::Real, tdtRational, &G::EXIF_GPSTrack},
    {Dir::Gps, 16, Kind::Text, tdtAscii, &G::EXIF_GPSImgDirectionRef},
    {Dir::Gps, 17, Kind::Real, tdtRational, &G::EXIF_GPSImgDirection},
    {Dir::Gps, 18, Kind::Text, tdtAscii, &G::EXIF_GPSMapDatum},
    {Dir::Gps, 19, Kind::Text, tdtAscii, &G::EXIF_GPSDestLatitudeRef},
    {Dir::Gps, 20, Kind::RealPart, tdtRational, &G::EXIF_GPSDestLatitudeDegrees, 0},
    {Dir::Gps, 20, Kind::RealPart, tdtRational, &G::EXIF_GPSDestLatitudeMinutes, 1},
    {Dir::Gps, 20, Kind::RealPart, tdtRational, &G::EXIF_GPSDestLatitudeSeconds, 2},
    {Dir::Gps, 21, Kind::Text, tdtAscii, &G::EXIF_GPSDestLongitudeRef},
    {Dir::Gps, 22, Kind::RealPart, tdtRational, &G::EXIF_GPSDestLongitudeDegrees, 0},
    {Dir::Gps, 22, Kind::RealPart, tdtRational, &G::EXIF_GPSDestLongitudeMinutes, 1},
    {Dir::Gps, 22, Kind::RealPart, tdtRational, &G::EXIF_GPSDestLongitudeSeconds, 2},
    {Dir::Gps, 23, Kind::Text, tdtAscii, &G::EXIF_GPSDestBearingRef},
    {Dir::Gps, 24, Kind::Real, tdtRational, &G::EXIF_GPSDestBearing},
    {Dir::Gps, 25, Kind::Text, tdtAscii, &G::EXIF_GPSDestDistanceRef},
    {Dir::Gps, 26, Kind::Real, tdtRational, &G::EXIF_GPSDestDistance},
    {Dir::Gps, 29, Kind::Text, tdtAscii, &G::EXIF_GPSDateStamp},

    {Dir::Interop, 1, Kind::Text, tdtAscii, &G::EXIF_InteropIndex},
    {Dir::Interop, 2, Kind::Version, tdtUndefined, &G::EXIF_InteropVersion},
};

// The GPS directory's version tag, which is read and written outside the table.
constexpr uint16_t kGPSVersionTag = 0;
// Values read as 64-bit integers are clamped to int range: 5000000000 becomes 2147483647.
constexpr int64_t kIntMin = INT32_MIN, kIntMax = INT32_MAX;
// The most values a vector member takes from one tag.
constexpr uint64_t kMaxListValues = 64;

// Vectors are cleared and refilled. Fixed arrays are overwritten only at the indices the tag
// supplies, so later entries keep their earlier values. Strings and scalars compile to nothing
// here, which lets std::visit pass any member.
template <typename T>
void readList(const TIETIFFIFDReader& ifd, uint16_t tag, T& list) {
  if constexpr (std::is_same_v<T, std::vector<int>>) {
    list.clear();
    for (int64_t v : ifd.ReadArrayIntegers(tag, kMaxListValues)) list.push_back(int(std::clamp(v, kIntMin, kIntMax)));
  } else if constexpr (std::is_same_v<T, std::array<int, 2>>) {
    const std::vector<int64_t> values = ifd.ReadArrayIntegers(tag, list.size());
    for (size_t i = 0; i < values.size(); ++i) list[i] = int(std::clamp(values[i], kIntMin, kIntMax));
  } else if constexpr (!std::is_arithmetic_v<T> && !std::is_same_v<T, std::string>) {
    const std::vector<double> values = ifd.ReadArrayReals(tag, list.size());
    std::copy(values.begin(), values.end(), list.begin());
  }
}

void readField(const Field& f, const TIETIFFIFDReader& ifd, G& exif) {
  // A tag that is not present leaves the member as it was.
  if (!ifd.HasTag(f.tag)) return;
  switch (f.kind) {
    case Kind::Text: exif.*std::get<std::string G::*>(f.member) = ifd.ReadString(f.tag, true); break;
    case Kind::Version: exif.*std::get<std::string G::*>(f.member) = ifd.ReadString(f.tag, true); break;
    case Kind::Wide: exif.*std::get<std::string G::*>(f.member) = ifd.ReadWideString(f.tag); break;
    case Kind::Int:
    case Kind::IntPart: {
      int& field = exif.*std::get<int G::*>(f.member);
      // The member's current value is passed as the fallback. For IntPart, f.part picks the
      // element: part 1 of tag 41492 is the subject location's Y.
      const int64_t v = ifd.ReadInteger(f.tag, uint64_t(f.part), field);
      field = int(std::clamp<int64_t>(v, kIntMin, kIntMax));
      break;
    }
    case Kind::Real:
    case Kind::RealPart: {
      double& field = exif.*std::get<double G::*>(f.member);
      field = ifd.ReadRational(f.tag, uint64_t(f.part), field);
      break;
    }
    case Kind::Reals:
    // std::visit hands readList the member pointer with its real type; only vector and array
    // members do anything there.
    case Kind::Ints: std::visit([&](auto member) { readList(ifd, f.tag, exif.*member); }, f.member); break;
  }
}

// The first 8 bytes name the character code, cut at its first NUL, so "ASCII\0\0\0" gives "ASCII";
// the rest is the text. Only UNICODE text is converted, from UTF-16 in the file's byte order; any
// other code keeps the bytes unchanged. Trailing NULs are dropped either way, and a value under 8
// bytes leaves both members untouched.
void readUserComment(const TIETIFFIFDReader& ifd, G& exif) {
  const std::vector<uint8_t> data = ifd.ReadRawData(tiff_tag::UserComment);
  if (data.size() < 8) return;
  std::string code(data.begin(), data.begin() + 8);
  code.resize(code.find('\0') == std::string::npos ? code.size() : code.find('\0'));
  const std::span<const uint8_t> text(data.data() + 8, data.size() - 8);
  exif.EXIF_UserCommentCode = code;
  if (code == "UNICODE") {
    exif.EXIF_UserComment = utf16BytesToUtf8(text, ifd.LittleEndian());
  } else {
    exif.EXIF_UserComment.assign(text.begin(), text.end());
  }
  while (!exif.EXIF_UserComment.empty() && exif.EXIF_UserComment.back() == '\0') exif.EXIF_UserComment.pop_back();
}

void readGPSVersion(const TIETIFFIFDReader& ifd, G& exif) {
  const std::vector<int64_t> parts = ifd.ReadArrayIntegers(kGPSVersionTag, 4);
  std::string text;
  for (int64_t p : parts) text += (text.empty() ? "" : ".") + std::to_string(p);
  exif.EXIF_GPSVersionID = text;
}

// With unit 3, the values are multiplied by 2.54, so the members always hold values per inch,
// while the unit member keeps 3. Example: 118.11 per unit with unit 3 gives about 300. The
// fallback is the current member divided by the same factor, so an unread value comes back
// unchanged. When the unit tag is not there, the unit is 2.
void readResolution(const TIETIFFIFDReader& ifd, G& exif) {
  exif.EXIF_ResolutionUnit = int(ifd.ReadInteger(tiff_tag::ResolutionUnit, 0, 2));
  const double factor = exif.EXIF_ResolutionUnit == 3 ? 2.54 : 1.0;
  exif.EXIF_XResolution = ifd.ReadRational(tiff_tag::XResolution, 0, exif.EXIF_XResolution / factor) * factor;
  exif.EXIF_YResolution = ifd.ReadRational(tiff_tag::YResolution, 0, exif.EXIF_YResolution / factor) * factor;
}

// Fields are read in table order. The user comment is read only in the Exif directory, and the GPS
// version only in the GPS directory.
void readDirectory(Dir dir, const TIETIFFIFDReader& ifd, G& exif) {
  for (const Field& f : kFields)
    if (f.dir == dir) readField(f, ifd, exif);
  if (dir == Dir::Exif) readUserComment(ifd, exif);
  if (dir == Dir::Gps) readGPSVersion(ifd, exif);
}

// The directory that `tag` of `parent` points to, read through a reader of its own.
std::optional<TIETIFFIFDReader> subDirectory(const TIETIFFIFDReader& parent, TIEStream& stream, uint16_t tag) {
  // An offset of 0 or less means no directory; a tag that is not there gives the fallback 0.
  const int64_t offset = parent.ReadInteger(tag, 0, 0);
  if (offset <= 0) return std::nullopt;
  TIFFHeader header;
  header.LittleEndian = parent.LittleEndian();
  header.IsBigTIFF = parent.IsBigTIFF();
  // The sub-reader shares the stream and base offset with its parent and takes its byte order and
  // BigTIFF form, so offsets inside it resolve the same way.
  TIETIFFIFDReader sub(stream, parent.StreamBase(), header);
  if (!sub.ReadIFDAt(uint64_t(offset))) return std::nullopt;
  return sub;
}

// --- writing ------------------------------------------------------------------------------

bool isAbsent(const Field& f, const G& exif) {
  // A member is absent when it equals the value in a default-constructed group; strings and int
  // vectors are absent only when empty. A field set to exactly its default is therefore not
  // written.
  static const G absent;
  return std::visit(
      [&](auto member) {
        if constexpr (std::is_same_v<decltype(exif.*member), const std::string&> ||
                      std::is_same_v<decltype(exif.*member), const std::vector<int>&>)
          return (exif.*member).empty();
        else
          return exif.*member == absent.*member;
      },
      f.member);
}

// Int lists are written as SHORTs and real lists as RATIONALs; scalars and strings do nothing
// here.
template <typename T>
void writeList(TIETIFFIFDWriter& ifd, uint16_t tag, const T& list) {
  if constexpr (std::is_same_v<T, std::vector<int>> || std::is_same_v<T, std::array<int, 2>>) {
    std::vector<uint16_t> values(list.begin(), list.end());
    // For a two-int array, trailing zeros are dropped but one value always stays: {100, 0} is
    // written as the single SHORT 100.
    if constexpr (std::is_same_v<T, std::array<int, 2>>)
      while (values.size() > 1 && values.back() == 0) values.pop_back();  // ISO speeds: one value is usual
    ifd.WriteMultiShort(tag, values);
  } else if constexpr (!std::is_arithmetic_v<T> && !std::is_same_v<T, std::string>) {
    ifd.WriteMultiRational(tag, std::vector<double>(list.begin(), list.end()));
  }
}

// Writes the field; the parts of a multi-part tag are written together, by its first part.
void writeField(const Field& f, const G& exif, TIETIFFIFDWriter& ifd) {
  if (f.kind == Kind::RealPart || f.kind == Kind::IntPart) {
    if (f.part != 0) return;
    // All table rows with this directory and tag, in table order, which is also part order
    // (degrees, minutes, seconds).
    std::vector<const Field*> parts;
    for (const Field& other : kFields)
      if (other.dir == f.dir && other.tag == f.tag) parts.push_back(&other);
    bool any = false;
    // The tag is written when any part is set. Each part is held at 0 or above, so an unset part
    // of -1 goes out as 0.
    for (const Field* p : parts) any = any || !isAbsent(*p, exif);
    if (!any) return;
    if (f.kind == Kind::RealPart) {
      std::vector<double> values;
      for (const Field* p : parts) values.push_back(std::max(0.0, exif.*std::get<double G::*>(p->member)));
      ifd.WriteMultiRational(f.tag, values);
    } else {
      std::vector<uint16_t> values;
      for (const Field* p : parts) values.push_back(uint16_t(std::max(0, exif.*std::get<int G::*>(p->member))));
      ifd.WriteMultiShort(f.tag, values);
    }
    return;
  }
  if (isAbsent(f, exif)) return;
  switch (f.kind) {
    case Kind::Text: ifd.WriteString(f.tag, exif.*std::get<std::string G::*>(f.member)); break;
    case Kind::Wide: ifd.WriteWideString(f.tag, exif.*std::get<std::string G::*>(f.member)); break;
    case Kind::Version: {
      const std::string& text = exif.*std::get<std::string G::*>(f.member);
      // The string's bytes go out as UNDEFINED, with no terminator added.
      ifd.WriteArrayOfByte(f.tag, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), tdtUndefined);
      break;
    }
    case Kind::Int: {
      const int v = exif.*std::get<int G::*>(f.member);
      // The stored type picks the width: SHORT and LONG take the low 16 or 32 bits. The BYTE and
      // UNDEFINED fields (GPS altitude reference, file source, scene type) write one byte.
      if (f.type == tdtShort) {
        ifd.WriteSingleShort(f.tag, uint16_t(v));
      } else if (f.type == tdtLong) {
        ifd.WriteSingleLong(f.tag, uint32_t(v));
      } else {
        const uint8_t byte[] = {uint8_t(v)};
        ifd.WriteArrayOfByte(f.tag, byte, f.type);
      }
      break;
    }
    case Kind::Real: {
      const double values[] = {exif.*std::get<double G::*>(f.member)};
      // The SRATIONAL fields (shutter speed, brightness, exposure bias) are written signed.
      ifd.WriteMultiRational(f.tag, values, f.type == tdtSRational);
      break;
    }
    case Kind::Reals:
    case Kind::Ints: std::visit([&](auto member) { writeList(ifd, f.tag, exif.*member); }, f.member); break;
    default: break;
  }
}

// The code is the stored one; without one, it is ASCII when every byte is below 0x80 and UNICODE
// otherwise, so "café" gets UNICODE. The code fills the 8-byte header, padded with NULs or cut at
// 8 bytes. UNICODE text is written as UTF-16LE.
void writeUserComment(const G& exif, TIETIFFIFDWriter& ifd) {
  const std::string& text = exif.EXIF_UserComment;
  if (text.empty()) return;
  bool ascii = true;
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  const std::string code = exif.EXIF_UserCommentCode.empty() ? (ascii ? "ASCII" : "UNICODE") : exif.EXIF_UserCommentCode;
  std::vector<uint8_t> data(8, 0);
  std::copy_n(code.begin(), std::min<size_t>(code.size(), 8), data.begin());
  if (code == "UNICODE") {
    const std::vector<uint8_t> wide = utf8ToUtf16LEBytes(text);
    data.insert(data.end(), wide.begin(), wide.end());
  } else {
    data.insert(data.end(), text.begin(), text.end());
  }
  ifd.WriteArrayOfByte(tiff_tag::UserComment, data, tdtUndefined);
}

// Parses up to four numbers. After each number, one character is skipped whatever it is, and
// parsing stops at the first one that is not a number. Parts not given are 0: "2.3" gives 2, 3, 0,
// 0.
void writeGPSVersion(const G& exif, TIETIFFIFDWriter& ifd) {
  std::vector<uint8_t> parts;
  const std::string& text = exif.EXIF_GPSVersionID;
  for (size_t i = 0; i < text.size() && parts.size() < 4;) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (ec != std::errc()) break;
    parts.push_back(uint8_t(value));
    i = size_t(end - text.data()) + 1;
  }
  parts.resize(4, 0);
  ifd.WriteArrayOfByte(kGPSVersionTag, parts);
}

// The writer is filled in table order and returned to be attached as a sub-directory.
TIETIFFIFDWriter directoryOf(Dir dir, const G& exif) {
  TIETIFFIFDWriter ifd;
  for (const Field& f : kFields)
    if (f.dir == dir) writeField(f, exif, ifd);
  return ifd;
}

}  // namespace

// Main fields and the resolution are read first. The Exif directory comes from its pointer; when
// there is none and mainIsExif is set, the main directory itself is read for Exif fields. Interop
// is read only under an Exif directory found through its pointer. EXIF_HasEXIFData is set only in
// the two cases that read Exif fields.
void readEXIFFields(const TIETIFFIFDReader& mainIFD, TIEStream& stream, EXIFParamGroup& exif, bool mainIsExif) {
  readDirectory(Dir::Main, mainIFD, exif);
  readResolution(mainIFD, exif);
  if (auto exifIFD = subDirectory(mainIFD, stream, tiff_tag::ExifIFD)) {
    exif.EXIF_HasEXIFData = true;
    readDirectory(Dir::Exif, *exifIFD, exif);
    if (auto interop = subDirectory(*exifIFD, stream, tiff_tag::InteropIFD)) readDirectory(Dir::Interop, *interop, exif);
  } else if (mainIsExif) {
    exif.EXIF_HasEXIFData = true;
    readDirectory(Dir::Exif, mainIFD, exif);
  }
  if (auto gps = subDirectory(mainIFD, stream, tiff_tag::GPSIFD)) readDirectory(Dir::Gps, *gps, exif);
}

void addEXIFTags(TIETIFFIFDWriter& mainIFD, const EXIFParamGroup& exif) {
  for (const Field& f : kFields)
    if (f.dir == Dir::Main) writeField(f, exif, mainIFD);
  if (exif.EXIF_XResolution > 0) mainIFD.WriteSingleRational(tiff_tag::XResolution, exif.EXIF_XResolution);
  if (exif.EXIF_YResolution > 0) mainIFD.WriteSingleRational(tiff_tag::YResolution, exif.EXIF_YResolution);
  // The unit is always written as 2, because readResolution turns the resolution members into
  // values per inch.
  mainIFD.WriteSingleShort(tiff_tag::ResolutionUnit, 2);

  TIETIFFIFDWriter exifIFD = directoryOf(Dir::Exif, exif);
  writeUserComment(exif, exifIFD);
  // An Interop directory is made only when its index is set.
  if (!exif.EXIF_InteropIndex.empty()) exifIFD.AddSubIFD(tiff_tag::InteropIFD, directoryOf(Dir::Interop, exif));
  // The Exif directory is attached only when it holds something.
  if (!exifIFD.IsEmpty()) mainIFD.AddSubIFD(tiff_tag::ExifIFD, std::move(exifIFD));

  // The GPS directory is written only when a version is set; other GPS fields are dropped without
  // one.
  if (!exif.EXIF_GPSVersionID.empty()) {
    TIETIFFIFDWriter gps = directoryOf(Dir::Gps, exif);
    writeGPSVersion(exif, gps);
    mainIFD.AddSubIFD(tiff_tag::GPSIFD, std::move(gps));
  }
}

}  // namespace vm
