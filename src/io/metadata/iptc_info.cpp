/*
 * Parses and builds IPTC-IIM record streams and the Photoshop resource block that wraps them in
 * JPEG files. Records stay in stream order in items_. The edit operations set fChanged, while
 * LoadFromBuffer clears it, so a freshly loaded list reads as unchanged. The standard-buffer
 * functions only add or strip the resource wrapper and hand the records to LoadFromBuffer and
 * SaveToBuffer.
 */
#include "io/metadata/iptc_info.h"

#include <cstring>

namespace vm {
namespace {

constexpr uint8_t kTagMarker = 0x1C;
constexpr size_t kMaxShortLength = 0x7FFF;  // longer data sets use the extended length form

// Reads count bytes (at most 4) big-endian from offset; callers check the bounds first. Bytes 0x01
// 0x02 give 0x0102 = 258.
uint32_t loadBE(std::span<const uint8_t> bytes, size_t offset, size_t count) {
  uint32_t v = 0;
  for (size_t i = 0; i < count; ++i) v = v << 8 | bytes[offset + i];
  return v;
}

// Appends the low count bytes of v, most significant first: v = 0x8004 with count 2 gives 0x80
// 0x04.
void appendBE(std::vector<uint8_t>& out, uint32_t v, int count) {
  for (int i = count - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

// The bytes as stored, with no character-set conversion; Index must be in range.
std::string TIEIPTCInfoList::StringItem(int Index) const {
  const auto& data = items_[size_t(Index)].Data;
  return std::string(data.begin(), data.end());
}

int TIEIPTCInfoList::IndexOf(int Record, int DataSet) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[size_t(i)].Record == Record && items_[size_t(i)].DataSet == DataSet) return i;
  return -1;
}

void TIEIPTCInfoList::AddStringInfo(int Record, int DataSet, const std::string& Value) {
  AddBufferInfo(Record, DataSet, std::span(reinterpret_cast<const uint8_t*>(Value.data()), Value.size()));
}

void TIEIPTCInfoList::AddBufferInfo(int Record, int DataSet, std::span<const uint8_t> Value) {
  // Record and data-set numbers are masked to one byte, the size each has in the stream: 0x102
  // becomes 2.
  items_.push_back(TIEIPTCItem{Record & 0xFF, DataSet & 0xFF, std::vector<uint8_t>(Value.begin(), Value.end())});
  fChanged = true;
}

void TIEIPTCInfoList::DeleteItem(int Index) {
  if (Index < 0 || Index >= Count()) return;
  items_.erase(items_.begin() + Index);
  fChanged = true;
}

void TIEIPTCInfoList::Clear() {
  // Clearing an already empty list does not mark it changed.
  fChanged = fChanged || !items_.empty();
  items_.clear();
}

bool TIEIPTCInfoList::LoadFromBuffer(std::span<const uint8_t> Buffer) {
  items_.clear();
  size_t pos = 0;
  // Each record needs its 5-byte header (marker, record, data set, 2-byte length). A missing
  // marker or a short tail ends the read and keeps the records already read.
  while (pos + 5 <= Buffer.size() && Buffer[pos] == kTagMarker) {
    const int record = Buffer[pos + 1], dataSet = Buffer[pos + 2];
    size_t length = loadBE(Buffer, pos + 3, 2);
    pos += 5;
    // A length word of 0x8004 means the real length is in the next 4 bytes. A count of 0 or more
    // than 4 stops the read.
    if (length & 0x8000) {  // extended: the low bits count the length bytes that follow
      const size_t lengthBytes = length & 0x7FFF;
      if (lengthBytes == 0 || lengthBytes > 4 || pos + lengthBytes > Buffer.size()) break;
      length = loadBE(Buffer, pos, lengthBytes);
      pos += lengthBytes;
    }
    // Compared against the remaining size so that a huge length cannot overflow pos + length.
    if (length > Buffer.size() - pos) break;
    items_.push_back(TIEIPTCItem{record, dataSet, std::vector<uint8_t>(Buffer.begin() + long(pos), Buffer.begin() + long(pos + length))});
    pos += length;
  }
  fChanged = false;
  // Also false when the buffer does not start with a record marker.
  return !items_.empty();
}

std::vector<uint8_t> TIEIPTCInfoList::SaveToBuffer() const {
  std::vector<uint8_t> out;
  for (const auto& item : items_) {
    out.push_back(kTagMarker);
    out.push_back(uint8_t(item.Record));
    out.push_back(uint8_t(item.DataSet));
    // Up to 0x7FFF bytes use the short form. Longer data writes 0x8004 and then a 4-byte length,
    // the form LoadFromBuffer reads back.
    if (item.Data.size() <= kMaxShortLength) {
      appendBE(out, uint32_t(item.Data.size()), 2);
    } else {
      appendBE(out, 0x8004, 2);
      appendBE(out, uint32_t(item.Data.size()), 4);
    }
    out.insert(out.end(), item.Data.begin(), item.Data.end());
  }
  return out;
}

bool TIEIPTCInfoList::LoadFromStandardBuffer(std::span<const uint8_t> Buffer) {
  const size_t signatureLength = sizeof(kPhotoshopSignature);  // with its zero byte
  if (Buffer.size() < signatureLength || std::memcmp(Buffer.data(), kPhotoshopSignature, signatureLength) != 0)
    return false;
  size_t pos = signatureLength;
  // Resource: "8BIM", id (2), name as a Pascal string padded to an even size, size (4), data
  // padded to an even size.
  while (pos + 12 <= Buffer.size() && std::memcmp(&Buffer[pos], "8BIM", 4) == 0) {
    const uint32_t id = loadBE(Buffer, pos + 4, 2);
    // The Pascal name is a length byte plus its characters, padded to even: length 0 takes 2
    // bytes, length 3 takes 4.
    const size_t nameField = (size_t(Buffer[pos + 6]) + 2) & ~size_t(1);
    size_t at = pos + 6 + nameField;
    if (at + 4 > Buffer.size()) break;
    const size_t size = loadBE(Buffer, at, 4);
    at += 4;
    if (size > Buffer.size() - at) break;
    // Only the first IPTC resource is read; the resources before it are skipped.
    if (id == kIptcResourceId) return LoadFromBuffer(Buffer.subspan(at, size));
    // Skips the data and its pad byte: a size of 5 advances 6.
    pos = at + size + (size & 1);
  }
  return false;
}

std::vector<uint8_t> TIEIPTCInfoList::SaveToStandardBuffer() const {
  // No block at all for an empty list, so a writer can leave the marker out.
  if (items_.empty()) return {};
  const std::vector<uint8_t> records = SaveToBuffer();
  std::vector<uint8_t> out(kPhotoshopSignature, kPhotoshopSignature + sizeof(kPhotoshopSignature));
  out.insert(out.end(), {'8', 'B', 'I', 'M'});
  appendBE(out, kIptcResourceId, 2);
  // A zero name length plus its pad byte keeps the size field at an even offset, as the reader's
  // padding rule expects.
  out.insert(out.end(), {0, 0});  // empty name, padded
  appendBE(out, uint32_t(records.size()), 4);
  out.insert(out.end(), records.begin(), records.end());
  // Pads odd data to an even size, matching the skip in LoadFromStandardBuffer.
  if (records.size() & 1) out.push_back(0);
  return out;
}

}  // namespace vm
