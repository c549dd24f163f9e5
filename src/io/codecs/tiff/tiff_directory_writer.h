// Writing TIFF directories: TIETIFFIFDWriter collects the entries of one directory with their
// values and writes them out as a block, little-endian: the sub-directories it points to
// (EXIF, GPS, interoperability), the values too long for the value field (each at an even
// offset), then the directory itself with its entries sorted by tag. The page writer and the
// JPEG codec's EXIF block both use it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io/codecs/tiff/tiff_tags.h"
#include "io/stream.h"

namespace vm {

// Writes a classic little-endian header ("II", 42, first directory offset) at `position`.
bool writeTIFFHeader(TIEStream& stream, int64_t position, uint32_t firstIFD);

// The fraction of 32-bit integers nearest to `value` (within 5e-9 where the range allows).
// Negative values need `isSigned`; values outside the range are clamped.
std::pair<uint32_t, uint32_t> toRational(double value, bool isSigned);

class TIETIFFIFDWriter {
 public:
  TIETIFFIFDWriter() = default;
  TIETIFFIFDWriter(TIETIFFIFDWriter&&) = default;
  TIETIFFIFDWriter& operator=(TIETIFFIFDWriter&&) = default;

  // Adds (or replaces) an entry whose values are already encoded little-endian.
  void AddTag(uint16_t tag, uint16_t type, uint64_t count, std::vector<uint8_t> values);
  void WriteSingleLong(uint16_t tag, uint32_t value);
  void WriteSingleShort(uint16_t tag, uint16_t value);
  void WriteSingleRational(uint16_t tag, double value);
  void WriteMultiShort(uint16_t tag, std::span<const uint16_t> values);
  void WriteMultiLongEx(uint16_t tag, std::span<const uint32_t> values);
  void WriteMultiRational(uint16_t tag, std::span<const double> values, bool isSigned = false);
  // ASCII with its terminating zero.
  void WriteString(uint16_t tag, const std::string& text);
  // UTF-8 text as little-endian UTF-16 BYTEs with a zero character at the end (the XP tags).
  void WriteWideString(uint16_t tag, const std::string& text);
  void WriteArrayOfByte(uint16_t tag, std::span<const uint8_t> bytes, uint16_t type = tdtByte);
  // A directory of its own, written before this one; the entry holds its offset as a LONG.
  void AddSubIFD(uint16_t tag, TIETIFFIFDWriter directory);

  bool HasTag(uint16_t tag) const { return fEntries.count(tag) != 0; }
  void RemoveTag(uint16_t tag);
  bool IsEmpty() const { return fEntries.empty(); }
  size_t NumTags() const { return fEntries.size(); }

  // Writes everything at the stream's position, padded to an even offset first; offsets count
  // from `base`. Returns the directory's offset, or nothing when a write failed or an offset
  // left the 32-bit range. nextFieldPosition receives the absolute position of the directory's
  // next-directory field, which holds `nextIFD`.
  std::optional<uint32_t> Write(TIEStream& stream, int64_t base, uint32_t nextIFD,
                                int64_t* nextFieldPosition = nullptr) const;

 private:
  struct Entry {
    uint16_t type = 0;
    uint64_t count = 0;
    std::vector<uint8_t> values;
    std::shared_ptr<const TIETIFFIFDWriter> subIFD;
  };
  std::map<uint16_t, Entry> fEntries;
};

}  // namespace vm
