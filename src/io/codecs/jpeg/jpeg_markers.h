// The metadata of a JPEG file's markers: what the reader takes from the saved markers into
// the parameters, the ICC profile split into and joined from APP2 chunks, and the markers the
// engine's save prepares from the metadata before writing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "io/io_params.h"

namespace vm {

inline constexpr uint8_t kMarkerApp0 = 0xE0, kMarkerApp1 = 0xE1, kMarkerApp2 = 0xE2, kMarkerApp13 = 0xED,
                         kMarkerApp14 = 0xEE, kMarkerCom = 0xFE;

// The profile carried by the list's ICC chunks, joined in chunk order. Nothing when there are
// no chunks or they do not form one profile: a chunk number of 0 or above the count, counts
// that differ, a chunk twice or one missing.
std::optional<std::vector<uint8_t>> joinIccChunks(const TIEMarkerList& markers);
// Adds the profile as APP2 chunks of at most 32000 bytes (larger chunks when 255 of those
// would not hold it). False, and nothing added, when even 255 chunks of the largest marker
// cannot hold it.
bool addIccChunks(TIEMarkerList& markers, const std::vector<uint8_t>& profile);

// Fills IPTC_Info, XMP_Info and VectAnnot from the first marker of each kind.
void readMarkerMetadata(TIOParams& params);

// The markers the engine's save writes: the IPTC block when it was edited (or is new), the
// XMP text and the annotation block, each replacing the marker it came from.
void prepareMarkersForSave(TIOParams& params);

}  // namespace vm
