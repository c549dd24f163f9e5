// The EXIF block of a JPEG file: an APP1 marker holding "Exif", two zero bytes and a TIFF
// structure whose main directory carries the EXIF fields and whose second directory is the
// thumbnail (a small JPEG image).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "io/io_params.h"

namespace vm {

// Fills the EXIF fields (EXIF_HasEXIFData true) and the thumbnail from an APP1 payload; false,
// and the parameters untouched, when it holds no readable TIFF structure.
bool readExifBlock(std::span<const uint8_t> payload, TIOParams& params);

// Whether two sets of EXIF fields hold the same values (the resolution aside) and thumbnail
// pixels.
bool sameExifContent(const EXIFParamGroup& a, const EXIFParamGroup& b);

// The APP1 payload for the EXIF fields and thumbnail of the parameters; the thumbnail is left
// out when the block would not fit in a marker with it, nothing when it would not fit at all.
std::optional<std::vector<uint8_t>> buildExifBlock(const TIOParams& params);

}  // namespace vm
