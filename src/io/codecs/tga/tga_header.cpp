// The Targa header and the extension area's fields.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "io/codecs/common/little_endian.h"
#include "io/codecs/tga/tga_format.h"

namespace vm {
namespace {

// Extension-area offsets.
constexpr size_t kAuthor = 2, kMonth = 367, kDay = 369, kYear = 371, kHour = 373, kMinute = 375, kSecond = 377;
// Byte offsets within the 495-byte area. The key colour takes 4 bytes, and the aspect ratio and
// gamma each take two 16-bit words.
constexpr size_t kJobName = 379, kKeyColour = 470, kAspect = 474, kGamma = 478;  // attributes type (494) stays 0
// Each text field is 41 bytes, so it holds at most 40 characters plus the zero.
constexpr size_t kTextField = 41;  // zero-terminated

// Stops at the first zero, or after 41 bytes when there is none.
std::string textAt(const uint8_t* p) {
  const auto* end = std::find(p, p + kTextField, 0);
  return std::string(p, end);
}

void putText(uint8_t* p, const std::string& text) {
  // Copies at most 40 bytes. The terminating zero comes from the area being zeroed beforehand.
  std::memcpy(p, text.data(), std::min(text.size(), kTextField - 1));
}

// A value as numerator / denominator in 16-bit fields: over 10000 when it fits, otherwise over
// the largest denominator that keeps the numerator within 16 bits.
void putRatio(uint8_t* p, double value) {
  uint32_t numerator = 0, denominator = 10000;
  if (value > 0 && std::isfinite(value)) {
    // For example, 2.2 is stored as 22000/10000. For 10, 100000 exceeds 65535, so the denominator
    // becomes floor(6553.5) = 6553 and the numerator 65530. Zero, negative and non-finite values
    // give 0/10000.
    if (value * 10000 > 65535) denominator = uint32_t(std::clamp(std::floor(65535 / value), 1.0, 10000.0));
    numerator = uint32_t(std::min(std::trunc(value * denominator), 65535.0));
  }
  storeLE16(p, numerator);
  storeLE16(p + 2, denominator);
}

}  // namespace

// Types 1 to 3, and their run-length encoded forms 9 to 11.
bool validTgaImageType(int type) { return (type >= 1 && type <= 3) || (type >= 9 && type <= 11); }
bool validTgaDepth(int depth) {
  return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// Reads the fixed little-endian layout without checking anything. Callers validate imageType and
// depth with the functions above.
TgaHeader TgaHeader::parse(const uint8_t (&b)[kTgaHeaderSize]) {
  TgaHeader h;
  h.idLength = b[0];
  h.mapType = b[1];
  h.imageType = b[2];
  h.mapFirst = loadLE16(b + 3);
  h.mapLength = loadLE16(b + 5);
  h.mapEntrySize = b[7];
  h.xOrigin = loadLE16(b + 8);
  h.yOrigin = loadLE16(b + 10);
  h.width = loadLE16(b + 12);
  h.height = loadLE16(b + 14);
  h.depth = b[16];
  h.descriptor = b[17];
  return h;
}

// Uses the same offsets as parse, so a header round-trips unchanged.
void TgaHeader::serialize(uint8_t (&b)[kTgaHeaderSize]) const {
  b[0] = idLength;
  b[1] = mapType;
  b[2] = imageType;
  storeLE16(b + 3, mapFirst);
  storeLE16(b + 5, mapLength);
  b[7] = mapEntrySize;
  storeLE16(b + 8, xOrigin);
  storeLE16(b + 10, yOrigin);
  storeLE16(b + 12, width);
  storeLE16(b + 14, height);
  b[16] = depth;
  b[17] = descriptor;
}

void readTgaExtension(const uint8_t (&a)[kTgaExtensionSize], TIOParams& params) {
  using namespace std::chrono;
  params.TGA_Author = textAt(a + kAuthor);
  params.TGA_ImageName = textAt(a + kJobName);
  const unsigned month = loadLE16(a + kMonth), day = loadLE16(a + kDay), year = loadLE16(a + kYear);
  const unsigned hour = loadLE16(a + kHour), minute = loadLE16(a + kMinute), second = loadLE16(a + kSecond);
  // Out-of-range values only make date.ok() false; they are not an error.
  const year_month_day date{std::chrono::year(int(year)), std::chrono::month(month), std::chrono::day(day)};
  // A zero month, day or year marks the date as unset, and an impossible one such as 30 February
  // fails ok(). In both cases the caller's TGA_Date is kept.
  if (month && day && year && year < 2500 && hour < 24 && minute < 60 && second < 60 && date.ok())
    params.TGA_Date = sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
  // The key colour's bytes +3, +2 and +1 hold blue, green and red, matching writeTgaExtension.
  // Byte +0 is ignored.
  params.TGA_Background = TRGB{a[kKeyColour + 3], a[kKeyColour + 2], a[kKeyColour + 1]};
  // Each ratio is read only when both words are non-zero, which avoids a division by zero.
  // Otherwise the value already in the parameters stays.
  if (loadLE16(a + kAspect) && loadLE16(a + kAspect + 2)) params.TGA_AspectRatio = double(loadLE16(a + kAspect)) / loadLE16(a + kAspect + 2);
  if (loadLE16(a + kGamma) && loadLE16(a + kGamma + 2)) params.TGA_Gamma = double(loadLE16(a + kGamma)) / loadLE16(a + kGamma + 2);
}

void writeTgaExtension(const TIOParams& params, uint8_t (&a)[kTgaExtensionSize]) {
  using namespace std::chrono;
  std::memset(a, 0, kTgaExtensionSize);
  // The area begins with its own size, 495.
  storeLE16(a, kTgaExtensionSize);
  putText(a + kAuthor, params.TGA_Author);
  putText(a + kJobName, params.TGA_ImageName);
  // floor rather than a cast, so a time before the epoch still falls on its own calendar day. The
  // remainder gives hours, minutes and seconds.
  const sys_days day = floor<days>(params.TGA_Date);
  const year_month_day date(day);
  const hh_mm_ss time(params.TGA_Date - day);
  storeLE16(a + kMonth, unsigned(date.month()));
  storeLE16(a + kDay, unsigned(date.day()));
  storeLE16(a + kYear, uint32_t(int(date.year())));
  storeLE16(a + kHour, uint32_t(time.hours().count()));
  storeLE16(a + kMinute, uint32_t(time.minutes().count()));
  storeLE16(a + kSecond, uint32_t(time.seconds().count()));
  a[kKeyColour + 1] = params.TGA_Background.r;
  a[kKeyColour + 2] = params.TGA_Background.g;
  a[kKeyColour + 3] = params.TGA_Background.b;
  putRatio(a + kAspect, params.TGA_AspectRatio);
  putRatio(a + kGamma, params.TGA_Gamma);
}

}  // namespace vm
