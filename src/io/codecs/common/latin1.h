// Text of file formats whose strings are ISO 8859-1 (PNG tEXt chunks and keywords, among
// others), to and from the engine's UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vm {

std::string latin1ToUtf8(std::string_view latin1);
// Nothing when the text has a character outside Latin-1 or is not valid UTF-8.
std::optional<std::string> utf8ToLatin1(std::string_view utf8);

}  // namespace vm
