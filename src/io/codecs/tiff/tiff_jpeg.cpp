#include "io/codecs/tiff/tiff_jpeg.h"

#include <algorithm>
#include <vector>

#include "image/checked_size.h"
#include "io/codecs/jpeg/jpeg_format.h"
#include "io/codecs/tiff/compress/strip_codec.h"

namespace vm {
namespace {

using namespace tiff_compression;

// A progress record for one JPEG stream: its own abort flag and reason, no reports.
struct ScratchProgress {
  bool aborting = false;
  std::string why;
  TProgressRec rec;
  ScratchProgress() {
    rec.Aborting = &aborting;
    rec.ErrorText = &why;
  }
};

// Reads a JPEG stream, with the page's tables when it has them, into a scratch bitmap of at
// most maxRows rows (the header alone with maxRows 0).
int decodeStream(std::span<const uint8_t> data, const TIFFPageInfo& page, int maxRows, bool native, TIEBitmap& out,
                 ScratchProgress& progress, TIOParams& scratch) {
  TIEMemoryStream stream = TIEMemoryStream::View(data);
  TIEMemoryStream tables = TIEMemoryStream::View(page.jpegTables);
  TJpegReadOptions options;
  options.Tables = page.jpegTables.empty() ? nullptr : &tables;
  options.NativePixelFormat = native;
  options.MaxRows = maxRows;
  options.HeaderOnly = maxRows == 0;
  options.ReadMetadata = false;
  // Photometric RGB: the components are stored as they are, whatever the library guesses.
  options.KeepYCbCr = page.photometric == 2;
  return JPEGReadStream(stream, out, scratch, progress.rec, options);
}

}  // namespace

std::optional<std::string> decodeJPEGChunk(std::span<const uint8_t> chunk, const TIFFPageInfo& page, int chunkWidth,
                                           int chunkHeight, TIEBitmap& target, int x0, int y0, int cols, int rows) {
  // The stream's own header must describe the chunk: its width, no more rows.
  TIOParams scratch;
  TIEBitmap decoded;
  ScratchProgress header;
  decodeStream(chunk, page, 0, false, decoded, header, scratch);
  if (header.aborting) return header.why;
  if (scratch.Width != chunkWidth || scratch.Height > chunkHeight || scratch.Height <= 0)
    return "a JPEG strip of " + std::to_string(scratch.Width) + " x " + std::to_string(scratch.Height) +
           " pixels does not fit its page";
  ScratchProgress progress;
  const int done = decodeStream(chunk, page, rows, target.PixelFormat() != ie24RGB, decoded, progress, scratch);
  decoded.CopyRectTo(target, 0, 0, x0, y0, cols, std::min(rows, done));
  if (progress.aborting) return progress.why;
  return std::nullopt;
}

bool isOldJPEGPage(const TIFFPageInfo& page) {
  return page.compression == OldJPEG ||
         (page.jpegInterchangeFormat >= 0 && page.compression != LZW && page.compression != JPEG && page.jpegProc < 2 &&
          page.jpegProc >= 0);
}

namespace {

// `count` bytes at `offset` from the base, as far as the stream holds them.
std::vector<uint8_t> readAt(TIEStream& stream, int64_t base, int64_t offset, int64_t count) {
  const auto start = checkedAdd(uint64_t(base), uint64_t(std::max<int64_t>(offset, 0)));
  if (!start || *start >= uint64_t(stream.Size()) || count <= 0) return {};
  std::vector<uint8_t> bytes(size_t(std::min<int64_t>(count, stream.Size() - int64_t(*start))));
  if (!stream.Seek(int64_t(*start))) return {};
  bytes.resize(stream.Read(bytes.data(), bytes.size()));
  return bytes;
}

// Bytes of a stream read through a 64 KB window.
class BufferedBytes {
 public:
  explicit BufferedBytes(TIEStream& stream) : stream_(stream), size_(stream.Size()), buffer_(65536) {}
  // The byte at `pos`, -1 past the end.
  int at(int64_t pos) {
    if (pos < 0 || pos >= size_) return -1;
    if (start_ < 0 || pos < start_ || pos >= start_ + int64_t(length_)) {
      if (!stream_.Seek(pos)) return -1;
      start_ = pos;
      length_ = stream_.Read(buffer_.data(), buffer_.size());
      if (length_ == 0) return -1;
    }
    return buffer_[size_t(pos - start_)];
  }

 private:
  TIEStream& stream_;
  int64_t size_;
  std::vector<uint8_t> buffer_;
  int64_t start_ = -1;
  size_t length_ = 0;
};

// The length of the JPEG stream at the absolute position `start`: up to its end-of-image
// marker, skipping the segments that have a length, or to the end of the stream.
int64_t scanLength(TIEStream& stream, int64_t start) {
  BufferedBytes bytes(stream);
  const int64_t size = stream.Size();
  int64_t pos = start;
  while (pos < size) {
    if (bytes.at(pos) != 0xFF) {
      ++pos;
      continue;
    }
    const int marker = bytes.at(pos + 1);
    if (marker < 0) break;
    if (marker == 0xD9) return pos + 2 - start;
    if ((marker >= 0xC0 && marker <= 0xCF) || (marker >= 0xDA && marker <= 0xFE)) {
      const int hi = bytes.at(pos + 2), lo = bytes.at(pos + 3);
      if (hi < 0 || lo < 0) break;
      pos += 2 + (hi << 8 | lo);
    } else {
      pos += 2;
    }
  }
  return size - start;
}

}  // namespace

void readOldJPEGPage(TIEStream& stream, int64_t base, const TIFFPageInfo& page, TIEBitmap& target, TProgressRec& progress) {
  TIOParams scratch;
  if (!page.hasByteCounts) {
    const int64_t start = page.jpegInterchangeFormat > 0 ? page.jpegInterchangeFormat
                                                         : (page.offsets.empty() ? 0 : page.offsets[0]);
    const auto absolute = checkedAdd(uint64_t(base), uint64_t(std::max<int64_t>(start, 0)));
    if (!absolute || *absolute >= uint64_t(stream.Size())) return progress.fail("the old-style JPEG data is missing");
    const std::vector<uint8_t> data = readAt(stream, base, start, scanLength(stream, int64_t(*absolute)));
    TIEBitmap decoded;
    ScratchProgress one;
    decodeStream(data, page, int(page.height), false, decoded, one, scratch);
    decoded.CopyRectTo(target, 0, 0, 0, 0, target.Width(), target.Height());
    if (one.aborting) progress.fail(one.why);
    return;
  }
  // Each strip: the interchange stream (tables and frame header), for strips after the first
  // the marker segment the first strip starts with, then the strip's own bytes.
  const std::vector<uint8_t> head = readAt(stream, base, page.jpegInterchangeFormat, page.jpegInterchangeFormatLength);
  std::vector<uint8_t> firstSegment;
  if (!page.offsets.empty()) {
    const std::vector<uint8_t> length = readAt(stream, base, page.offsets[0] + 2, 2);
    if (length.size() == 2) firstSegment = readAt(stream, base, page.offsets[0], (length[0] << 8 | length[1]) + 2);
  }
  const int rowsPerStrip = int(page.rowsPerStrip);
  progress.startUnits(int(page.offsets.size()));
  for (size_t r = 0; r < page.offsets.size() && !progress.aborted(); ++r) {
    const int64_t y0 = int64_t(r) * rowsPerStrip;
    if (y0 >= page.height) break;
    std::vector<uint8_t> data = head;
    if (r > 0) data.insert(data.end(), firstSegment.begin(), firstSegment.end());
    const int64_t count = r < page.byteCounts.size() ? page.byteCounts[r] : 0;
    const std::vector<uint8_t> strip = readAt(stream, base, page.offsets[r], count > 0 ? count : stream.Size());
    data.insert(data.end(), strip.begin(), strip.end());
    TIEBitmap decoded;
    ScratchProgress one;
    const int done = decodeStream(data, page, rowsPerStrip, false, decoded, one, scratch);
    decoded.CopyRectTo(target, 0, 0, 0, int(y0), target.Width(), std::min(done, rowsPerStrip));
    // A strip decoded for more than half its rows keeps the page.
    if (one.aborting && done * 2 <= rowsPerStrip) return progress.fail(one.why);
    progress.advance();
  }
}

}  // namespace vm
