/*
 * Turns the T.4 run codes into right-aligned bit patterns at compile time and serves them in two
 * forms. The codes are written below as strings of '0' and '1'. whiteCode and blackCode give the
 * encoder the code of one terminating run or one multiple of 64. whiteLookup and blackLookup give
 * the decoder a table of 8192 entries indexed by the next 13 bits, built on first call from the
 * same ColourCodes, so both directions read one source.
 */
#include "io/codecs/tiff/compress/ccitt_codes.h"

#include <array>
#include <string_view>

namespace vm::ccitt {
namespace {

// Codes as written in T.4, by run.
constexpr std::string_view kWhiteTerminating[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100"};

constexpr std::string_view kWhiteMakeUp[27] = {  // 64, 128, ... 1728
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011"};

constexpr std::string_view kBlackTerminating[64] = {
    "0000110111",   "010",          "11",           "10",           "011",          "0011",
    "0010",         "00011",        "000101",       "000100",       "0000100",      "0000101",
    "0000111",      "00000100",     "00000111",     "000011000",    "0000010111",   "0000011000",
    "0000001000",   "00001100111",  "00001101000",  "00001101100",  "00000110111",  "00000101000",
    "00000010111",  "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010", "000011010011",
    "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111",
    "000001100100", "000001100101", "000001010010", "000001010011", "000000100100", "000000110111",
    "000000111000", "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111"};

constexpr std::string_view kBlackMakeUp[27] = {  // 64, 128, ... 1728
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",  "000000110100",
    "000000110101",  "0000001101100", "0000001101101", "0000001001010", "0000001001011", "0000001001100",
    "0000001001101", "0000001110010", "0000001110011", "0000001110100", "0000001110101", "0000001110110",
    "0000001110111", "0000001010010", "0000001010011", "0000001010100", "0000001010101", "0000001011010",
    "0000001011011", "0000001100100", "0000001100101"};

constexpr std::string_view kExtendedMakeUp[13] = {  // 1792, 1856, ... 2560
    "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
    "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
    "000000011101", "000000011110", "000000011111"};

// Reads the string most significant bit first, so "0111" gives bits 7 and length 4; any character
// but '1' counts as 0. The longest code has 13 characters, which 16 bits hold.
constexpr RunCode toCode(std::string_view text) {
  uint16_t bits = 0;
  for (char c : text) bits = uint16_t(bits << 1 | (c == '1'));
  return {bits, uint8_t(text.size())};
}

// Every code of a colour by run / 64 for the make-up runs and by run for the terminating
// ones, worked out at compile time: the encoder asks for one per run, and the decoder's
// lookup tables are laid out from them.
struct ColourCodes {
  RunCode terminating[64];
  // Index run / 64 - 1: entry 0 is 64, entry 26 is 1728, and entries 27 to 39 hold the shared
  // codes for 1792 to 2560.
  RunCode makeUp[40];  // 64 .. 2560
};

constexpr ColourCodes codesOf(const std::string_view (&terminating)[64], const std::string_view (&makeUp)[27]) {
  ColourCodes codes{};
  for (int run = 0; run < 64; ++run) codes.terminating[run] = toCode(terminating[run]);
  for (int i = 0; i < 27; ++i) codes.makeUp[i] = toCode(makeUp[i]);
  // The extended codes come after each colour's own 27, so index 27 is run 64 * 28 = 1792.
  for (int i = 0; i < 13; ++i) codes.makeUp[27 + i] = toCode(kExtendedMakeUp[i]);
  return codes;
}

constexpr ColourCodes kWhiteCodes = codesOf(kWhiteTerminating, kWhiteMakeUp);
constexpr ColourCodes kBlackCodes = codesOf(kBlackTerminating, kBlackMakeUp);

RunCode code(int run, const ColourCodes& codes) {
  // Any run of 64 or more is read as its multiple of 64, so 130 gives the code of 128 (index 1).
  // Only runs from 0 to 2623 stay inside the arrays.
  return run < 64 ? codes.terminating[run] : codes.makeUp[run / 64 - 1];
}

using Table = std::array<LookupEntry, 1 << kLookupBits>;

void place(Table& table, RunCode c, LookupEntry entry) {
  // The decoder looks up 13 bits, of which only the first c.length belong to this code. So the
  // entry goes at every index whose top c.length bits equal the code. For "0111", free is 9 and
  // first is 7 << 9 = 3584, so indices 3584 to 4095 are filled. Needs c.length of at most
  // kLookupBits.
  const int free = kLookupBits - c.length;
  const int first = c.bits << free;
  entry.length = c.length;
  for (int i = 0; i < (1 << free); ++i) table[size_t(first + i)] = entry;
}

Table buildTable(const ColourCodes& codes) {
  // Value-initialized, so an index no code reaches keeps run 0, length 0 and CodeKind::None, the
  // enum's zero.
  Table table{};
  for (int run = 0; run < 64; ++run) place(table, codes.terminating[run], {uint16_t(run), 0, CodeKind::Terminating});
  for (int i = 0; i < 40; ++i) place(table, codes.makeUp[i], {uint16_t(64 * (i + 1)), 0, CodeKind::MakeUp});
  // These are placed after the run codes, so where their index ranges meet a run code's, a later
  // call overwrites it and the filler or EOL entry is kept.
  for (std::string_view filler : {"000000001", "0000000001", "00000000001"})
    place(table, toCode(filler), {0, 0, CodeKind::Filler});
  place(table, toCode("000000000001"), {0, 0, CodeKind::EOL});
  return table;
}

}  // namespace

RunCode whiteCode(int run) { return code(run, kWhiteCodes); }
RunCode blackCode(int run) { return code(run, kBlackCodes); }

const LookupEntry* whiteLookup() {
  // Built once, on the first call, as every function-local static is, and kept for the program's
  // life. The returned pointer can therefore be held, as the decoder's members do.
  static const Table table = buildTable(kWhiteCodes);
  return table.data();
}

const LookupEntry* blackLookup() {
  static const Table table = buildTable(kBlackCodes);
  return table.data();
}

}  // namespace vm::ccitt
