// Reading TIFF structures: the header (classic and BigTIFF, either byte order), the chain of
// image file directories, and typed access to the values of one directory.
//
// Everything read from the file is checked: a directory, a value or an array that would reach
// past the end of the stream reads as absent, offsets are 64-bit with overflow checks, and the
// chain walk keeps a visited set so that a loop ends it. Offsets count from `streamBase`, the
// stream position of the header (an EXIF block or a TIFF embedded in another stream starts
// there). The JPEG codec reads EXIF through the same class.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/codecs/tiff/tiff_tags.h"
#include "io/stream.h"

namespace vm {

struct TIFFHeader {
  bool LittleEndian = true;
  bool IsBigTIFF = false;
  uint64_t FirstIFD = 0;  // offset of the first directory from the header
};

// Reads the header at the absolute position `base`; nothing when the bytes there are not a
// TIFF header ("II" or "MM", 42, or 43 with offset size 8 and a zero word).
std::optional<TIFFHeader> readTIFFHeader(TIEStream& stream, int64_t base);

struct TIFFIFDEntry {
  uint16_t Tag = 0;
  uint16_t Type = 0;
  uint64_t Count = 0;
  std::array<uint8_t, 8> Field{};  // the value field as stored (4 bytes in classic TIFF)
};

class TIETIFFIFDReader {
 public:
  TIETIFFIFDReader(TIEStream& stream, int64_t streamBase, const TIFFHeader& header);

  bool LittleEndian() const { return fLittleEndian; }
  bool IsBigTIFF() const { return fIsBigTIFF; }
  int64_t StreamBase() const { return fStreamBase; }
  int DataPosSize() const { return fIsBigTIFF ? 8 : 4; }

  // Walks the chain of directories from `firstOffset` and keeps directory `pageIndex` (from 0)
  // in memory. pageCount receives the number of directories in the chain, which ends at a
  // zero entry count, a directory seen before, an offset below the header's end or outside
  // the stream, or a directory cut off by the end of the stream. False when the chain has no
  // directory `pageIndex`.
  bool ReadIFD(int pageIndex, uint64_t firstOffset, int& pageCount);
  // Reads the single directory at `offset` (EXIF, GPS, a SubIFD); false when there is none.
  bool ReadIFDAt(uint64_t offset);
  // The next-directory offset of the directory in memory.
  uint64_t NextIFD() const { return fNextIFD; }
  // Offset of the directory in memory.
  uint64_t IFDOffset() const { return fIFDOffset; }

  int NumTags() const { return int(fEntries.size()); }
  const TIFFIFDEntry& Entry(int index) const { return fEntries[size_t(index)]; }
  // Index of the entry with the tag, -1 when absent.
  int FindTAG(uint16_t tag) const;
  bool HasTag(uint16_t tag) const { return FindTAG(tag) >= 0; }
  uint64_t GetDataNum(int index) const { return fEntries[size_t(index)].Count; }
  int GetDataType(int index) const { return fEntries[size_t(index)].Type; }
  // Whether the entry's values lie wholly inside the stream (or in its value field).
  bool IsReadable(int index) const;

  // Element `element` of the entry at `index` as an integer (a RATIONAL divided and truncated,
  // a FLOAT or DOUBLE truncated); nothing when absent, unreadable or not a number.
  std::optional<int64_t> GetItem(int index, uint64_t element) const;
  // The same as a real number (a RATIONAL with a zero denominator counts it as 1).
  std::optional<double> GetReal(int index, uint64_t element) const;

  int64_t ReadInteger(uint16_t tag, uint64_t element, int64_t def) const;
  double ReadRational(uint16_t tag, uint64_t element, double def) const;
  // Up to maxCount elements as integers; empty when the tag is absent or unreadable.
  std::vector<int64_t> ReadArrayIntegers(uint16_t tag, uint64_t maxCount) const;
  std::vector<double> ReadArrayReals(uint16_t tag, uint64_t maxCount) const;
  // The values' bytes as stored in the file (no byte swapping); empty when absent, unreadable
  // or longer than maxBytes.
  std::vector<uint8_t> ReadRawData(uint16_t tag, uint64_t maxBytes = kMaxRawBytes) const;
  // Text; with cutAtZero it ends at the first zero byte, else only trailing zeros go.
  std::string ReadString(uint16_t tag, bool cutAtZero) const;
  // UTF-16 text stored in bytes (little-endian, as the XP tags are), as UTF-8, without its
  // final zero character.
  std::string ReadWideString(uint16_t tag) const;

  // A limit for one tag's bytes read into memory (ICC profiles, XMP packets...).
  static constexpr uint64_t kMaxRawBytes = uint64_t(256) << 20;

 private:
  bool readDirectory(uint64_t offset, bool keep);
  std::optional<int64_t> dataPosition(const TIFFIFDEntry& e) const;  // absolute, of the values
  bool readValues(const TIFFIFDEntry& e, uint64_t first, uint64_t count, uint8_t* out) const;
  uint64_t loadUnsigned(const uint8_t* p, int size) const;

  TIEStream& fStream;
  int64_t fStreamBase;
  int64_t fStreamSize;
  bool fLittleEndian;
  bool fIsBigTIFF;
  std::vector<TIFFIFDEntry> fEntries;  // sorted by tag
  uint64_t fNextIFD = 0;
  uint64_t fIFDOffset = 0;
};

}  // namespace vm
