// JPEG in TIFF: pages of compression 7, whose strips or tiles are JPEG streams (sharing the
// page's JPEGTables), and old-style JPEG pages (compression 6), whose strips are pieces of
// one interchange stream. The JPEG codec decodes; these functions assemble its input, check
// that what it decodes fits the page, and copy the rows into place.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "image/bitmap.h"
#include "io/codec.h"
#include "io/codecs/tiff/tiff_page.h"

namespace vm {

// Decodes one JPEG strip or tile of `chunkWidth` x `chunkHeight` pixels into the target at
// (x0, y0), `cols` x `rows` of it. Returns why it failed, or nothing. The rows decoded before
// a failure stay.
std::optional<std::string> decodeJPEGChunk(std::span<const uint8_t> chunk, const TIFFPageInfo& page, int chunkWidth,
                                           int chunkHeight, TIEBitmap& target, int x0, int y0, int cols, int rows);

// Whether the page goes the old-style JPEG way: compression 6, or an interchange stream
// with any compression but LZW and JPEG.
bool isOldJPEGPage(const TIFFPageInfo& page);
// Reads an old-style JPEG page into the ie24RGB target.
void readOldJPEGPage(TIEStream& stream, int64_t base, const TIFFPageInfo& page, TIEBitmap& target, TProgressRec& progress);

}  // namespace vm
