/*
 * Parses TIFF headers and image file directories from a stream, and decodes tag values only when
 * they are asked for. A TIETIFFIFDReader takes the byte order and offset width from a TIFFHeader
 * and caches the stream size. ReadIFD or ReadIFDAt then loads one directory's entry table, sorted
 * by tag. Every getter goes through FindTAG, then dataPosition and readValues for the raw bytes,
 * then loadUnsigned to decode them in the file's byte order. Only the entry table is held in
 * memory: values outside the value field are read from the stream on each request, after a check
 * that they end inside it.
 */
#include "io/codecs/tiff/tiff_directory.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "image/checked_size.h"
#include "io/codecs/common/utf16.h"
#include "io/stream_reader.h"

namespace vm {
namespace {

// Builds an unsigned value from `size` bytes, least significant first when `little`; otherwise the
// last byte is the least significant, so big-endian bytes 01 02 give 0x0102.
uint64_t loadOrdered(const uint8_t* p, int size, bool little) {
  uint64_t v = 0;
  for (int i = 0; i < size; ++i) v |= uint64_t(p[little ? i : size - 1 - i]) << (8 * i);
  return v;
}

}  // namespace

std::optional<TIFFHeader> readTIFFHeader(TIEStream& stream, int64_t base) {
  StreamReader r(stream);
  uint8_t head[16];
  if (!r.seek(base)) return std::nullopt;
  // readSome accepts a short stream: 8 bytes suffice for classic TIFF, and the 16 that BigTIFF
  // needs are checked only in that branch.
  const size_t got = r.readSome(head, sizeof head);
  if (got < 8) return std::nullopt;
  TIFFHeader h;
  if (head[0] == 'I' && head[1] == 'I') h.LittleEndian = true;
  else if (head[0] == 'M' && head[1] == 'M') h.LittleEndian = false;
  else return std::nullopt;
  const auto u16 = [&](int at) { return uint16_t(loadOrdered(head + at, 2, h.LittleEndian)); };
  const uint16_t version = u16(2);
  if (version == 42) {
    h.FirstIFD = loadOrdered(head + 4, 4, h.LittleEndian);
  } else if (version == 43) {
    // BigTIFF stores the offset size (8) at byte 4 and a zero word at byte 6, ahead of its 8-byte
    // first-directory offset.
    if (got < 16 || u16(4) != 8 || u16(6) != 0) return std::nullopt;
    h.IsBigTIFF = true;
    h.FirstIFD = loadOrdered(head + 8, 8, h.LittleEndian);
  } else {
    return std::nullopt;
  }
  return h;
}

// The stream size is read once, here; every later bounds check compares against this cached value.
TIETIFFIFDReader::TIETIFFIFDReader(TIEStream& stream, int64_t streamBase, const TIFFHeader& header)
    : fStream(stream),
      fStreamBase(streamBase),
      fStreamSize(stream.Size()),
      fLittleEndian(header.LittleEndian),
      fIsBigTIFF(header.IsBigTIFF) {}

uint64_t TIETIFFIFDReader::loadUnsigned(const uint8_t* p, int size) const { return loadOrdered(p, size, fLittleEndian); }

bool TIETIFFIFDReader::ReadIFD(int pageIndex, uint64_t firstOffset, int& pageCount) {
  pageCount = 0;
  fEntries.clear();
  fNextIFD = 0;
  bool found = false;
  uint64_t keptNext = 0;
  std::unordered_set<uint64_t> visited;
  uint64_t offset = firstOffset;
  // The visited set stops the walk at the first repeated offset, so a chain that loops back ends
  // instead of running forever.
  while (offset != 0 && visited.insert(offset).second) {
    // Only directory pageIndex has its entries loaded and the others are read just for their next
    // offset, but the walk goes on past the kept one so that pageCount covers the whole chain.
    const bool keep = pageCount == pageIndex;
    if (!readDirectory(offset, keep)) break;
    if (keep) {
      found = true;
      keptNext = fNextIFD;
    }
    ++pageCount;
    offset = fNextIFD;
  }
  // Each readDirectory call overwrites fNextIFD, so the kept directory's next offset is put back
  // after the walk.
  fNextIFD = keptNext;
  if (!found) fEntries.clear();
  return found;
}

bool TIETIFFIFDReader::ReadIFDAt(uint64_t offset) {
  fEntries.clear();
  return readDirectory(offset, true);
}

// Reads the entry count and the next offset of the directory at `offset`, and its entries
// when `keep`. False when there is no directory there; fNextIFD is 0 when the chain ends.
bool TIETIFFIFDReader::readDirectory(uint64_t offset, bool keep) {
  fNextIFD = 0;
  // Offsets count from the base, so the usable size is what lies after it; an offset below 8 lies
  // inside the header.
  const int64_t size = fStreamSize - fStreamBase;
  if (offset < 8 || offset >= uint64_t(std::max<int64_t>(size, 0))) return false;
  const int countSize = fIsBigTIFF ? 8 : 2;
  const int entrySize = fIsBigTIFF ? 20 : 12;
  const int fieldSize = DataPosSize();
  StreamReader r(fStream);
  r.seek(fStreamBase + int64_t(offset));
  uint8_t buf[20];
  if (!r.read(buf, size_t(countSize))) return false;
  const uint64_t count = loadUnsigned(buf, countSize);
  if (count == 0) return false;
  const uint64_t entriesStart = offset + uint64_t(countSize);
  const uint64_t available = (uint64_t(size) - entriesStart) / uint64_t(entrySize);
  // e.g. a classic directory at offset 100 with 10 entries needs 102 + 120 + 4 = 226 bytes; with
  // 200 bytes after the base it is cut off, keeps (200 - 102) / 12 = 8 entries and ends the chain.
  const bool cutOff = count > available || (count * uint64_t(entrySize) + entriesStart + uint64_t(fieldSize)) > uint64_t(size);
  const uint64_t readable = std::min(count, available);
  if (keep) {
    fIFDOffset = offset;
    fEntries.clear();
    fEntries.reserve(size_t(readable));
    for (uint64_t i = 0; i < readable; ++i) {
      // A failed read keeps the entries read so far, and the directory still counts as found.
      if (!r.read(buf, size_t(entrySize))) break;
      TIFFIFDEntry e;
      e.Tag = uint16_t(loadUnsigned(buf, 2));
      e.Type = uint16_t(loadUnsigned(buf + 2, 2));
      e.Count = loadUnsigned(buf + 4, fIsBigTIFF ? 8 : 4);
      std::memcpy(e.Field.data(), buf + (fIsBigTIFF ? 12 : 8), size_t(fieldSize));
      fEntries.push_back(e);
    }
    // The sort lets FindTAG use a binary search; being stable, it keeps repeated tags in file
    // order, so the first one in the file is the one found.
    std::stable_sort(fEntries.begin(), fEntries.end(), [](const auto& a, const auto& b) { return a.Tag < b.Tag; });
  }
  if (cutOff) return true;  // the directory is read as far as it goes; the chain ends here
  r.seek(fStreamBase + int64_t(entriesStart + count * uint64_t(entrySize)));
  // A next field that cannot be read leaves fNextIFD at 0, which ends the chain with this
  // directory still counted.
  if (!r.read(buf, size_t(fieldSize))) return true;
  const uint64_t next = loadUnsigned(buf, fieldSize);
  // A next offset inside the header or past the stream end also ends the chain.
  fNextIFD = next >= 8 && next < uint64_t(size) ? next : 0;
  return true;
}

int TIETIFFIFDReader::FindTAG(uint16_t tag) const {
  // lower_bound relies on fEntries being sorted by tag, which readDirectory ensures.
  auto it = std::lower_bound(fEntries.begin(), fEntries.end(), tag, [](const auto& e, uint16_t t) { return e.Tag < t; });
  return it != fEntries.end() && it->Tag == tag ? int(it - fEntries.begin()) : -1;
}

// Where the values lie: inside the value field (nothing), or at an offset that must hold all
// of them inside the stream. -1 when they cannot be read.
std::optional<int64_t> TIETIFFIFDReader::dataPosition(const TIFFIFDEntry& e) const {
  // In classic TIFF a SHORT with count 2 fits the 4-byte field and stays inline, while count 3 (6
  // bytes) is read at the offset stored in the field; a type size of 0 makes the entry unreadable.
  const int typeSize = tiffTypeSize(e.Type);
  const auto bytes = checkedMul(e.Count, uint64_t(typeSize));
  if (typeSize == 0 || !bytes) return -1;
  if (*bytes <= uint64_t(DataPosSize())) return std::nullopt;
  const uint64_t offset = loadUnsigned(e.Field.data(), DataPosSize());
  const auto start = checkedAdd(uint64_t(fStreamBase), offset);
  const auto end = start ? checkedAdd(*start, *bytes) : std::nullopt;
  // Both sums are overflow-checked, so a huge offset or count cannot wrap back into range.
  if (!end || *end > uint64_t(fStreamSize)) return -1;
  return int64_t(*start);
}

bool TIETIFFIFDReader::IsReadable(int index) const {
  const auto pos = dataPosition(Entry(index));
  return !pos || *pos >= 0;
}

bool TIETIFFIFDReader::readValues(const TIFFIFDEntry& e, uint64_t first, uint64_t count, uint8_t* out) const {
  const auto pos = dataPosition(e);
  if (pos && *pos < 0) return false;
  // first + count must stay within Count; comparing against Count - first avoids overflow in the
  // addition.
  if (first > e.Count || count > e.Count - first) return false;
  if (count == 0) return true;
  const size_t typeSize = size_t(tiffTypeSize(e.Type));
  // Inline bytes are copied as stored, so callers still decode them in the file's byte order.
  if (!pos) {
    std::memcpy(out, e.Field.data() + first * typeSize, size_t(count) * typeSize);
    return true;
  }
  StreamReader r(fStream);
  r.seek(*pos + int64_t(first * typeSize));
  return r.read(out, size_t(count) * typeSize);
}

std::optional<double> TIETIFFIFDReader::GetReal(int index, uint64_t element) const {
  const TIFFIFDEntry& e = Entry(index);
  // Eight bytes hold one element of the widest types (DOUBLE, LONG8, RATIONAL).
  uint8_t v[8];
  if (!readValues(e, element, 1, v)) return std::nullopt;
  switch (e.Type) {
    case tdtByte:
    case tdtUndefined:
    // ASCII and UNDEFINED elements read as their byte value.
    case tdtAscii: return double(v[0]);
    case tdtSByte: return double(int8_t(v[0]));
    case tdtShort: return double(loadUnsigned(v, 2));
    case tdtSShort: return double(int16_t(loadUnsigned(v, 2)));
    case tdtLong:
    case tdtIFD: return double(loadUnsigned(v, 4));
    case tdtSLong: return double(int32_t(loadUnsigned(v, 4)));
    case tdtLong8:
    case tdtIFD8: return double(loadUnsigned(v, 8));
    case tdtSLong8: return double(int64_t(loadUnsigned(v, 8)));
    case tdtFloat: return double(std::bit_cast<float>(uint32_t(loadUnsigned(v, 4))));
    case tdtDouble: return std::bit_cast<double>(loadUnsigned(v, 8));
    case tdtRational: {
      const uint64_t num = loadUnsigned(v, 4), den = loadUnsigned(v + 4, 4);
      // e.g. RATIONAL 300/1 gives 300.0, and 5/0 gives 5.0.
      return double(num) / double(den == 0 ? 1 : den);
    }
    case tdtSRational: {
      const int32_t num = int32_t(loadUnsigned(v, 4)), den = int32_t(loadUnsigned(v + 4, 4));
      return double(num) / double(den == 0 ? 1 : den);
    }
    default: return std::nullopt;
  }
}

std::optional<int64_t> TIETIFFIFDReader::GetItem(int index, uint64_t element) const {
  const TIFFIFDEntry& e = Entry(index);
  // The 64-bit integer types are decoded directly, because a double would lose low bits above
  // 2^53; unsigned values above INT64_MAX are capped at it.
  if (e.Type == tdtLong8 || e.Type == tdtIFD8 || e.Type == tdtSLong8) {
    uint8_t v[8];
    if (!readValues(e, element, 1, v)) return std::nullopt;
    const uint64_t u = loadUnsigned(v, 8);
    return e.Type == tdtSLong8 ? int64_t(u) : int64_t(std::min<uint64_t>(u, uint64_t(std::numeric_limits<int64_t>::max())));
  }
  const auto real = GetReal(index, element);
  if (!real || !std::isfinite(*real)) return std::nullopt;
  // The limit lies just inside the int64 range, so converting a truncated huge value stays
  // defined; truncation is toward zero, so 7/2 gives 3 and -7/2 gives -3.
  constexpr double kLimit = 9.2e18;
  return int64_t(std::clamp(std::trunc(*real), -kLimit, kLimit));
}

int64_t TIETIFFIFDReader::ReadInteger(uint16_t tag, uint64_t element, int64_t def) const {
  const int index = FindTAG(tag);
  // The default covers both an absent tag and an element that is past Count or unreadable.
  return index < 0 ? def : GetItem(index, element).value_or(def);
}

double TIETIFFIFDReader::ReadRational(uint16_t tag, uint64_t element, double def) const {
  const int index = FindTAG(tag);
  return index < 0 ? def : GetReal(index, element).value_or(def);
}

std::vector<int64_t> TIETIFFIFDReader::ReadArrayIntegers(uint16_t tag, uint64_t maxCount) const {
  const int index = FindTAG(tag);
  if (index < 0 || !IsReadable(index)) return {};
  const TIFFIFDEntry& e = Entry(index);
  const uint64_t count = std::min(e.Count, maxCount);
  const int typeSize = tiffTypeSize(e.Type);
  const bool plainUnsigned = e.Type == tdtByte || e.Type == tdtShort || e.Type == tdtLong || e.Type == tdtIFD ||
                             e.Type == tdtLong8 || e.Type == tdtIFD8 || e.Type == tdtUndefined;
  std::vector<int64_t> values;
  // Signed, ASCII, rational and floating types go element by element, with 0 for any element that
  // cannot be read.
  if (!plainUnsigned) {
    for (uint64_t i = 0; i < count; ++i) values.push_back(GetItem(index, i).value_or(0));
    return values;
  }
  // Offset and byte-count arrays can be long: read them in one go.
  std::vector<uint8_t> bytes(size_t(count) * size_t(typeSize));
  // Unlike the element-wise path, a failed bulk read returns an empty array.
  if (!readValues(e, 0, count, bytes.data())) return {};
  values.resize(size_t(count));
  for (size_t i = 0; i < values.size(); ++i) {
    const uint64_t u = loadUnsigned(&bytes[i * size_t(typeSize)], typeSize);
    values[i] = int64_t(std::min<uint64_t>(u, uint64_t(std::numeric_limits<int64_t>::max())));
  }
  return values;
}

std::vector<double> TIETIFFIFDReader::ReadArrayReals(uint16_t tag, uint64_t maxCount) const {
  const int index = FindTAG(tag);
  if (index < 0 || !IsReadable(index)) return {};
  std::vector<double> values;
  const uint64_t count = std::min(Entry(index).Count, maxCount);
  for (uint64_t i = 0; i < count; ++i) values.push_back(GetReal(index, i).value_or(0));
  return values;
}

std::vector<uint8_t> TIETIFFIFDReader::ReadRawData(uint16_t tag, uint64_t maxBytes) const {
  const int index = FindTAG(tag);
  if (index < 0 || !IsReadable(index)) return {};
  const TIFFIFDEntry& e = Entry(index);
  // IsReadable has already rejected a product that overflows, so this multiplication cannot wrap.
  const uint64_t bytes = e.Count * uint64_t(tiffTypeSize(e.Type));  // checked by IsReadable
  if (bytes > maxBytes) return {};
  std::vector<uint8_t> data(size_t(e.Count) * size_t(tiffTypeSize(e.Type)));
  // A zero-count entry yields an empty vector, the same result as an absent tag.
  if (!data.empty() && !readValues(e, 0, e.Count, data.data())) return {};
  return data;
}

std::string TIETIFFIFDReader::ReadString(uint16_t tag, bool cutAtZero) const {
  const std::vector<uint8_t> data = ReadRawData(tag);
  std::string text(data.begin(), data.end());
  if (cutAtZero) {
    // For the bytes "AB\0C\0\0", cutting gives "AB" and trimming gives "AB\0C".
    if (const size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  } else {
    while (!text.empty() && text.back() == '\0') text.pop_back();
  }
  return text;
}

std::string TIETIFFIFDReader::ReadWideString(uint16_t tag) const {
  std::vector<uint8_t> data = ReadRawData(tag);
  // An odd final byte cannot form a UTF-16 unit and is dropped; the size then stays even, so each
  // trailing zero pair removed below is one whole zero unit.
  data.resize(data.size() & ~size_t(1));
  while (data.size() >= 2 && data[data.size() - 1] == 0 && data[data.size() - 2] == 0) data.resize(data.size() - 2);
  return utf16BytesToUtf8(data, true);
}

}  // namespace vm
