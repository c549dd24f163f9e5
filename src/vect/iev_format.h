// The object file's building blocks shared by its reader and its writer: the versions, the
// little-endian byte buffer the compressed body is built in and read from, texts in the two
// encodings, the logical-font records and the 280-byte character-format record.
//
// Old files store texts and face names as bytes in the system code page. This viewer takes
// ISO 8859-1 (Latin-1) as that code page on every platform: its bytes map one to one onto the
// first 256 Unicode characters, and it agrees with Windows-1252 except for 0x80..0x9F.
#pragma once

#include <QString>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "vect/vobject.h"

namespace vm {

inline constexpr uint8_t kIevOldestVersion = 49;
inline constexpr uint8_t kIevVersion = 87;  // the version written
inline constexpr int kLogFontABytes = 60;   // face name of 32 bytes
inline constexpr int kLogFontWBytes = 92;   // face name of 32 UTF-16 units
inline constexpr int kCharInfoBytes = 280;
inline constexpr int kMaxNesting = 16;  // records nested in records of kind iekNONE
// The inflated body of one block may not exceed this: a body that claims more is refused
// before memory runs out (a block of real annotations is a few kilobytes).
inline constexpr size_t kMaxBodyBytes = size_t(64) << 20;

// Appends little-endian values.
class IevBytesOut {
 public:
  void i32(int32_t v) { u32(uint32_t(v)); }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(v >> (8 * i)));
  }
  void u8(uint8_t v) { bytes_.push_back(v); }
  void flag(bool v) { u8(v ? 1 : 0); }
  void f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    u32(uint32_t(bits));
    u32(uint32_t(bits >> 32));
  }
  void bytes(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  void zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  const std::vector<uint8_t>& data() const { return bytes_; }
  std::vector<uint8_t>& data() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads little-endian values from a buffer. A read past the end, a count larger than the
// bytes left and any check that fails make the cursor fail for good; values read after that
// are zero.
class IevBytesIn {
 public:
  explicit IevBytesIn(std::span<const uint8_t> data) : data_(data) {}

  bool ok() const { return ok_; }
  void fail() { ok_ = false; }
  size_t remaining() const { return ok_ ? data_.size() - pos_ : 0; }
  uint8_t u8() { return take(1) ? data_[pos_ - 1] : 0; }
  bool flag() { return u8() != 0; }  // any byte other than 0 is true
  uint32_t u32() {
    if (!take(4)) return 0;
    const uint8_t* p = &data_[pos_ - 4];
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  int32_t i32() { return int32_t(u32()); }
  double f64() {
    const uint64_t lo = u32(), hi = u32();
    const uint64_t bits = lo | hi << 32;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  // n bytes, or an empty span when they are not there.
  std::span<const uint8_t> bytes(size_t n) {
    if (!take(n)) return {};
    return data_.subspan(pos_ - n, n);
  }
  // A count read from the data: it must be 0 or more and its items (of unitBytes each) must
  // fit in what is left. Returns the count, or 0 after failing.
  size_t count(int32_t n, size_t unitBytes) {
    if (n < 0 || (unitBytes > 0 && size_t(n) > remaining() / unitBytes)) ok_ = false;
    return ok_ ? size_t(n) : 0;
  }
  // An enumeration byte: fails when it lies above last.
  template <class E>
  E enumeration(E last) {
    const uint8_t v = u8();
    if (v > uint8_t(last)) ok_ = false;
    return E(ok_ ? v : 0);
  }

 private:
  bool take(size_t n) {
    if (!ok_ || n > data_.size() - pos_) return ok_ = false;
    pos_ += n;
    return true;
  }
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Text: an Integer count, then UTF-16 units (wide) or system code page bytes.
void writeIevText(IevBytesOut& out, const QString& text);
QString readIevText(IevBytesIn& in, bool wide);
// Bytes in the system code page (Latin-1); characters it lacks become '?'.
std::string toSystemCodePage(const QString& text);
QString fromSystemCodePage(std::span<const uint8_t> bytes);

// The logical-font record: 92 bytes with a UTF-16 face name (wide) or 60 with a byte one.
// Fields the object does not keep (width, escapement, orientation, precisions, pitch) are
// written as zeros. A face name reads up to its first terminator or to the end of its field.
void writeLogFont(IevBytesOut& out, const TIELogFont& font);
TIELogFont readLogFont(IevBytesIn& in, bool wide);

// A character-format record of 280 bytes, shared by object files and the memo clipboard block;
// the reference count is written and read as it stands, and the undefined bytes are written as
// zeros. Files keep face names in the system code page; the clipboard in UTF-8, cut at a
// character boundary.
enum class FaceNameBytes { SystemCodePage, Utf8 };
void writeCharInfo(IevBytesOut& out, const TIECharInfo& info, FaceNameBytes encoding = FaceNameBytes::SystemCodePage);
TIECharInfo readCharInfo(IevBytesIn& in, FaceNameBytes encoding = FaceNameBytes::SystemCodePage);

}  // namespace vm
