// TIEMarkerList: the APPn and COM markers of a JPEG file, in file order, as the reader saved
// them and as the writer puts them back. Each marker is its type byte (0xE0..0xEF for
// APP0..APP15, 0xFE for COM) and its payload without the 2-byte length (at most 65533 bytes).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vm {

class TIEMarkerList {
 public:
  static constexpr int kMaxMarkerLength = 65533;

  void Clear() { markers_.clear(); }
  // Adds a marker at the end; data longer than a marker can hold is cut. Returns its index.
  int AddMarker(uint8_t MarkerType, const void* Data, int Length);
  int AddMarker(uint8_t MarkerType, std::span<const uint8_t> Data) {
    return AddMarker(MarkerType, Data.data(), int(Data.size()));
  }
  void SetMarker(int Index, uint8_t MarkerType, const void* Data, int Length);
  void InsertMarker(int Index, uint8_t MarkerType, const void* Data, int Length);
  void DeleteMarker(int Index);
  void DeleteMarkerInstances(uint8_t MarkerType);
  // The first marker of the type, -1 when there is none.
  int IndexOf(uint8_t MarkerType) const;

  int GetCount() const { return int(markers_.size()); }
  uint8_t GetMarkerType(int Index) const { return markers_[size_t(Index)].type; }
  std::span<const uint8_t> GetMarkerData(int Index) const { return markers_[size_t(Index)].data; }
  int GetMarkerLength(int Index) const { return int(markers_[size_t(Index)].data.size()); }

  // Orders markers by type (stable), ICC profile chunks by their chunk number, and moves the
  // first EXIF APP1 to the place of the first APP1.
  void Sort();

  friend bool operator==(const TIEMarkerList&, const TIEMarkerList&) = default;

 private:
  struct Marker {
    uint8_t type;
    std::vector<uint8_t> data;
    friend bool operator==(const Marker&, const Marker&) = default;
  };
  static Marker make(uint8_t type, const void* data, int length);
  std::vector<Marker> markers_;
};

// What an APPn payload holds, by its leading bytes.
bool isExifPayload(std::span<const uint8_t> data);         // APP1 "Exif\0\0"
bool isXmpPayload(std::span<const uint8_t> data);          // APP1 XMP namespace identifier
bool isAnnotationPayload(std::span<const uint8_t> data);   // APP1 "IEVECTSANNOT" / "IENVIEWANNOT"
bool isIccChunkPayload(std::span<const uint8_t> data);     // APP2 "ICC_PROFILE\0" + number + count

// The identifier that starts an XMP APP1 payload (28 characters, then a zero byte).
inline constexpr char kXmpNamespace[] = "http://ns.adobe.com/xap/1.0/";

}  // namespace vm
