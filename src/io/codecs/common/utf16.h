// UTF-16 text as metadata stores it (EXIF comments, the XP tags) to and from the engine's
// UTF-8 strings.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vm {

// Code units from bytes in the given order (an odd last byte is dropped), decoded to UTF-8:
// surrogate pairs are joined, lone surrogates become U+FFFD.
std::string utf16BytesToUtf8(std::span<const uint8_t> bytes, bool littleEndian);
// UTF-8 (invalid sequences become U+FFFD) to little-endian UTF-16 bytes, no terminator.
std::vector<uint8_t> utf8ToUtf16LEBytes(const std::string& text);

}  // namespace vm
