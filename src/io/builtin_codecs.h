// Connects the engine's own codecs to their registry rows.
#pragma once

namespace vm {

class FormatRegistry;
void installBuiltinCodecs(FormatRegistry& registry);

}  // namespace vm
