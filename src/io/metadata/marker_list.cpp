/*
 * Stores JPEG APPn and COM markers as a type plus an owned copy of the payload, and classifies
 * payloads by their leading bytes. Every add, set and insert goes through make, which caps the
 * length at what one marker segment can carry. Sort uses the classifiers to put the markers into
 * the order a writer emits them.
 */
#include "io/metadata/marker_list.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vm {
namespace {

constexpr uint8_t kApp1 = 0xE1, kApp2 = 0xE2;

bool startsWith(std::span<const uint8_t> data, std::string_view prefix) {
  return data.size() >= prefix.size() && std::memcmp(data.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

bool isExifPayload(std::span<const uint8_t> data) { return startsWith(data, std::string_view("Exif\0\0", 6)); }

bool isXmpPayload(std::span<const uint8_t> data) {
  // The first 24 characters are enough: some writers end the identifier differently.
  return data.size() >= 30 && startsWith(data, std::string_view(kXmpNamespace, 24));
}

bool isAnnotationPayload(std::span<const uint8_t> data) {
  return startsWith(data, "IEVECTSANNOT") || startsWith(data, "IENVIEWANNOT");
}

bool isIccChunkPayload(std::span<const uint8_t> data) {
  // At least 14 bytes: the 12-byte identifier, then the chunk number and chunk count; Sort reads
  // the number at offset 12.
  return data.size() >= 14 && startsWith(data, std::string_view("ICC_PROFILE\0", 12));
}

TIEMarkerList::Marker TIEMarkerList::make(uint8_t type, const void* data, int length) {
  // Negative lengths become 0 and anything over 65533 is cut. A null Data gives an empty payload
  // whatever the length.
  length = std::clamp(length, 0, kMaxMarkerLength);
  const auto* bytes = static_cast<const uint8_t*>(data);
  return Marker{type, std::vector<uint8_t>(bytes, bytes + (bytes ? length : 0))};
}

int TIEMarkerList::AddMarker(uint8_t MarkerType, const void* Data, int Length) {
  markers_.push_back(make(MarkerType, Data, Length));
  return GetCount() - 1;
}

void TIEMarkerList::SetMarker(int Index, uint8_t MarkerType, const void* Data, int Length) {
  // at throws std::out_of_range on a bad index, whereas DeleteMarker ignores one.
  markers_.at(size_t(Index)) = make(MarkerType, Data, Length);
}

void TIEMarkerList::InsertMarker(int Index, uint8_t MarkerType, const void* Data, int Length) {
  // An out-of-range index is clamped: -1 inserts first and a large index appends.
  Index = std::clamp(Index, 0, GetCount());
  markers_.insert(markers_.begin() + Index, make(MarkerType, Data, Length));
}

void TIEMarkerList::DeleteMarker(int Index) {
  if (Index >= 0 && Index < GetCount()) markers_.erase(markers_.begin() + Index);
}

void TIEMarkerList::DeleteMarkerInstances(uint8_t MarkerType) {
  std::erase_if(markers_, [&](const Marker& m) { return m.type == MarkerType; });
}

int TIEMarkerList::IndexOf(uint8_t MarkerType) const {
  for (int i = 0; i < GetCount(); ++i)
    if (markers_[size_t(i)].type == MarkerType) return i;
  return -1;
}

void TIEMarkerList::Sort() {
  // Stable, so markers of the same type keep their file order. ICC chunks in APP2 are ordered by
  // their chunk-number byte, so chunks 2, 1 become 1, 2.
  std::stable_sort(markers_.begin(), markers_.end(), [](const Marker& a, const Marker& b) {
    if (a.type != b.type) return a.type < b.type;
    if (a.type == kApp2 && isIccChunkPayload(a.data) && isIccChunkPayload(b.data)) return a.data[12] < b.data[12];
    return false;
  });
  const int firstApp1 = IndexOf(kApp1);
  if (firstApp1 < 0) return;
  // Searches only the contiguous run of APP1 markers that sorting produced. rotate moves the first
  // EXIF marker to the front of the run and shifts the ones before it back one place, keeping
  // their order.
  for (int i = firstApp1; i < GetCount() && markers_[size_t(i)].type == kApp1; ++i) {
    if (isExifPayload(markers_[size_t(i)].data)) {
      std::rotate(markers_.begin() + firstApp1, markers_.begin() + i, markers_.begin() + i + 1);
      break;
    }
  }
}

}  // namespace vm
