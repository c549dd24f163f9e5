/*
 * Converts between UTF-16 bytes and UTF-8 strings one code point at a time. Decoding joins
 * surrogate pairs before appendUtf8 encodes each code point. Encoding reads UTF-8 with
 * nextCodePoint and splits code points above U+FFFF into surrogate pairs. Malformed input on
 * either side becomes U+FFFD instead of stopping the conversion.
 */
#include "io/codecs/common/utf16.h"

namespace vm {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Emits 1 to 4 bytes according to the range of c; U+00E9, for example, becomes C3 A9.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The code point starting at text[i]; i moves past it.
char32_t nextCodePoint(const std::string& text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i++);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  // A continuation byte in lead position gives U+FFFD and is consumed on its own.
  if (extra < 0) return kReplacement;
  // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes.
  char32_t c = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // A missing or non-continuation byte is not consumed, so the next call starts from it.
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return kReplacement;
    c = (c << 6) | (byte(i++) & 0x3F);
  }
  const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms (C0 80 gives 0, which is below 0x80), values past U+10FFFF, and
  // surrogate values.
  if (c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return kReplacement;
  return c;
}

}  // namespace

std::string utf16BytesToUtf8(std::span<const uint8_t> bytes, bool littleEndian) {
  std::string out;
  const size_t units = bytes.size() / 2;
  const auto unit = [&](size_t k) -> char16_t {
    const uint8_t a = bytes[2 * k], b = bytes[2 * k + 1];
    return char16_t(littleEndian ? a | b << 8 : a << 8 | b);
  };
  for (size_t k = 0; k < units; ++k) {
    const char16_t u = unit(k);
    if (u >= 0xD800 && u < 0xDC00 && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) < 0xE000) {
      // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
      ++k;
    } else {
      appendUtf8(out, u >= 0xD800 && u < 0xE000 ? kReplacement : u);
    }
  }
  return out;
}

std::vector<uint8_t> utf8ToUtf16LEBytes(const std::string& text) {
  std::vector<uint8_t> out;
  const auto push = [&](char32_t u) {
    out.push_back(uint8_t(u));
    out.push_back(uint8_t(u >> 8));
  };
  for (size_t i = 0; i < text.size();) {
    const char32_t c = nextCodePoint(text, i);
    if (c >= 0x10000) {
      // Reverses the pairing: U+1F600 becomes D83D then DE00, each pushed low byte first.
      push(0xD800 + ((c - 0x10000) >> 10));
      push(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      push(c);
    }
  }
  return out;
}

}  // namespace vm
