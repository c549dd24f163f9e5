// Bitmaps in memory without a file header (metafile records): they are read by the bitmap
// reader behind a file header made for them, so the two share every check.
#include <algorithm>
#include <cstring>
#include <vector>

#include "image/checked_size.h"
#include "io/codecs/bmp/bmp_format.h"
#include "io/codecs/common/little_endian.h"

namespace vm {
namespace {

bool parseDibHeader(std::span<const uint8_t> header, BmpInfo& info) {
  TIEMemoryStream stream = TIEMemoryStream::View(header);
  StreamReader in(stream);
  return readBmpInfoHeader(in, info);
}

bool runLengthCoded(const BmpInfo& info) { return info.compression == kBmpRle8 || info.compression == kBmpRle4; }

}  // namespace

size_t packedDibRowsOffset(std::span<const uint8_t> packed) {
  BmpInfo info;
  if (!parseDibHeader(packed, info)) return 0;
  uint64_t offset = info.headerSize;
  const bool core = info.headerSize == 12;
  // A 40-byte header's bit fields follow it: three masks, or four with alpha (compression 6).
  if (info.headerSize == 40 && info.compression == kBmpBitFields) offset += 12;
  if (info.headerSize == 40 && info.compression == 6) offset += 16;
  uint32_t entries = core ? 0 : info.coloursUsed;
  if (info.bitCount <= 8 && (entries == 0 || entries > 256)) entries = 1u << info.bitCount;
  offset += (core ? 3 : 4) * uint64_t(std::min<uint32_t>(entries, 256));
  return offset <= packed.size() ? size_t(offset) : 0;
}

bool readDib(std::span<const uint8_t> header, std::span<const uint8_t> bits, TIEBitmap& bitmap, std::string& why) {
  // Rows shorter than the header promises are refused before the bitmap is allocated (run
  // lengths have no such bound; the pixel budget holds them).
  BmpInfo info;
  if (!parseDibHeader(header, info)) {
    why = "the bitmap header is damaged";
    return false;
  }
  if (!runLengthCoded(info) && info.width > 0 && info.bitCount > 0) {
    const auto needed = checkedMul(uint64_t(bmpRowBytes(info.width, info.bitCount)), uint64_t(info.absHeight()));
    if (!needed || *needed > bits.size()) {
      why = "the bitmap's pixel data is truncated";
      return false;
    }
  }
  const uint64_t total = uint64_t(kBmpFileHeaderSize) + header.size() + bits.size();
  if (total > UINT32_MAX) {
    why = "the bitmap is too large";
    return false;
  }
  std::vector<uint8_t> file(size_t(total), 0);
  const uint32_t rowsAt = uint32_t(kBmpFileHeaderSize + header.size());
  storeLE16(file.data(), kBmpMagic);
  storeLE32(file.data() + 2, uint32_t(total));
  storeLE32(file.data() + 10, rowsAt);
  if (!header.empty()) std::memcpy(file.data() + kBmpFileHeaderSize, header.data(), header.size());
  if (!bits.empty()) std::memcpy(file.data() + rowsAt, bits.data(), bits.size());

  TIEMemoryStream stream = TIEMemoryStream::View(file);
  TIOParams params;
  bool aborting = false;
  why.clear();
  TProgressRec progress;
  progress.Aborting = &aborting;
  progress.ErrorText = &why;
  readBmp(stream, bitmap, params, progress, false, BmpSource{});
  return !aborting;
}

}  // namespace vm
