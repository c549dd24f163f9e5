// GIF files: the block structure shared by the reader, the composer and the animation player.
//
// A file is a 13-byte header (signature and version, logical screen, flags, background index,
// aspect ratio), an optional global colour table, then blocks: extensions (0x21, a label and
// data sub-blocks), images (0x2C, a 9-byte descriptor, an optional local table, the LZW
// minimum code size and data sub-blocks) and the trailer (0x3B). Numbers are little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "io/codec.h"

namespace vm {

// A colour table as the file gives it (2^bits entries, or none).
struct GifColorTable {
  std::vector<TRGB> colors;
  int bits = 0;  // the table's size field + 1

  bool present() const { return !colors.empty(); }
  int count() const { return int(colors.size()); }
  // The colour of an index, black for an index the table does not hold.
  TRGB at(int index) const { return index >= 0 && index < count() ? colors[size_t(index)] : TRGB{0, 0, 0}; }
  // All 256 indices to colours (black past the table), so that no index can leave it.
  std::array<TRGB, 256> lookup() const;
  // Exactly two entries, black then white: the frame is a bilevel image.
  bool isBlackWhite() const;
};

struct GifScreen {
  std::string version;  // the first 6 bytes
  int width = 0;
  int height = 0;
  int tableBits = 1;  // size field of the header + 1, whether or not there is a global table
  int backgroundIndex = 0;
  int ratio = 0;
  GifColorTable globalTable;

  TRGB background() const { return globalTable.at(backgroundIndex); }
};

// One frame: its graphic control data and its image descriptor.
struct GifFrame {
  int disposal = 0;  // TIEGIFAction; values above 3 count as 0
  int delay = 0;
  bool transparent = false;
  int transparentIndex = 0;
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  GifColorTable localTable;
  int64_t dataPosition = 0;  // the minimum-code-size byte

  const GifColorTable& table(const GifScreen& screen) const {
    return localTable.present() ? localTable : screen.globalTable;
  }
};

// What one walk over a file finds: the screen, every frame and the comments.
struct GifFileIndex {
  GifScreen screen;
  std::vector<GifFrame> frames;
  std::vector<std::string> comments;
  bool endsAfterHeader = false;  // nothing follows the header and its table
};

// Walks the whole file from the stream's position (its first byte). False when it is no GIF (no "GIF" signature, or the
// data end inside the header).
bool indexGifFile(TIEStream& stream, GifFileIndex& index);

// Rows of an interlaced frame in the order the file stores them: 0, 8, 16, ...; 4, 12, ...;
// 2, 6, ...; 1, 3, ... Calls row(fileOrderIndex, displayRow) for every row.
template <typename RowFunction>
void forEachInterlacedRow(int height, RowFunction&& row) {
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  int index = 0;
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) row(index++, y);
}

// The parameters a frame sets (position, size, delay, disposal, transparency, table).
void setGifFrameParams(const GifScreen& screen, const GifFrame& frame, TIOParams& params);
void setGifScreenParams(const GifScreen& screen, TIOParams& params);

// The codec's registry functions.
void GIFReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview);
void GIFWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress);
bool GIFWritesPixelFormat(TIEPixelFormat format, bool toFile);

}  // namespace vm
