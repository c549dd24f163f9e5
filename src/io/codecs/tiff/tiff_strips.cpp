/*
 * Decodes a page's strips or tiles into the bitmap, row by row. ChunkReader works out the grid of
 * chunks from the page. For each chunk it opens one row decoder per plane: StreamRows reads
 * uncompressed rows straight from the stream, and makeRowDecoder handles the other compressions.
 * It pulls one row from every plane in step, undoes the predictor, unpacks narrow samples,
 * interleaves the planes and hands the row to the page's converter. JPEG chunks skip this path and
 * are decoded straight into the bitmap. The row buffers are sized once in the constructor and
 * reused for every chunk.
 */
#include "io/codecs/tiff/tiff_strips.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "image/checked_size.h"
#include "io/codecs/common/bit_reader.h"
#include "io/codecs/tiff/compress/sample_rows.h"
#include "io/codecs/tiff/compress/strip_codec.h"
#include "io/codecs/tiff/tiff_jpeg.h"

namespace vm {
namespace {

using namespace tiff_compression;

// The rows of an uncompressed chunk, read straight from the stream: a page held in one
// uncompressed strip never has to be in memory twice.
class StreamRows : public TIFFRowDecoder {
 public:
  // `position` is the absolute stream offset of the chunk and `available` is the number of bytes
  // it may still take. Both advance together as rows are read.
  StreamRows(TIEStream& stream, int64_t position, int64_t available, size_t rowBytes, bool reversed)
      : stream_(stream), position_(position), available_(available), rowBytes_(rowBytes), reversed_(reversed) {}

  // Reads at most `available` bytes and zero-fills the rest, and it never reports failure, so a
  // truncated strip yields zero rows rather than an error. Example: rowBytes 300 and available 120
  // gives 120 bytes read and 180 zeroed, and every later row is all zeros. The Seek is skipped
  // when the stream already stands at the position, so a single plane is read sequentially.
  bool decodeRow(uint8_t* row) override {
    const size_t wanted = size_t(std::min<int64_t>(int64_t(rowBytes_), available_));
    size_t got = 0;
    if (wanted > 0 && (stream_.Position() == position_ || stream_.Seek(position_))) got = stream_.Read(row, wanted);
    std::memset(row + got, 0, rowBytes_ - got);
    if (reversed_) reverseBitsOfBytes(row, got);
    position_ += int64_t(got);
    available_ -= int64_t(got);
    return true;
  }

 private:
  TIEStream& stream_;
  int64_t position_;
  int64_t available_;
  size_t rowBytes_;
  bool reversed_;
};

// Reads one page's chunks. It is built per page, and readAll or readTile is then called once.
class ChunkReader {
 public:
  ChunkReader(TIEStream& stream, int64_t base, const TIFFPageInfo& page, const TIFFChunkTarget& target,
              const TTIFFLZWDecompFunc& lzwDecompress, TProgressRec& progress)
      : stream_(stream), base_(base), streamSize_(stream.Size()), page_(page), target_(target), progress_(progress) {
    chunkWidth_ = page.tiled ? page.tileWidth : page.width;
    chunkHeight_ = page.tiled ? page.tileLength : page.rowsPerStrip;
    // Number of chunks by ceiling division. Example: width 1000 with 256-wide tiles gives 4
    // across. For strips, chunkWidth_ is the page width, so across_ is 1.
    across_ = (page.width + chunkWidth_ - 1) / chunkWidth_;
    down_ = (page.height + chunkHeight_ - 1) / chunkHeight_;
    planes_ = page.planes();
    // In separate planes, each row holds a single sample per pixel.
    const int planeSamples = planes_ > 1 ? 1 : page.samplesPerPixel;
    // The dereference relies on the reader's refusal step, which rejected any page whose rowBytes
    // has no value for all samples. One sample needs no more bytes than that.
    planeRowBytes_ = size_t(*TIFFPixelConverter::rowBytes(page, uint64_t(chunkWidth_), planeSamples));
    narrow_ = page.bitsPerSample >= 2 && page.bitsPerSample <= 7;
    // This is the width of one sample after unpacking, used only to interleave planes. Example: 16
    // bits gives 2 bytes, and any depth of 8 bits or fewer gives 1 byte.
    sampleBytes_ = page.bitsPerSample <= 8 ? 1 : page.bitsPerSample / 8;
    predictor_ = page.predictor == 2 &&
                 (page.compression == LZW || page.compression == AdobeDeflate || page.compression == Deflate);
    setup_.compression = page.compression;
    setup_.width = int(chunkWidth_);
    setup_.rowBytes = planeRowBytes_;
    setup_.rows = int(chunkHeight_);
    setup_.t4Options = page.t4Options;
    setup_.t6Options = page.t6Options;
    setup_.fillOrder = page.fillOrder;
    setup_.lzwDecompress = lzwDecompress;
    // JPEG chunks never use the row buffers below, so none are allocated for them.
    if (page.compression == JPEG) return;  // the JPEG codec decodes into a bitmap of its own
    planeRows_.assign(size_t(planes_), std::vector<uint8_t>(planeRowBytes_));
    const size_t pixelsInRow = size_t(chunkWidth_);
    if (narrow_) unpacked_.assign(size_t(planes_), std::vector<uint8_t>(pixelsInRow * size_t(planeSamples)));
    if (planes_ > 1) interleaved_.resize(pixelsInRow * size_t(page.samplesPerPixel) * size_t(sampleBytes_));
  }

  void readAll() {
    // The outer loop walks bands of chunks. The last band is clipped: height 1000 with
    // rowsPerStrip 300 gives a last strip of 100 rows. Strips advance progress per row inside
    // decodeChunk, while tiles advance once per row of the band, after the whole band is done.
    for (int64_t r = 0; r < down_ && !progress_.aborted(); ++r) {
      const int64_t y0 = r * chunkHeight_;
      const int rows = int(std::min(chunkHeight_, page_.height - y0));
      for (int64_t c = 0; c < across_ && !progress_.aborted(); ++c) {
        const int64_t x0 = c * chunkWidth_;
        // Chunks are numbered row-major. The width of the last column is clipped to the page.
        decodeChunk(r * across_ + c, int(x0), int(y0), int(std::min(chunkWidth_, page_.width - x0)), rows, !page_.tiled);
      }
      if (page_.tiled)
        for (int i = 0; i < rows; ++i) progress_.advance();
    }
  }

  void readTile(int64_t index) {
    // An index past the grid is ignored and leaves the bitmap as it was. The tile is decoded at
    // full tile size at the top left.
    if (index < across_ * down_) decodeChunk(index, 0, 0, int(chunkWidth_), int(chunkHeight_), true);
  }

 private:
  // Where chunk `index` starts in the stream and how many bytes it may take there; nothing
  // when it is missing.
  std::optional<std::pair<int64_t, int64_t>> locate(int64_t index) const {
    // Offsets are relative to `base`. A chunk with no offset, an overflowing sum, or a start at or
    // past the stream end counts as missing.
    if (index < 0 || size_t(index) >= page_.offsets.size()) return std::nullopt;
    const auto start = checkedAdd(uint64_t(base_), uint64_t(page_.offsets[size_t(index)]));
    if (!start || *start >= uint64_t(streamSize_)) return std::nullopt;
    const int64_t available = streamSize_ - int64_t(*start);
    int64_t count = size_t(index) < page_.byteCounts.size() ? page_.byteCounts[size_t(index)] : 0;
    if (count <= 0) count = available;  // no byte count: everything up to the end
    if (page_.compression == None) {
      // The byte count is raised to the size the rows need.
      const auto needed = checkedMul(planeRowBytes_, uint64_t(chunkHeight_));
      // For uncompressed data, a short byte count is raised to planeRowBytes_ times chunkHeight_.
      // If that product overflows, the count becomes everything available. The result is always
      // capped at the bytes left in the stream.
      count = std::max<int64_t>(count, needed ? int64_t(std::min<uint64_t>(*needed, INT64_MAX)) : available);
    }
    return std::pair{int64_t(*start), std::min(count, available)};
  }

  // The chunk's bytes, bit-reversed for FillOrder 2 (but for LZW, whose decoder reverses
  // them); false when it is missing.
  bool loadChunk(int64_t index, std::vector<uint8_t>& buffer) {
    const auto where = locate(index);
    if (!where || !stream_.Seek(where->first)) return false;
    buffer.resize(size_t(where->second));
    // A short read shrinks the buffer to the bytes actually obtained.
    buffer.resize(stream_.Read(buffer.data(), buffer.size()));
    if (page_.fillOrder == 2 && page_.compression != LZW) reverseBitsOfBytes(buffer.data(), buffer.size());
    return true;
  }

  // A decoder for the chunk's rows in one plane, or nothing when the chunk is missing.
  // Uncompressed rows are read straight from the stream.
  std::unique_ptr<TIFFRowDecoder> openChunk(int64_t index, std::vector<uint8_t>& buffer) {
    if (page_.compression == None) {
      const auto where = locate(index);
      if (!where) return nullptr;
      return std::make_unique<StreamRows>(stream_, where->first, where->second, planeRowBytes_, page_.fillOrder == 2);
    }
    // A missing chunk gives a null decoder, which the caller treats as a blank chunk.
    return loadChunk(index, buffer) ? makeRowDecoder(setup_, buffer) : nullptr;
  }

  // Decodes the chunk `index` (of plane 0; the other planes' chunks follow at the plane
  // stride) into the bitmap at (x0, y0): `cols` x `rows` pixels.
  void decodeChunk(int64_t index, int x0, int y0, int cols, int rows, bool rowProgress) {
    if (page_.compression == JPEG) return decodeJPEG(index, x0, y0, cols, rows, rowProgress);
    std::vector<std::unique_ptr<TIFFRowDecoder>> decoders(static_cast<size_t>(planes_));
    std::vector<std::vector<uint8_t>> buffers(static_cast<size_t>(planes_));
    bool any = false;
    for (int p = 0; p < planes_; ++p) {
      // The chunks of plane p sit one whole grid further on. Example: 3 planes of 4 strips puts
      // strip 1 of plane 2 at index 1 + 2 × 4 = 9.
      decoders[size_t(p)] = openChunk(index + int64_t(p) * across_ * down_, buffers[size_t(p)]);
      any = any || decoders[size_t(p)];
    }
    for (int y = 0; y < rows && !progress_.aborted(); ++y) {
      // When every plane is missing, the rows are left untouched, keeping the fill the reader
      // applied, while progress still advances.
      if (any) {
        // A decoder failure ends the whole read. Rows already written stay in the bitmap.
        if (!decodeRow(decoders)) return progress_.fail("the TIFF strip data is corrupt");
        // Only `cols` pixels are converted, which drops the part of an oversized tile or strip
        // that lies beyond the page edge.
        target_.converter.convert(normalisedRow(), cols, target_.bitmap, target_.alpha, x0, y0 + y);
      }
      if (rowProgress) progress_.advance();
    }
  }

  // A missing JPEG chunk is skipped without an error. Progress still advances so the total row
  // count is reached.
  void decodeJPEG(int64_t index, int x0, int y0, int cols, int rows, bool rowProgress) {
    std::vector<uint8_t> chunk;
    if (loadChunk(index, chunk)) {
      const auto why = decodeJPEGChunk(chunk, page_, int(chunkWidth_), int(chunkHeight_), target_.bitmap, x0, y0, cols, rows);
      if (why) return progress_.fail(*why);
    }
    if (rowProgress)
      for (int y = 0; y < rows; ++y) progress_.advance();
  }

  bool decodeRow(std::vector<std::unique_ptr<TIFFRowDecoder>>& decoders) {
    const int planeSamples = planes_ > 1 ? 1 : page_.samplesPerPixel;
    for (size_t p = 0; p < decoders.size(); ++p) {
      uint8_t* row = planeRows_[p].data();
      // A missing plane contributes zero samples while the other planes still decode.
      if (!decoders[p]) {
        std::memset(row, 0, planeRowBytes_);
      } else if (!decoders[p]->decodeRow(row)) {
        return false;
      }
      // The predictor runs on the packed row, before the narrow samples are unpacked.
      if (predictor_)
        undoHorizontalDifferencing(row, int(chunkWidth_), planeSamples, page_.bitsPerSample, page_.littleEndian);
      if (narrow_) {
        const size_t count = size_t(chunkWidth_) * size_t(planeSamples);
        unpackSamples(row, unpacked_[p].data(), count, page_.bitsPerSample);
        // Only grey pages read as Grey8 get their 2- to 7-bit values scaled to 0..255. Other kinds
        // keep the raw sample values.
        if (target_.converter.kind() == TIFFPixelConverter::Kind::Grey8)
          scaleGreySamples(unpacked_[p].data(), count, page_.bitsPerSample);
      }
    }
    return true;
  }

  const uint8_t* planeRow(size_t p) const { return narrow_ ? unpacked_[p].data() : planeRows_[p].data(); }

  // The row with its samples interleaved when they came in separate planes.
  const uint8_t* normalisedRow() {
    if (planes_ == 1) return planeRow(0);
    // Each plane's sample goes to its own slot in every pixel. Example: 2-byte samples in 3 planes
    // give a stride of 6, so plane 1's sample of pixel x lands at byte 6x + 2.
    const size_t sb = size_t(sampleBytes_), stride = size_t(planes_) * sb;
    for (size_t p = 0; p < size_t(planes_); ++p) {
      const uint8_t* src = planeRow(p);
      uint8_t* dst = interleaved_.data() + p * sb;
      for (int64_t x = 0; x < chunkWidth_; ++x, src += sb, dst += stride) std::memcpy(dst, src, sb);
    }
    return interleaved_.data();
  }

  TIEStream& stream_;
  int64_t base_;
  int64_t streamSize_;
  const TIFFPageInfo& page_;
  const TIFFChunkTarget& target_;
  TProgressRec& progress_;
  int64_t chunkWidth_, chunkHeight_, across_, down_;
  int planes_;
  size_t planeRowBytes_;
  bool narrow_;
  int sampleBytes_;
  bool predictor_;
  StripCodecSetup setup_;
  std::vector<std::vector<uint8_t>> planeRows_, unpacked_;
  std::vector<uint8_t> interleaved_;
};

}  // namespace

// Requires an offset for every chunk of every plane, counted with overflow-checked multiplication.
// Only the start of each chunk is tested against the stream size, and byte counts are not checked.
// Example: 1000 × 1000 in strips of 300 rows with 3 planes needs 1 × 4 × 3 = 12 offsets.
bool allChunksPresent(const TIEStream& stream, int64_t base, const TIFFPageInfo& page) {
  const int64_t width = page.tiled ? page.tileWidth : page.width;
  const int64_t height = page.tiled ? page.tileLength : page.rowsPerStrip;
  const auto chunks = checkedMul(uint64_t((page.width + width - 1) / width), uint64_t((page.height + height - 1) / height),
                                 uint64_t(page.planes()));
  if (!chunks || page.offsets.size() < *chunks) return false;
  const uint64_t size = uint64_t(stream.Size());
  return std::all_of(page.offsets.begin(), page.offsets.begin() + ptrdiff_t(*chunks), [&](int64_t offset) {
    const auto start = checkedAdd(uint64_t(base), uint64_t(offset));
    return start && *start < size;
  });
}

// The reader has already checked through refusal that the page passes before this is called, so
// the constructor's size assumptions hold.
void readPageChunks(TIEStream& stream, int64_t base, const TIFFPageInfo& page, const TIFFChunkTarget& target,
                    const TTIFFLZWDecompFunc& lzwDecompress, TProgressRec& progress, int onlyTile) {
  ChunkReader reader(stream, base, page, target, lzwDecompress, progress);
  if (onlyTile >= 0) reader.readTile(onlyTile);
  else reader.readAll();
}

}  // namespace vm
