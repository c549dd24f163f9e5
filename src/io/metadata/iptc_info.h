// TIEIPTCInfoList: IPTC-IIM records (caption, keywords, credits...) carried by JPEG files in a
// Photoshop image-resource block (APP13) and by TIFF files as raw records (tag 33723).
//
// A record is its record number (2 = application record), its data-set number and its bytes.
// Loading never trusts a length: a record or resource that reaches past its buffer ends the
// read with what was complete.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vm {

struct TIEIPTCItem {
  int Record = 2;
  int DataSet = 0;
  std::vector<uint8_t> Data;
  friend bool operator==(const TIEIPTCItem&, const TIEIPTCItem&) = default;
};

class TIEIPTCInfoList {
 public:
  static constexpr char kPhotoshopSignature[] = "Photoshop 3.0";  // followed by a zero byte
  static constexpr int kIptcResourceId = 0x0404;

  int Count() const { return int(items_.size()); }
  const TIEIPTCItem& Item(int Index) const { return items_[size_t(Index)]; }
  std::string StringItem(int Index) const;
  // The first record with these numbers, -1 when there is none.
  int IndexOf(int Record, int DataSet) const;
  void AddStringInfo(int Record, int DataSet, const std::string& Value);
  void AddBufferInfo(int Record, int DataSet, std::span<const uint8_t> Value);
  void DeleteItem(int Index);
  void Clear();

  // Set by every edit through the list's own operations; readers clear it after loading.
  bool Changed() const { return fChanged; }
  void SetChanged(bool v) { fChanged = v; }

  // Raw IIM records (0x1C, record, data set, length, bytes), as in a TIFF tag. Replaces the
  // list; false when the buffer holds no record.
  bool LoadFromBuffer(std::span<const uint8_t> Buffer);
  std::vector<uint8_t> SaveToBuffer() const;
  // A Photoshop image-resource block ("Photoshop 3.0", then "8BIM" resources), as in a JPEG
  // APP13 marker; the records come from the IPTC resource. False when there is none.
  bool LoadFromStandardBuffer(std::span<const uint8_t> Buffer);
  // The block with the IPTC resource only; empty when the list is empty.
  std::vector<uint8_t> SaveToStandardBuffer() const;

  friend bool operator==(const TIEIPTCInfoList& a, const TIEIPTCInfoList& b) { return a.items_ == b.items_; }

 private:
  std::vector<TIEIPTCItem> items_;
  bool fChanged = false;
};

}  // namespace vm
