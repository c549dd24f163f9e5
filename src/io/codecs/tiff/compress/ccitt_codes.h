// The run-length codes of ITU-T T.4 that the fax codecs share: terminating codes (runs 0..63)
// and make-up codes (64..1728) of each colour, the extended make-up codes (1792..2560) both
// colours use, and a lookup table per colour for decoding.
#pragma once

#include <cstdint>

namespace vm::ccitt {

struct RunCode {
  uint16_t bits;    // the code, right-aligned
  uint8_t length;   // in bits
};

// The code of a terminating run (0..63) or a make-up run (a multiple of 64 up to 2560).
RunCode whiteCode(int run);
RunCode blackCode(int run);

inline constexpr int kLookupBits = 13;  // the longest run code

enum class CodeKind : uint8_t {
  None,         // no code starts with these bits
  Terminating,  // a run below 64: the colour changes after it
  MakeUp,       // a run of 64 or more: a terminating code follows
  Filler,       // 000000001, 0000000001, 00000000001: consumed without a run
  EOL,          // 000000000001 (longer zero prefixes are found by counting zeros)
};

struct LookupEntry {
  uint16_t run;
  uint8_t length;
  CodeKind kind;
};

// Indexed by the next kLookupBits bits, most significant first.
const LookupEntry* whiteLookup();
const LookupEntry* blackLookup();

}  // namespace vm::ccitt
