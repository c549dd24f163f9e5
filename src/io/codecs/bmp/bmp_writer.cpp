// Writes Windows bitmaps: 1, 4, 8, 24 and 32 bits, RLE4 and RLE8, with the OS/2 1.x core
// header, the Windows 3 header or the OS/2 2.x header.
//
// The bit count follows the parameters: BitsPerSample 1 or 4, else 8 for one sample per pixel,
// else 32 when the image has alpha (and BMP_HandleTransparency is on), else 24. Palettes come
// from the quantizer. The file header's sizes are filled in once every row is written, so an
// aborted write leaves them 0.
#include <memory>
#include <vector>

#include "image/row_convert.h"
#include "io/codecs/bmp/bmp_format.h"
#include "io/codecs/bmp/bmp_rle.h"
#include "io/codecs/common/bilevel.h"
#include "io/codecs/common/little_endian.h"
#include "io/codecs/common/packed_indices.h"
#include "io/codecs/common/palette_indexer.h"
#include "io/codecs/common/row_progress.h"
#include "io/codecs/common/checked_write.h"

namespace vm {
namespace {

// BitsPerSample 1 or 4 wins over the sample count, so a three-sample image asked for at 4 bits is
// written with a palette. It is given the flattened bitmap when alpha was merged, which then
// yields 24.
int chooseBitCount(const TIEBitmap& bitmap, const TIOParams& params) {
  if (params.BitsPerSample == 1 || params.BitsPerSample == 4) return params.BitsPerSample;
  if (params.SamplesPerPixel == 1) return 8;
  return bitmap.HasAlphaChannel() ? 32 : 24;
}

// Used once per write. The headers go out with zeroed sizes, then the palette (setting
// pixelOffset_), then the rows bottom first. completeHeaders then seeks back to fill in the sizes.
class BmpWriter {
 public:
  BmpWriter(TIEStream& stream, const TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress)
      : stream_(stream), params_(params), progress_(progress), source_(&bitmap) {
    // Without BMP_HandleTransparency the alpha is merged onto white.
    if (bitmap.HasAlphaChannel() && !params.BMP_HandleTransparency) {
      // A 24-bit copy has its alpha blended onto white, and source_ then points at it for every
      // later step.
      merged_ = std::make_unique<TIEBitmap>(bitmap);
      merged_->SetPixelFormat(ie24RGB);
      merged_->RemoveAlphaChannel(true, 0xFFFFFF);
      source_ = merged_.get();
    }
    bits_ = chooseBitCount(*source_, params);
    // 16-bit sizes cannot hold more than 65535 pixels: such images get the Windows 3 header.
    core_ = params.BMP_Version == ioBMP_BMOS2V1 && source_->Width() <= 0xFFFF && source_->Height() <= 0xFFFF;
    // 12, 64 or 40 bytes: core header, OS/2 2.x header, else the Windows 3 header.
    headerSize_ = core_ ? 12 : params.BMP_Version == ioBMP_BMOS2V2 ? 64 : 40;
    // The core header has no compression field, so RLE needs one of the larger headers and a 4- or
    // 8-bit palette image.
    rle_ = !core_ && params.BMP_Compression == ioBMP_RLE && (bits_ == 4 || bits_ == 8);
    // Padded row length used by writeRows. The RLE path writes unpadded encoded rows instead.
    stride_ = size_t(bmpRowBytes(source_->Width(), bits_));
  }

  void write() {
    // Every offset patched later is relative to this position, so the bitmap can start anywhere in
    // the stream.
    start_ = stream_.Position();
    if (!writeHeaders()) return;
    std::vector<TRGB> palette;
    bool complete = false;
    switch (bits_) {
      case 1: complete = writeBilevel(palette); break;
      case 4:
      case 8: complete = writeIndexed(palette); break;
      default: complete = writeTrueColour(); break;
    }
    if (complete) completeHeaders();
  }

 private:
  bool put(const void* data, size_t n) { return writeOrFail(stream_, progress_, data, n, "cannot write the bitmap"); }

  // The file and info headers with the sizes left 0, and room for the palette.
  bool writeHeaders() {
    // The buffer is zero-filled, which leaves the file size, pixel offset and image size 0 until
    // completeHeaders.
    std::vector<uint8_t> h(size_t(kBmpFileHeaderSize + headerSize_), 0);
    storeLE16(&h[0], kBmpMagic);
    uint8_t* info = &h[kBmpFileHeaderSize];
    storeLE32(info, uint32_t(headerSize_));
    if (core_) {
      storeLE16(info + 4, uint32_t(source_->Width()));
      storeLE16(info + 6, uint32_t(source_->Height()));
      storeLE16(info + 8, 1);
      storeLE16(info + 10, uint32_t(bits_));
      return put(h.data(), h.size());
    }
    storeLE32(info + 4, uint32_t(source_->Width()));
    storeLE32(info + 8, uint32_t(source_->Height()));
    storeLE16(info + 12, 1);
    storeLE16(info + 14, uint32_t(bits_));
    storeLE32(info + 16, rle_ ? (bits_ == 4 ? kBmpRle4 : kBmpRle8) : kBmpRgb);
    storeLE32(info + 24, uint32_t(pelsPerMeterFromDpi(params_.DpiX())));
    storeLE32(info + 28, uint32_t(pelsPerMeterFromDpi(params_.DpiY())));
    // Colours used is 2^bits for palette images (256 at 8 bits) and 0 for true colour.
    storeLE32(info + 32, bits_ <= 8 ? 1u << bits_ : 0);
    storeLE32(info + 36, 1u << (bits_ & 31));  // "important colours", 1 at 32 bits
    return put(h.data(), h.size());
  }

  bool writePalette(const std::vector<TRGB>& palette) {
    // The palette actually written is reported back through the parameters.
    params_.ColorMap = palette;
    std::vector<uint8_t> bytes;
    for (const TRGB& c : palette) {
      bytes.insert(bytes.end(), {c.b, c.g, c.r});
      // Core palettes use 3-byte BGR entries, the other headers 4-byte entries with a zero fourth
      // byte.
      if (!core_) bytes.push_back(0);
    }
    // The pixels start right after this palette, measured from start_.
    pixelOffset_ = stream_.Position() + int64_t(bytes.size()) - start_;
    return put(bytes.data(), bytes.size());
  }

  // Rows bottom first, each made by fill(y, row) into a zeroed, padded row.
  template <typename Fill>
  bool writeRows(Fill fill) {
    // Zeroing each row before fill leaves the padding bytes 0, so fill only writes pixel bytes.
    std::vector<uint8_t> row(stride_);
    RowProgress rows(progress_, source_->Height());
    // The first row written is the image's last, since rows are stored bottom first.
    for (int y = source_->Height() - 1; y >= 0; --y) {
      std::fill(row.begin(), row.end(), 0);
      fill(y, row.data());
      // A failed write, or a false from the row progress, returns before completeHeaders runs.
      if (!put(row.data(), row.size()) || !rows.rowDone()) return false;
    }
    return true;
  }

  bool writeBilevel(std::vector<TRGB>& palette) {
    const BilevelImage bilevel(*source_);
    palette = {bilevel.colour0(), bilevel.colour1()};
    if (!writePalette(palette)) return false;
    const TIEBitmap& bits = bilevel.bits();
    // Only the packed pixel bytes are copied; for width 10 that is 2 bytes, and the rest of the
    // padded row stays 0.
    const size_t bytes = packedBytes(size_t(bits.Width()), 1);
    return writeRows([&](int y, uint8_t* row) { std::copy_n(bits.Scanline(y), bytes, row); });
  }

  bool writeIndexed(std::vector<TRGB>& palette) {
    std::unique_ptr<TIEBitmap> colour;
    const TIEBitmap* src = source_;
    // A 1-bit source is widened to 24-bit RGB before the palette is built from it.
    if (src->PixelFormat() == ie1g) {
      colour = std::make_unique<TIEBitmap>();
      colour->AssignImage(*src);
      colour->SetPixelFormat(ie24RGB);
      src = colour.get();
    }
    // The palette is limited to 1 << bits_ entries: 16 or 256.
    PaletteIndexer indexer(*src, 1 << bits_);
    palette.assign(indexer.palette().begin(), indexer.palette().end());
    if (!writePalette(palette)) return false;
    std::vector<uint8_t> indices(size_t(src->Width()));
    if (!rle_) {
      return writeRows([&](int y, uint8_t* row) {
        indexer.row(y, indices.data());
        packIndices(indices.data(), bits_, src->Width(), row);
      });
    }
    RowProgress rows(progress_, src->Height());
    std::vector<uint8_t> encoded;
    for (int y = src->Height() - 1; y >= 0; --y) {
      encoded.clear();
      indexer.row(y, indices.data());
      encodeBmpRleRow(indices.data(), src->Width(), bits_, encoded);
      // The end-of-bitmap pair 0 1 follows the last row written, which is image row 0.
      if (y == 0) encoded.insert(encoded.end(), {0, 1});
      if (!put(encoded.data(), encoded.size()) || !rows.rowDone()) return false;
    }
    return true;
  }

  bool writeTrueColour() {
    // True colour has no palette, so the pixels start directly after the headers.
    pixelOffset_ = stream_.Position() - start_;
    const int width = source_->Width();
    RowContext ctx;
    ctx.palette = source_->PaletteBuffer();
    std::vector<TRGB> rgb(static_cast<size_t>(width));
    const TIEBitmap* alpha = source_->AlphaChannelOpt();
    return writeRows([&](int y, uint8_t* row) {
      // At 24 bits the converter writes straight into the row buffer. At 32 bits it goes through
      // rgb, and a fourth byte carries the alpha, or 255 when the source has none.
      if (bits_ == 24) return rowToRGB24(source_->PixelFormat(), source_->Scanline(y), reinterpret_cast<TRGB*>(row), width, ctx);
      rowToRGB24(source_->PixelFormat(), source_->Scanline(y), rgb.data(), width, ctx);
      const uint8_t* a = alpha ? alpha->Scanline(y) : nullptr;
      for (int x = 0; x < width; ++x) {
        const TRGB c = rgb[size_t(x)];
        uint8_t* p = row + 4 * x;
        p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = a ? a[x] : 255;
      }
    });
  }

  // File size and pixel offset into the file header, the image size into the info header.
  void completeHeaders() {
    // The file size is patched at offset 2 and the pixel offset at 10. The image size at info
    // header offset 20, the file size less the pixel offset, is skipped for the core header. The
    // final seek leaves the stream after the pixel data.
    const int64_t end = stream_.Position();
    uint8_t value[4];
    auto patch = [&](int64_t at, uint32_t v) {
      storeLE32(value, v);
      return stream_.Seek(start_ + at) && put(value, 4);
    };
    const bool ok = patch(2, uint32_t(end - start_)) && patch(10, uint32_t(pixelOffset_)) &&
                    (core_ || patch(kBmpFileHeaderSize + 20, uint32_t(end - start_ - pixelOffset_))) && stream_.Seek(end);
    if (!ok) progress_.fail("cannot write the bitmap");
  }

  TIEStream& stream_;
  TIOParams& params_;
  TProgressRec& progress_;
  const TIEBitmap* source_;
  // Owns the flattened copy so that source_ stays valid while it is in use.
  std::unique_ptr<TIEBitmap> merged_;
  int bits_ = 24;
  bool core_ = false;
  bool rle_ = false;
  int headerSize_ = 40;
  size_t stride_ = 0;
  int64_t start_ = 0;
  int64_t pixelOffset_ = 0;
};

}  // namespace

// The second parameter is not used.
bool BMPWritesPixelFormat(TIEPixelFormat format, bool) {
  return format == ie1g || format == ie8p || format == ie8g || format == ie24RGB;
}

void BMPWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress) {
  BmpWriter(Stream, Bitmap, IOParams, Progress).write();
}

}  // namespace vm
