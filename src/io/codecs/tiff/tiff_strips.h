// Reading a page's pixel data: its strips or tiles, chunky or in separate planes, each
// decoded row by row by the codec of the page's compression, passed through the predictor
// and the unpacking of narrow samples, and converted into the bitmap.
#pragma once

#include "image/bitmap.h"
#include "io/codec.h"
#include "io/codecs/tiff/tiff_page.h"
#include "io/codecs/tiff/tiff_pixels.h"

namespace vm {

struct TIFFChunkTarget {
  TIEBitmap& bitmap;
  TIEBitmap* alpha;  // the alpha plane, or nullptr
  const TIFFPixelConverter& converter;
};

// Whether every strip or tile of the page starts inside the stream (then every row is
// decoded and nothing needs clearing first).
bool allChunksPresent(const TIEStream& stream, int64_t base, const TIFFPageInfo& page);

// Decodes every strip or tile of the page into the target (`onlyTile` >= 0: that tile alone,
// placed at the top left); LZW strips through `lzwDecompress`. Missing or unreadable chunks
// leave their area as it was; a codec that fails the page, or the abort flag, ends the read
// (the failure is reported through progress).
void readPageChunks(TIEStream& stream, int64_t base, const TIFFPageInfo& page, const TIFFChunkTarget& target,
                    const TTIFFLZWDecompFunc& lzwDecompress, TProgressRec& progress, int onlyTile);

}  // namespace vm
