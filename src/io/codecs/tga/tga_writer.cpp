// Writes Targa files, top row first: 1-bit grey, 4- and 8-bit colour-mapped (or 8-bit grey
// with TGA_GrayLevel), 24-bit, and 32-bit when the image has alpha; 8- and 24-bit output run-
// length encoded when TGA_Compressed is set. The extension area and the footer follow the
// pixels.
#include <algorithm>
#include <memory>
#include <vector>

#include "image/color_space.h"
#include "image/row_convert.h"
#include "io/codecs/common/bilevel.h"
#include "io/codecs/common/little_endian.h"
#include "io/codecs/common/packed_indices.h"
#include "io/codecs/common/palette_indexer.h"
#include "io/codecs/common/run_length.h"
#include "io/codecs/common/checked_write.h"
#include "io/codecs/tga/tga_format.h"

namespace vm {
namespace {

// The longest ID field: its length byte counts the text and its closing zero.
constexpr size_t kMaxDescriptor = 254;

// Packets within one row: runs of 2 to 128 equal pixels, and raw packets of up to 128 pixels
// that end before the next pair of equal pixels.
void encodePackets(const uint8_t* row, size_t count, size_t pixelBytes, std::vector<uint8_t>& out) {
  // Compares two pixels byte by byte, pixelBytes bytes each.
  auto same = [&](size_t a, size_t b) { return std::equal(row + a * pixelBytes, row + (a + 1) * pixelBytes, row + b * pixelBytes); };
  for (size_t i = 0; i < count;) {
    const size_t run = equalRun(row, i, count, pixelBytes, 128);
    // Two or more equal pixels become a run packet: 0x80 | (count − 1), then the pixel once. For
    // example, five equal 3-byte pixels give 0x84 followed by 3 bytes.
    if (run >= 2) {
      out.push_back(uint8_t(0x80 | (run - 1)));
      out.insert(out.end(), row + i * pixelBytes, row + (i + 1) * pixelBytes);
      i += run;
      continue;
    }
    // A raw packet grows until the row ends, it reaches 128 pixels, or the next pixel begins an
    // equal pair. For pixels A B C C, this emits raw A B with header 1, then a run of C with
    // header 0x81.
    size_t end = i + 1;
    while (end < count && end - i < 128 && !(end + 1 < count && same(end, end + 1))) ++end;
    out.push_back(uint8_t(end - i - 1));
    out.insert(out.end(), row + i * pixelBytes, row + end * pixelBytes);
    i = end;
  }
}

// The ID field's text, cut at a character boundary to what its length byte can count.
std::string idField(const std::string& descriptor) {
  // The length byte must also count the closing zero, so the text is limited to 254 bytes.
  if (descriptor.size() <= kMaxDescriptor) return descriptor;
  size_t length = kMaxDescriptor;
  while (length > 0 && (uint8_t(descriptor[length]) & 0xC0) == 0x80) --length;  // inside a UTF-8 sequence
  return descriptor.substr(0, length);
}

class TgaWriter {
 public:
  TgaWriter(TIEStream& stream, const TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress)
      : stream_(stream), bitmap_(bitmap), params_(params), progress_(progress) {}

  void write() {
    // Only these two pixel formats are accepted.
    if (bitmap_.PixelFormat() != ie1g && bitmap_.PixelFormat() != ie24RGB)
      return progress_.fail("the Targa writer takes 1-bit and 24-bit images");
    if (bitmap_.Width() > 0xFFFF || bitmap_.Height() > 0xFFFF) return progress_.fail("Targa images are at most 65535 x 65535");
    // The footer's extension offset is measured from here, so the file may begin partway into the
    // stream.
    start_ = stream_.Position();
    chooseDepth();
    if (!writeHeader() || !writeRows()) return;
    writeExtensionAndFooter();
  }

 private:
  bool put(const void* data, size_t n) { return writeOrFail(stream_, progress_, data, n, "cannot write the Targa file"); }

  bool grey() const { return depth_ == 8 && params_.TGA_GrayLevel; }

  void chooseDepth() {
    const int bits = params_.BitsPerSample;
    // Grey or indexed output is used only for a single sample of 1, 4 or 8 bits; anything else
    // becomes 24-bit, or 32-bit with alpha. Compression is switched off in the caller's parameters
    // for depths that never encode.
    if (params_.SamplesPerPixel == 1 && (bits == 1 || bits == 4 || bits == 8)) depth_ = bits;
    else depth_ = bitmap_.HasAlphaChannel() ? 32 : 24;
    if (depth_ == 1 || depth_ == 4 || depth_ == 32) params_.TGA_Compressed = false;
    if (depth_ == 1) {
      bilevel_ = std::make_unique<BilevelImage>(bitmap_);
    } else if (depth_ <= 8) {
      // Builds a palette of 2^depth entries, 16 or 256, and reports it back through ColorMap.
      indexer_ = std::make_unique<PaletteIndexer>(bitmap_, 1 << depth_);
      params_.ColorMap.assign(indexer_->palette().begin(), indexer_->palette().end());
    }
  }

  bool writeHeader() {
    TgaHeader h;
    const std::string id = idField(params_.TGA_Descriptor);
    // Counts the terminating zero, so the value is at most 255.
    h.idLength = uint8_t(id.size() + 1);
    h.depth = uint8_t(depth_);
    // Bit 5 marks rows stored top row first, which matches writeRows. A 32-bit image also declares
    // 8 alpha bits.
    h.descriptor = uint8_t(0x20 | (depth_ == 32 ? 8 : 0));
    h.xOrigin = uint16_t(params_.TGA_XPos);
    h.yOrigin = uint16_t(params_.TGA_YPos);
    h.width = uint16_t(bitmap_.Width());
    h.height = uint16_t(bitmap_.Height());
    const bool mapped = depth_ == 4 || (depth_ == 8 && !grey());
    // The type is 1 for colour-mapped, 3 for grey (1-bit, or 8-bit with TGA_GrayLevel) and 2 for
    // true colour, plus 8 when compressed. For example, compressed 8-bit grey gives 11.
    h.imageType = uint8_t((mapped ? 1 : depth_ <= 8 ? 3 : 2) + (params_.TGA_Compressed ? 8 : 0));
    if (mapped) {
      h.mapType = 1;
      h.mapLength = uint16_t(1 << depth_);
      h.mapEntrySize = 24;
    }
    uint8_t raw[kTgaHeaderSize];
    h.serialize(raw);
    std::vector<uint8_t> bytes(raw, raw + kTgaHeaderSize);
    bytes.insert(bytes.end(), id.begin(), id.end());
    bytes.push_back(0);
    if (mapped)
      for (const TRGB& c : indexer_->palette()) bytes.insert(bytes.end(), {c.b, c.g, c.r});
    return put(bytes.data(), bytes.size());
  }

  // One row in the file's pixel layout.
  void fileRow(int y, std::vector<uint8_t>& row, std::vector<uint8_t>& indices) {
    const int width = bitmap_.Width();
    switch (depth_) {
      // 1-bit rows copy the packed bytes of the bilevel image unchanged.
      case 1: std::copy_n(bilevel_->bits().Scanline(y), packedBytes(size_t(width), 1), row.data()); return;
      case 4:
        indexer_->row(y, indices.data());
        return packIndices(indices.data(), 4, width, row.data());
      case 8: {
        indexer_->row(y, row.data());
        if (!grey()) return;
        const GreyWeights weights = GreyWeights::current();
        // Each palette index is replaced by its colour's grey value, so the row stores levels
        // rather than indices.
        for (int x = 0; x < width; ++x) row[size_t(x)] = weights.grey(indexer_->palette()[row[size_t(x)]]);
        return;
      }
      default: {
        RowContext ctx;
        rowToRGB24(bitmap_.PixelFormat(), bitmap_.Scanline(y), rgb_.data(), width, ctx);
        // Depth 32 is chosen only when the bitmap has an alpha channel, so it exists here.
        const uint8_t* alpha = depth_ == 32 ? bitmap_.AlphaChannelOpt()->Scanline(y) : nullptr;
        uint8_t* p = row.data();
        for (int x = 0; x < width; ++x) {
          *p++ = rgb_[size_t(x)].b, *p++ = rgb_[size_t(x)].g, *p++ = rgb_[size_t(x)].r;
          if (alpha) *p++ = alpha[x];
        }
      }
    }
  }

  bool writeRows() {
    const int width = bitmap_.Width();
    // The same unit rule as the reader: pixels at 8 bits and above, packed bytes below 8 bits.
    const size_t pixelBytes = depth_ >= 8 ? size_t(depth_ / 8) : 1;
    const size_t units = depth_ >= 8 ? size_t(width) : packedBytes(size_t(width), depth_);
    std::vector<uint8_t> row(units * pixelBytes), indices(static_cast<size_t>(width)), encoded;
    rgb_.resize(size_t(width));
    progress_.startUnits(bitmap_.Height());
    for (int y = 0; y < bitmap_.Height(); ++y) {
      fileRow(y, row, indices);
      const std::vector<uint8_t>* out = &row;
      if (params_.TGA_Compressed) {
        encoded.clear();
        // Packets are built one row at a time, so none runs on into the next row.
        encodePackets(row.data(), units, pixelBytes, encoded);
        out = &encoded;
      }
      if (!put(out->data(), out->size())) return false;
      progress_.advance();
      // Both a write failure and an abort return false, so no extension area or footer is written.
      if (progress_.aborted()) return false;
    }
    return true;
  }

  void writeExtensionAndFooter() {
    uint8_t area[kTgaExtensionSize];
    writeTgaExtension(params_, area);
    uint8_t footer[kTgaFooterSize] = {};
    // The offset is measured after the pixels, which is where the extension area is about to
    // start.
    storeLE32(footer, uint32_t(stream_.Position() - start_));
    // sizeof includes the signature's closing zero. Bytes 4 to 7 of the footer stay zero.
    std::copy(kTgaSignature, kTgaSignature + sizeof kTgaSignature, footer + 8);
    // The footer is written only if the extension area was written.
    if (put(area, sizeof area)) put(footer, sizeof footer);
  }

  TIEStream& stream_;
  const TIEBitmap& bitmap_;
  TIOParams& params_;
  TProgressRec& progress_;
  int depth_ = 24;
  int64_t start_ = 0;
  std::unique_ptr<BilevelImage> bilevel_;
  std::unique_ptr<PaletteIndexer> indexer_;
  std::vector<TRGB> rgb_;
};

}  // namespace

void TGAWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress) {
  TgaWriter(Stream, Bitmap, IOParams, Progress).write();
}

}  // namespace vm
