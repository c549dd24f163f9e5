/*
 * Converts text between ISO 8859-1 and UTF-8. Each Latin-1 byte of 0x80 or more becomes two UTF-8
 * bytes. The reverse conversion accepts only ASCII and the two-byte forms that start with 0xC2 or
 * 0xC3.
 */
#include "io/codecs/common/latin1.h"

namespace vm {

std::string latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out += char(c);
    } else {
      // The top two bits go into the lead byte and the low six into the continuation byte, so 0xE9
      // becomes 0xC3 0xA9.
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::optional<std::string> utf8ToLatin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += char(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
      out += char((c & 0x03) << 6 | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      // Any other lead byte, a pair cut off at the end, or a bad continuation byte rejects the
      // whole text.
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace vm
