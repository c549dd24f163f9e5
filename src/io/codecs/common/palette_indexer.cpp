/*
 * Turns each row of an image into indices into a palette of `colours` entries. The constructor
 * decides once whether the source's own bytes can be copied as indices. When an ie8p source cannot
 * keep its indices, it is first converted to a 24-bit copy. A TIEQuantizer built on the chosen
 * bitmap fills palette_. row() then either copies the scanline or converts it to RGB and looks up
 * an index wherever the colour changes.
 */
#include "io/codecs/common/palette_indexer.h"

#include <algorithm>
#include <cstring>

namespace vm {
namespace {

// The scan stops at the first index at or above `colours`.
bool indicesBelow(const TIEBitmap& bitmap, int colours) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* row = bitmap.Scanline(y);
    if (std::any_of(row, row + bitmap.Width(), [&](uint8_t i) { return i >= colours; })) return false;
  }
  return true;
}

}  // namespace

PaletteIndexer::PaletteIndexer(const TIEBitmap& source, int colours) : source_(&source), palette_(size_t(colours)) {
  const TIEPixelFormat format = source.PixelFormat();
  // An ie8g source keeps its bytes only at 256 colours, where every byte value is a valid index.
  keepIndices_ = (format == ie8p && indicesBelow(source, colours)) || (format == ie8g && colours == 256);
  if (format == ie8p && !keepIndices_) {
    colourCopy_ = std::make_unique<TIEBitmap>();
    colourCopy_->AssignImage(source);
    // The copy holds colours rather than indices, so the quantizer and row() work from RGB values.
    colourCopy_->SetPixelFormat(ie24RGB);
    source_ = colourCopy_.get();
  }
  quantizer_ = std::make_unique<TIEQuantizer>(*source_, palette_, colours);
  ctx_.palette = source_->PaletteBuffer();
  rgb_.resize(size_t(source.Width()));
}

PaletteIndexer::~PaletteIndexer() = default;

void PaletteIndexer::row(int y, uint8_t* indices) {
  const int width = source_->Width();
  if (keepIndices_) {
    std::memcpy(indices, source_->Scanline(y), size_t(width));
    return;
  }
  rowToRGB24(source_->PixelFormat(), source_->Scanline(y), rgb_.data(), width, ctx_);
  // Clamping to the palette's last entry keeps every index written below the palette size,
  // whatever the quantizer returns.
  const int last = int(palette_.size()) - 1;
  // Neighbours often share a colour: the previous answer saves a lookup.
  TRGB previous{};
  uint8_t previousIndex = 0;
  for (int x = 0; x < width; ++x) {
    const TRGB c = rgb_[size_t(x)];
    // Forcing a lookup at x == 0 means the zeroed `previous` is never reused as if it had an
    // answer. A row of one colour costs a single lookup.
    if (x == 0 || !(c == previous)) {
      previous = c;
      previousIndex = uint8_t(std::clamp(quantizer_->GetRGBIndex(c), 0, last));
    }
    indices[x] = previousIndex;
  }
}

}  // namespace vm
