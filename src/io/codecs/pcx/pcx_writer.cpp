// Writes PCX files: 1-bit (two colours in the header palette), 4-bit packed (16 colours in the
// header), 256 colours (the trailing palette) and 24-bit (three 8-bit planes), run-length
// encoded unless PCX_Compression says otherwise.
//
// The depth is BitsPerSample x SamplesPerPixel (1 when BitsPerSample is 1); any depth the
// format has no layout for is written as 24 bits.
#include <memory>
#include <vector>

#include "image/row_convert.h"
#include "io/codecs/common/bilevel.h"
#include "io/codecs/common/packed_indices.h"
#include "io/codecs/common/palette_indexer.h"
#include "io/codecs/common/row_progress.h"
#include "io/codecs/common/run_length.h"
#include "io/codecs/common/checked_write.h"
#include "io/codecs/pcx/pcx_format.h"

namespace vm {
namespace {

// Runs of up to 63 equal bytes, within one plane line; single bytes below 192 stand for
// themselves.
void encodeRuns(const uint8_t* line, size_t n, std::vector<uint8_t>& out) {
  // Each pass emits one packet covering the run of equal bytes at i, capped at 63 so the count
  // fits the low six bits of the count byte.
  for (size_t i = 0; i < n;) {
    const size_t run = equalRun(line, i, n, 1, 63);
    // A count byte is 0xC0 | run. A lone byte of 0xC0 or more still gets a count (0xC1) so a
    // reader cannot mistake it for a count: five 0x10 bytes become C5 10, and a single 0xC5
    // becomes C1 C5.
    if (run > 1 || line[i] >= 0xC0) out.push_back(uint8_t(0xC0 | run));
    out.push_back(line[i]);
    i += run;
  }
}

// write() runs prepareSource() before header() and writeLines(), because both read bilevel_,
// source_ and indexer_, which only prepareSource() sets.
class PcxWriter {
 public:
  PcxWriter(TIEStream& stream, const TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress)
      : stream_(stream), bitmap_(bitmap), params_(params), progress_(progress) {}

  void write() {
    // Samples are capped at 3 before the depth is computed, so 8 bits x 4 samples becomes 24. An
    // unsupported depth such as 2 x 1 is written as 24 bits, and the parameters are rewritten so
    // the caller sees what was actually written.
    if (params_.SamplesPerPixel > 3) params_.SamplesPerPixel = 3;
    depth_ = params_.BitsPerSample == 1 ? 1 : params_.BitsPerSample * params_.SamplesPerPixel;
    if (depth_ != 1 && depth_ != 4 && depth_ != 8 && depth_ != 24) {
      depth_ = 24;
      params_.BitsPerSample = 8;
      params_.SamplesPerPixel = 3;
    }
    // xMax and yMax hold width - 1 and height - 1 in 16 bits, so 65536 is the largest size that
    // fits.
    if (bitmap_.Width() > 0x10000 || bitmap_.Height() > 0x10000) return progress_.fail("PCX images are at most 65536 x 65536");
    prepareSource();
    PcxHeader h = header();
    uint8_t raw[kPcxHeaderSize];
    h.serialize(raw);
    // Lines are written only after the header is written successfully.
    if (!put(raw, sizeof raw) || !writeLines(h)) return;
    // The trailing palette follows only when every line was written without failure or abort.
    if (depth_ == 8) writeTrailingPalette();
  }

 private:
  bool put(const void* data, size_t n) { return writeOrFail(stream_, progress_, data, n, "cannot write the PCX file"); }

  // A 1-bit image for depth 1, an ie24RGB one otherwise, and the palette indexer for 4 and 8.
  void prepareSource() {
    // The depth-1 path leaves source_ and indexer_ unset; every later step branches on depth_
    // before touching them.
    if (depth_ == 1) {
      bilevel_ = std::make_unique<BilevelImage>(bitmap_);
      return;
    }
    source_ = &bitmap_;
    // The converted copy is owned by colour_, so source_ stays valid for the whole write.
    if (bitmap_.PixelFormat() != ie24RGB) {
      colour_ = std::make_unique<TIEBitmap>();
      colour_->AssignImage(bitmap_);
      colour_->SetPixelFormat(ie24RGB);
      source_ = colour_.get();
    }
    if (depth_ == 4 || depth_ == 8) {
      // The chosen palette is also copied into params_.ColorMap, so the caller receives it.
      indexer_ = std::make_unique<PaletteIndexer>(*source_, depth_ == 4 ? 16 : 256);
      params_.ColorMap.assign(indexer_->palette().begin(), indexer_->palette().end());
    }
  }

  PcxHeader header() const {
    PcxHeader h;
    h.version = uint8_t(params_.PCX_Version);
    h.encoding = params_.PCX_Compression == ioPCX_UNCOMPRESSED ? 0 : 1;
    h.bitsPerPixel = uint8_t(depth_ == 24 ? 8 : depth_);
    h.xMax = uint16_t(bitmap_.Width() - 1);
    h.yMax = uint16_t(bitmap_.Height() - 1);
    h.hDpi = uint16_t(params_.DpiX());
    h.vDpi = uint16_t(params_.DpiY());
    if (depth_ == 1) {
      h.palette[0] = bilevel_->colour0();
      h.palette[1] = bilevel_->colour1();
    } else if (depth_ == 4) {
      std::copy(indexer_->palette().begin(), indexer_->palette().end(), h.palette.begin());
    }
    h.planes = depth_ == 24 ? 3 : 1;
    const size_t bytes = packedBytes(size_t(bitmap_.Width()), h.bitsPerPixel);
    // The line length is padded to an even count: 3 packed bytes become 4.
    h.bytesPerLine = uint16_t(bytes + (bytes & 1));
    h.paletteInfo = depth_ == 24 ? 0 : 1;
    return h;
  }

  bool writeLines(const PcxHeader& h) {
    const int width = bitmap_.Width();
    const size_t bpl = h.bytesPerLine;
    // One buffer holds every plane back to back, bpl bytes each. It is cleared for each row so
    // that padding bytes are always zero.
    std::vector<uint8_t> line(bpl * h.planes), indices(static_cast<size_t>(width)), encoded;
    progress_.startUnits(bitmap_.Height());
    for (int y = 0; y < bitmap_.Height(); ++y) {
      std::fill(line.begin(), line.end(), 0);
      if (depth_ == 1) {
        std::copy_n(bilevel_->bits().Scanline(y), packedBytes(size_t(width), 1), line.data());
      } else if (indexer_) {
        indexer_->row(y, indices.data());
        packIndices(indices.data(), depth_, width, line.data());
      } else {
        // 24-bit rows are split into planes: red at offset 0, green at bpl and blue at 2 * bpl.
        const TRGB* rgb = reinterpret_cast<const TRGB*>(source_->Scanline(y));
        for (int x = 0; x < width; ++x) {
          line[size_t(x)] = rgb[x].r;
          line[bpl + size_t(x)] = rgb[x].g;
          line[2 * bpl + size_t(x)] = rgb[x].b;
        }
      }
      encoded.clear();
      if (h.encoding == 0) encoded = line;
      else
        for (int plane = 0; plane < h.planes; ++plane) encodeRuns(line.data() + size_t(plane) * bpl, bpl, encoded);
      if (!put(encoded.data(), encoded.size())) return false;
      progress_.advance();
      // An abort returns false, which also stops the trailing palette from being written.
      if (progress_.aborted()) return false;
    }
    return true;
  }

  void writeTrailingPalette() {
    // The marker byte is followed by one r, g, b triple per palette entry.
    std::vector<uint8_t> tail{kPcxPaletteMarker};
    for (const TRGB& c : indexer_->palette()) tail.insert(tail.end(), {c.r, c.g, c.b});
    put(tail.data(), tail.size());
  }

  TIEStream& stream_;
  const TIEBitmap& bitmap_;
  TIOParams& params_;
  TProgressRec& progress_;
  int depth_ = 24;
  std::unique_ptr<BilevelImage> bilevel_;
  const TIEBitmap* source_ = nullptr;
  std::unique_ptr<TIEBitmap> colour_;
  std::unique_ptr<PaletteIndexer> indexer_;
};

}  // namespace

void PCXWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress) {
  PcxWriter(Stream, Bitmap, IOParams, Progress).write();
}

}  // namespace vm
