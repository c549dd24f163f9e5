/*
 * Moves metadata between a TIEMarkerList and the parameters. The reading side finds the first APP1
 * of each kind by a payload test, rebuilds the ICC profile from numbered APP2 chunks, and loads
 * EXIF, IPTC, XMP and annotations. The saving side replaces each marker with one freshly built
 * from the parameters, but keeps the file's own EXIF block when its content has not changed.
 * replaceOrAdd deletes before adding, so a rebuilt marker moves to the end of the list.
 */
#include "io/codecs/jpeg/jpeg_markers.h"

#include "io/codecs/jpeg/jpeg_exif.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vm {
namespace {

constexpr size_t kIccHeader = 14;  // "ICC_PROFILE", 0, chunk number, chunk count
constexpr size_t kIccChunkSize = 32000;
// The most profile bytes that fit in one APP2 marker after the 14-byte header.
constexpr size_t kMaxIccChunkSize = TIEMarkerList::kMaxMarkerLength - kIccHeader;
// The chunk number and the count are each stored in one byte.
constexpr size_t kMaxIccChunks = 255;

// The first APP1 whose payload passes the test, -1 when there is none.
int firstApp1(const TIEMarkerList& markers, bool (*test)(std::span<const uint8_t>)) {
  for (int i = 0; i < markers.GetCount(); ++i)
    if (markers.GetMarkerType(i) == kMarkerApp1 && test(markers.GetMarkerData(i))) return i;
  return -1;
}

void replaceOrAdd(TIEMarkerList& markers, int index, uint8_t type, const std::vector<uint8_t>& data) {
  // An index below 0 deletes nothing, and empty data only deletes.
  if (index >= 0) markers.DeleteMarker(index);
  if (!data.empty()) markers.AddMarker(type, data);
}

// The EXIF block from the fields. A block whose fields are those of the file's own block is
// kept as it is, with the tags the fields do not cover (maker notes, vendor tags).
void rebuildExif(TIOParams& params) {
  TIEMarkerList& markers = params.JPEG_MarkerList;
  const int old = firstApp1(markers, isExifPayload);
  if (old >= 0) {
    // The file's block is parsed into a fresh record, so it is compared exactly as a load would
    // see it; when it matches, the old marker stays byte for byte.
    TIOParams original;
    if (readExifBlock(markers.GetMarkerData(old), original) &&
        sameExifContent(original, params))
      return;
  }
  const auto block = buildExifBlock(params);
  if (!block) return;  // too large for a marker: the file's own block stays
  replaceOrAdd(markers, old, kMarkerApp1, *block);
}

}  // namespace

std::optional<std::vector<uint8_t>> joinIccChunks(const TIEMarkerList& markers) {
  // Sized by the count in the first chunk found; every later chunk must carry the same count.
  std::vector<std::optional<std::span<const uint8_t>>> chunks;  // by chunk number - 1
  for (int i = 0; i < markers.GetCount(); ++i) {
    if (markers.GetMarkerType(i) != kMarkerApp2 || !isIccChunkPayload(markers.GetMarkerData(i))) continue;
    const auto data = markers.GetMarkerData(i);
    // The number and count follow the 12-byte identifier.
    const size_t number = data[12], count = data[13];
    if (chunks.empty()) chunks.resize(count);
    // With a count of 3, a second chunk 2 fails here, and chunks 1 and 3 alone fail in the joining
    // loop.
    if (count == 0 || count != chunks.size() || number == 0 || number > count || chunks[number - 1]) return std::nullopt;
    chunks[number - 1] = data.subspan(kIccHeader);
  }
  if (chunks.empty()) return std::nullopt;
  std::vector<uint8_t> profile;
  for (const auto& chunk : chunks) {
    if (!chunk) return std::nullopt;
    profile.insert(profile.end(), chunk->begin(), chunk->end());
  }
  return profile;
}

bool addIccChunks(TIEMarkerList& markers, const std::vector<uint8_t>& profile) {
  if (profile.empty()) return true;
  // Chunks are at least 32000 bytes: 100000 bytes give 4 chunks (3 full, 1 of 4000), and 10000000
  // bytes give chunks of 39216 bytes, which makes exactly 255.
  const size_t chunkSize = std::max(kIccChunkSize, (profile.size() + kMaxIccChunks - 1) / kMaxIccChunks);
  // This check happens before any marker is added, so a refused profile leaves the list unchanged.
  if (chunkSize > kMaxIccChunkSize) return false;
  const size_t count = (profile.size() + chunkSize - 1) / chunkSize;
  for (size_t n = 0; n < count; ++n) {
    const size_t offset = n * chunkSize, length = std::min(chunkSize, profile.size() - offset);
    std::vector<uint8_t> chunk(kIccHeader + length);
    // The 11 letters plus the terminating zero make 12 bytes.
    std::memcpy(chunk.data(), "ICC_PROFILE", 12);  // with its zero byte
    chunk[12] = uint8_t(n + 1);
    chunk[13] = uint8_t(count);
    std::memcpy(chunk.data() + kIccHeader, profile.data() + offset, length);
    markers.AddMarker(kMarkerApp2, chunk);
  }
  return true;
}

void readMarkerMetadata(TIOParams& params) {
  const TIEMarkerList& markers = params.JPEG_MarkerList;
  // A block that does not parse leaves the parameters as they were.
  if (int exif = firstApp1(markers, isExifPayload); exif >= 0) readExifBlock(markers.GetMarkerData(exif), params);
  for (int i = 0; i < markers.GetCount(); ++i)
    if (markers.GetMarkerType(i) == kMarkerApp13 && params.IPTC_Info.LoadFromStandardBuffer(markers.GetMarkerData(i))) break;
  if (int xmp = firstApp1(markers, isXmpPayload); xmp >= 0) {
    const auto data = markers.GetMarkerData(xmp);
    const auto end = std::find(data.begin(), data.end(), 0);  // the identifier ends with a zero byte
    // Without the zero byte there is no text, and XMP_Info is left as it was.
    if (end != data.end()) params.XMP_Info.assign(end + 1, data.end());
  }
  if (int annotation = firstApp1(markers, isAnnotationPayload); annotation >= 0)
    params.VectAnnot.LoadFromBuffer(markers.GetMarkerData(annotation));
}

void prepareMarkersForSave(TIOParams& params) {
  TIEMarkerList& markers = params.JPEG_MarkerList;
  // IPTC is also written when the list is empty, which is the case for an image that did not come
  // with markers from a file.
  if (params.IPTC_Info.Changed() || (params.IPTC_Info.Count() > 0 && markers.GetCount() == 0))
    replaceOrAdd(markers, markers.IndexOf(kMarkerApp13), kMarkerApp13, params.IPTC_Info.SaveToStandardBuffer());

  if (params.EXIF_HasEXIFData) rebuildExif(params);

  std::vector<uint8_t> xmp;
  if (!params.XMP_Info.empty()) {
    xmp.assign(kXmpNamespace, kXmpNamespace + sizeof(kXmpNamespace));  // with its zero byte
    xmp.insert(xmp.end(), params.XMP_Info.begin(), params.XMP_Info.end());
  }
  // Empty XMP text removes the file's XMP marker instead of writing one.
  replaceOrAdd(markers, firstApp1(markers, isXmpPayload), kMarkerApp1, xmp);
  replaceOrAdd(markers, firstApp1(markers, isAnnotationPayload), kMarkerApp1, params.VectAnnot.Buffer());
}

}  // namespace vm
