/*
 * Builds TIFF directories in memory and writes them, with their values, as classic little-endian
 * TIFF. A TIETIFFIFDWriter collects entries keyed by tag, and each Write... or Add... method
 * encodes its values to little-endian bytes at once. Write then places the out-of-line values and
 * nested sub-directories first and the directory table after them, and returns the table's offset
 * from the base. writeTIFFHeader writes the 8-byte header that points at the first directory, and
 * toRational turns reals into numerator and denominator pairs.
 */
#include "io/codecs/tiff/tiff_directory_writer.h"

#include <cmath>
#include <limits>

#include "io/codecs/common/utf16.h"

namespace vm {
namespace {

// Always little-endian, matching the "II" header written below.
void putLE(std::vector<uint8_t>& out, uint64_t v, int size) {
  for (int i = 0; i < size; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Pads the stream to an even position; the position as an offset from base, or nothing when
// it leaves the 32-bit range of classic TIFF.
std::optional<uint32_t> evenOffset(TIEStream& stream, int64_t base) {
  // TIFF offsets must be even, so an odd position gets one zero pad byte before anything is placed
  // there.
  if (stream.Position() % 2 != 0) {
    const uint8_t zero = 0;
    if (!stream.WriteAll(&zero, 1)) return std::nullopt;
  }
  const int64_t offset = stream.Position() - base;
  if (offset < 0 || offset > int64_t(std::numeric_limits<uint32_t>::max())) return std::nullopt;
  return uint32_t(offset);
}

}  // namespace

bool writeTIFFHeader(TIEStream& stream, int64_t position, uint32_t firstIFD) {
  std::vector<uint8_t> header = {'I', 'I', 42, 0};
  putLE(header, firstIFD, 4);
  return stream.Seek(position) && stream.WriteAll(header.data(), header.size());
}

std::pair<uint32_t, uint32_t> toRational(double value, bool isSigned) {
  // With isSigned the int32 range bounds both parts, so the negated numerator still fits an int32.
  const double limit = isSigned ? double(std::numeric_limits<int32_t>::max()) : double(std::numeric_limits<uint32_t>::max());
  // Non-finite values, and negative values for an unsigned type, become 0/1.
  if (!std::isfinite(value) || (value < 0 && !isSigned)) return {0, 1};
  const bool negative = value < 0;
  const double x = std::min(std::fabs(value), limit);
  // Continued fraction: the convergents p/q approach x; stop at the accuracy or the range.
  double p0 = 0, q0 = 1, p1 = 1, q1 = 0, rest = x;
  for (int i = 0; i < 64; ++i) {
    const double a = std::floor(rest);
    const double p2 = a * p1 + p0, q2 = a * q1 + q0;
    // A convergent that leaves the range is dropped, and the previous, less accurate one is kept.
    if (p2 > limit || q2 > limit) break;
    p0 = p1, q0 = q1, p1 = p2, q1 = q2;
    if (std::fabs(x - p1 / q1) < 5e-9 || rest - a < 1e-12) break;
    rest = 1.0 / (rest - a);
  }
  // q1 is 0 only if no convergent was taken; the result then becomes limit/1.
  if (q1 == 0) p1 = limit, q1 = 1;
  const int64_t num = negative ? -int64_t(p1) : int64_t(p1);
  // A negative numerator is stored as its 32-bit two's complement, e.g. -0.5 becomes 0xFFFFFFFF/2.
  return {uint32_t(num), uint32_t(q1)};
}

void TIETIFFIFDWriter::AddTag(uint16_t tag, uint16_t type, uint64_t count, std::vector<uint8_t> values) {
  // Adding a tag that is already present replaces its earlier entry.
  fEntries[tag] = Entry{type, count, std::move(values), nullptr};
}

void TIETIFFIFDWriter::WriteSingleLong(uint16_t tag, uint32_t value) {
  const uint32_t values[] = {value};
  WriteMultiLongEx(tag, values);
}

void TIETIFFIFDWriter::WriteSingleShort(uint16_t tag, uint16_t value) {
  const uint16_t values[] = {value};
  WriteMultiShort(tag, values);
}

void TIETIFFIFDWriter::WriteSingleRational(uint16_t tag, double value) {
  const double values[] = {value};
  WriteMultiRational(tag, values);
}

void TIETIFFIFDWriter::WriteMultiShort(uint16_t tag, std::span<const uint16_t> values) {
  std::vector<uint8_t> bytes;
  for (uint16_t v : values) putLE(bytes, v, 2);
  AddTag(tag, tdtShort, values.size(), std::move(bytes));
}

void TIETIFFIFDWriter::WriteMultiLongEx(uint16_t tag, std::span<const uint32_t> values) {
  std::vector<uint8_t> bytes;
  bytes.reserve(values.size() * 4);
  for (uint32_t v : values) putLE(bytes, v, 4);
  AddTag(tag, tdtLong, values.size(), std::move(bytes));
}

void TIETIFFIFDWriter::WriteMultiRational(uint16_t tag, std::span<const double> values, bool isSigned) {
  std::vector<uint8_t> bytes;
  for (double v : values) {
    const auto [num, den] = toRational(v, isSigned);
    putLE(bytes, num, 4);
    putLE(bytes, den, 4);
  }
  AddTag(tag, isSigned ? tdtSRational : tdtRational, values.size(), std::move(bytes));
}

void TIETIFFIFDWriter::WriteString(uint16_t tag, const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  // The count includes the terminating zero, so "abc" is stored as 4 ASCII bytes.
  bytes.push_back(0);
  const size_t count = bytes.size();
  AddTag(tag, tdtAscii, count, std::move(bytes));
}

void TIETIFFIFDWriter::WriteWideString(uint16_t tag, const std::string& text) {
  std::vector<uint8_t> bytes = utf8ToUtf16LEBytes(text);
  // Two zero bytes end the UTF-16LE text, and the BYTE count is in bytes, not characters.
  bytes.push_back(0);
  bytes.push_back(0);
  const size_t count = bytes.size();
  AddTag(tag, tdtByte, count, std::move(bytes));
}

void TIETIFFIFDWriter::WriteArrayOfByte(uint16_t tag, std::span<const uint8_t> bytes, uint16_t type) {
  AddTag(tag, type, bytes.size(), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void TIETIFFIFDWriter::AddSubIFD(uint16_t tag, TIETIFFIFDWriter directory) {
  // Only Write writes the sub-directory, and it puts the sub-directory's offset in this LONG's
  // value field.
  fEntries[tag] = Entry{tdtLong, 1, {}, std::make_shared<const TIETIFFIFDWriter>(std::move(directory))};
}

void TIETIFFIFDWriter::RemoveTag(uint16_t tag) { fEntries.erase(tag); }

std::optional<uint32_t> TIETIFFIFDWriter::Write(TIEStream& stream, int64_t base, uint32_t nextIFD,
                                                int64_t* nextFieldPosition) const {
  // Value fields in tag order: the values themselves, or the offset where they were written.
  std::vector<uint32_t> fields;
  fields.reserve(fEntries.size());
  for (const auto& [tag, e] : fEntries) {
    if (e.subIFD) {
      // A sub-directory is written ahead of its parent with a zero next offset, so it ends its own
      // chain.
      const auto offset = e.subIFD->Write(stream, base, 0);
      if (!offset) return std::nullopt;
      fields.push_back(*offset);
    } else if (e.values.size() <= 4) {
      uint32_t field = 0;
      for (size_t i = 0; i < e.values.size(); ++i) field |= uint32_t(e.values[i]) << (8 * i);
      fields.push_back(field);
    } else {
      const auto offset = evenOffset(stream, base);
      if (!offset || !stream.WriteAll(e.values.data(), e.values.size())) return std::nullopt;
      fields.push_back(*offset);
    }
  }
  const auto position = evenOffset(stream, base);
  // The entry count is a 16-bit field, so more than 65535 entries cannot be written.
  if (!position || fEntries.size() > 0xFFFF) return std::nullopt;
  std::vector<uint8_t> block;
  block.reserve(2 + 12 * fEntries.size() + 4);
  putLE(block, fEntries.size(), 2);
  size_t i = 0;
  // This loop must visit fEntries in the same order as the first one, because fields is indexed by
  // position.
  for (const auto& [tag, e] : fEntries) {
    putLE(block, tag, 2);
    putLE(block, e.type, 2);
    putLE(block, e.count, 4);
    putLE(block, fields[i++], 4);
  }
  // This is the absolute position of the 4-byte next-directory field, so a caller can overwrite it
  // to link a following directory.
  if (nextFieldPosition) *nextFieldPosition = base + int64_t(*position) + int64_t(block.size());
  putLE(block, nextIFD, 4);
  if (!stream.WriteAll(block.data(), block.size())) return std::nullopt;
  // Data that ends past the 32-bit range cannot be addressed in classic TIFF, so the write fails.
  if (stream.Position() - base > int64_t(std::numeric_limits<uint32_t>::max())) return std::nullopt;
  return *position;
}

}  // namespace vm
