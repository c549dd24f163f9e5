// Reads Windows bitmaps: every info-header variant, 1, 2, 4, 8, 16, 24 and 32 bits, bit
// fields, RLE4 and RLE8, bottom-up and top-down rows.
//
// Palette images become ie24RGB (ie8p with NativePixelFormat); a black-and-white 1-bit image
// becomes ie1g. Palette indices past the file's palette give black. Everything read from the
// headers is checked before it is used: the size against the pixel budget, the bit count and
// compression against what can be decoded, the RLE data against what the stream holds.
#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "image/checked_size.h"
#include "image/row_convert.h"
#include "io/codecs/bmp/bmp_format.h"
#include "io/codecs/bmp/bmp_rle.h"
#include "io/codecs/common/bilevel.h"
#include "io/codecs/common/bit_fields.h"
#include "io/codecs/common/little_endian.h"
#include "io/codecs/common/packed_indices.h"
#include "io/codecs/common/row_progress.h"

namespace vm {
namespace {

// Masks used without bit fields: 16-bit pixels as three 5-bit channels, 32-bit pixels as 8-bit
// channels with alpha in the top byte.
constexpr std::array<uint32_t, 4> kDefault16Masks = {0x7C00, 0x03E0, 0x001F, 0};
constexpr std::array<uint32_t, 4> kDefault32Masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};

// What the headers describe.
struct BmpLayout {
  // The info header as read; the fields below are derived from it.
  BmpInfo info;
  std::array<TRGB, 256> palette{};  // entries past the file's palette stay black
  int paletteCount = 0;
  // Width and height as ints, set only after the pixel-budget check; height is always the positive
  // row count.
  int width = 0;
  int height = 0;
};

// The bit count and compression pairs the decoder handles; compression 6 is accepted for 16 and 32
// bits, and any other bit count is refused.
bool decodable(int bits, uint32_t compression) {
  switch (bits) {
    case 1:
    case 2: return compression == kBmpRgb;
    case 4: return compression == kBmpRgb || compression == kBmpRle4;
    case 8: return compression == kBmpRgb || compression == kBmpRle8;
    case 16:
    case 32: return compression == kBmpRgb || compression == kBmpBitFields || compression == 6;  // 6: with alpha
    case 24: return compression == kBmpRgb;
    default: return false;
  }
}

// Bits per sample and samples per pixel of each bit count.
std::pair<int, int> sampleLayout(int bits) {
  // 16-bit pixels are reported as 3 samples of 5 bits; palette images report their index width as
  // one sample.
  switch (bits) {
    case 16: return {5, 3};
    case 24: return {8, 3};
    case 32: return {8, 4};
    default: return {bits, 1};
  }
}

// Palette: 3-byte entries after a core header (2^bits of them), 4-byte entries otherwise (the
// colours-used count; above 256 or 0 meaning 2^bits).
bool readPalette(StreamReader& in, BmpLayout& layout) {
  // Images above 8 bits have no palette. A 40-byte header at 8 bits with 0 colours used reads 256
  // entries of 4 bytes, and with 16 reads 16. A core header at 4 bits always reads 16 entries of 3
  // bytes. The count never exceeds 256, so it fits the palette array. Reads are not checked one by
  // one; a short palette shows up in the final ok().
  const BmpInfo& info = layout.info;
  if (info.bitCount > 8) return true;
  const bool core = info.headerSize == 12;
  uint32_t count = core ? 0 : info.coloursUsed;
  if (count > 256) count = 0;
  if (count == 0) count = 1u << info.bitCount;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t entry[4];
    in.read(entry, core ? 3 : 4);
    layout.palette[i] = TRGB{entry[0], entry[1], entry[2]};
  }
  layout.paletteCount = int(count);
  return in.ok();
}

// Masks that follow the header: red, green and blue, and for 32 bits alpha when the pixel data
// leaves room for it (a 40-byte header's bit fields have only three).
void readMasksAfterHeader(StreamReader& in, BmpInfo& info, int64_t start, uint32_t pixelOffset) {
  for (int i = 0; i < 3; ++i) info.masks[size_t(i)] = in.u32le();
  // Positions count from start. With a file header, a 40-byte info header and three masks, the
  // reader stands at 66: a pixel offset of 66 leaves no room and alpha stays 0, while an offset of
  // 70 reads it.
  const int64_t afterAlpha = in.position() + 4 - start;
  if (info.bitCount == 32 && (pixelOffset == 0 || afterAlpha <= int64_t(pixelOffset))) info.masks[3] = in.u32le();
}

// Writes decoded pixels into an already allocated bitmap. Rows come either from readRows or, for
// RLE, through the BmpIndexSink callbacks. The layout is held by reference and must outlive the
// decoder.
class BmpDecoder : private BmpIndexSink {
 public:
  BmpDecoder(TIEStream& stream, TIEBitmap& bitmap, const BmpLayout& layout, TProgressRec& progress)
      : stream_(stream), bitmap_(bitmap), l_(layout), info_(layout.info), progress_(progress), rows_(progress, layout.height) {
    ctx_.palette = l_.palette.data();
  }

  // Only bit counts of 16 and above use these masks. The alpha mask applies only when alpha is
  // wanted, and grey16_ is set when any colour mask's bits() is 32.
  void setChannels(const std::array<uint32_t, 4>& masks, bool withAlpha) {
    for (size_t i = 0; i < 3; ++i) channels_[i] = ChannelMask(masks[i]);
    alpha_ = withAlpha ? ChannelMask(masks[3]) : ChannelMask();
    withAlpha_ = withAlpha;
    for (const auto& c : channels_) grey16_ = grey16_ || c.bits() == 32;
  }
  void setInvertBits(bool invert) { invertBits_ = invert; }

  void readRows() {
    // The stride is the row length padded to 4 bytes, while pixelBytes is the data the row
    // actually needs. Width 3 at 24 bits gives (72 + 31) / 32 x 4 = 12 and 9, so a row cut after 9
    // bytes is still complete.
    const int64_t stride = bmpRowBytes(l_.width, info_.bitCount);
    const size_t pixelBytes = packedBytes(size_t(l_.width), info_.bitCount);
    // Rows already in the bitmap's layout are read straight into it.
    const TIEPixelFormat format = bitmap_.PixelFormat();
    const int bits = info_.bitCount;
    // Direct reads need the scanline length to equal the file's stride exactly; other rows go
    // through raw and convertRow.
    const bool direct = bitmap_.RowLen() == stride &&
                        ((format == ie24RGB && bits == 24) || (format == ie1g && bits == 1) || (format == ie8p && bits == 8));
    std::vector<uint8_t> raw(direct ? 0 : size_t(stride));
    if (bitmap_.PixelFormat() != ie16g) rgb_.resize(size_t(l_.width));
    indices_.resize(size_t(l_.width));
    for (int i = 0; i < l_.height; ++i) {
      const int y = rowOf(i);
      uint8_t* dst = direct ? bitmap_.Scanline(y) : raw.data();
      // On a short row, the rest of the row is zeroed and what was read is still converted before
      // failing, so earlier rows and the partial row stay in the bitmap.
      const size_t got = stream_.Read(dst, size_t(stride));
      if (got < pixelBytes) {
        std::memset(dst + got, 0, size_t(stride) - got);
        if (!direct) convertRow(raw.data(), y);
        return progress_.fail("the bitmap's pixel data is truncated");
      }
      if (!direct) convertRow(raw.data(), y);
      else if (invertBits_) invertRow(dst);
      // When rowDone returns false, reading stops without recording a failure.
      if (!rows_.rowDone()) return;
    }
  }

  void readRle(std::span<const uint8_t> data) {
    // Pixels that no run reaches are index 0, or black.
    bitmap_.Fill(0);  // pixels no run reaches are index 0, or black
    decodeBmpRle(data, info_.bitCount, l_.width, l_.height, *this);
  }

  // Keeps the alpha plane only when its values differ and are not all 0.
  void settleAlpha() {
    if (!withAlpha_) return;
    // All 255 means the image is opaque, and all 0 would hide the whole image, so in either case
    // the plane is dropped.
    if (!anyAlphaBelow255_ || !anyAlphaAbove0_) bitmap_.RemoveAlphaChannel(false);
  }

 private:
  // Bottom-up files store the last row first: with a height of 4, stored row 1 lands on y = 2.
  int rowOf(int storedRow) const { return info_.topDown() ? storedRow : l_.height - 1 - storedRow; }

  void invertRow(uint8_t* row) const {
    for (size_t i = 0, n = packedBytes(size_t(l_.width), 1); i < n; ++i) row[i] = uint8_t(~row[i]);
  }

  // ie8p bitmaps keep the indices; other bitmaps get colours looked up through ctx_.palette.
  void putIndices(int y, int x, const uint8_t* indices, int count) {
    uint8_t* row = bitmap_.Scanline(y);
    if (bitmap_.PixelFormat() == ie8p) std::copy(indices, indices + count, row + x);
    else rowToRGB24(ie8p, indices, reinterpret_cast<TRGB*>(row) + x, count, ctx_);
  }

  void convertRow(const uint8_t* raw, int y) {
    switch (info_.bitCount) {
      case 1:
      case 2:
      case 4:
        unpackIndices(raw, info_.bitCount, l_.width, indices_.data());
        return putIndices(y, 0, indices_.data(), l_.width);
      case 8: return putIndices(y, 0, raw, l_.width);
      case 16: return convert16(raw, y);
      default: return convert32(raw, y);
    }
  }

  // ie16g bitmaps keep the raw 16-bit value; grey16_ bitmaps use its high byte as grey; otherwise
  // each colour mask extracts its channel.
  void convert16(const uint8_t* raw, int y) {
    uint8_t* row = bitmap_.Scanline(y);
    for (int x = 0; x < l_.width; ++x) {
      const uint16_t v = loadLE16(raw + 2 * x);
      if (bitmap_.PixelFormat() == ie16g) {
        reinterpret_cast<uint16_t*>(row)[x] = v;
      } else if (grey16_) {
        const uint8_t high = uint8_t(v >> 8);
        rgb_[size_t(x)] = TRGB{high, high, high};
      } else {
        // TRGB is built blue first, so the masks (red, green, blue) are used in reverse; with the
        // default masks, 0x7C00 gives red.
        rgb_[size_t(x)] = TRGB{channels_[2](v), channels_[1](v), channels_[0](v)};
      }
    }
    if (bitmap_.PixelFormat() != ie16g) std::copy(rgb_.begin(), rgb_.end(), reinterpret_cast<TRGB*>(row));
  }

  void convert32(const uint8_t* raw, int y) {
    TRGB* row = reinterpret_cast<TRGB*>(bitmap_.Scanline(y));
    uint8_t* alphaRow = withAlpha_ ? bitmap_.AlphaChannel()->Scanline(y) : nullptr;
    for (int x = 0; x < l_.width; ++x) {
      const uint32_t v = loadLE32(raw + 4 * x);
      row[x] = TRGB{channels_[2](v), channels_[1](v), channels_[0](v)};
      if (alphaRow) {
        // Every alpha value is tracked so that settleAlpha can tell whether the plane is all 255
        // or all 0.
        const uint8_t a = alpha_(v);
        alphaRow[x] = a;
        anyAlphaBelow255_ = anyAlphaBelow255_ || a != 255;
        anyAlphaAbove0_ = anyAlphaAbove0_ || a != 0;
      }
    }
  }

  // BmpIndexSink
  void put(int row, int x, const uint8_t* indices, int count) override { putIndices(rowOf(row), x, indices, count); }
  bool rowDone(int) override { return rows_.rowDone(); }

  TIEStream& stream_;
  TIEBitmap& bitmap_;
  const BmpLayout& l_;
  const BmpInfo& info_;
  TProgressRec& progress_;
  RowProgress rows_;
  RowContext ctx_;
  std::array<ChannelMask, 3> channels_;
  ChannelMask alpha_;
  bool withAlpha_ = false, grey16_ = false, invertBits_ = false;
  bool anyAlphaBelow255_ = false, anyAlphaAbove0_ = false;
  std::vector<TRGB> rgb_;
  std::vector<uint8_t> indices_;
};

// A 1-bit image whose two palette entries classify as black and white becomes ie1g. Other palette
// images become ie8p only with NativePixelFormat, and 16-bit images become ie16g only when native
// and grey16; everything else becomes ie24RGB.
TIEPixelFormat pixelFormatFor(const BmpLayout& layout, BilevelPalette bilevel, bool grey16, bool native) {
  switch (layout.info.bitCount) {
    case 1:
      if (bilevel != BilevelPalette::Colours) return ie1g;
      return native ? ie8p : ie24RGB;
    case 2:
    case 4:
    case 8: return native ? ie8p : ie24RGB;
    case 16: return native && grey16 ? ie16g : ie24RGB;
    default: return ie24RGB;
  }
}

}  // namespace

// Steps run in this order: file header, info header, masks, palette, parameters, budget and layout
// checks, then (except in preview) seek, allocate and decode. A failure at any step reports
// through progress and returns.
void readBmp(TIEStream& stream, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress, bool preview,
             const BmpSource& source) {
  StreamReader in(stream);
  const int64_t start = in.position();
  uint32_t fileSize = 0, pixelOffset = 0;
  if (source.hasFileHeader) {
    if (in.u16le() != kBmpMagic) return progress.fail("not a Windows bitmap");
    fileSize = in.u32le();
    in.u32le();  // reserved
    pixelOffset = in.u32le();
  }
  // The data length is, in order of preference, the caller's length, the file header's size, or
  // for a resource the rest of the stream.
  const int64_t dataLength = source.dataLength >= 0 ? source.dataLength : source.hasFileHeader ? int64_t(fileSize) : stream.Size() - start;

  BmpLayout layout;
  BmpInfo& info = layout.info;
  // A stream still readable here means the size field itself was rejected; otherwise the header
  // ran out.
  if (!readBmpInfoHeader(in, info)) return progress.fail(in.ok() ? "invalid bitmap header size" : "the bitmap header is truncated");
  // Masks after the header are read only for bit fields at 16 or 32 bits whose header did not
  // carry them.
  if (info.compression == kBmpBitFields && !info.headerHasMasks && (info.bitCount == 16 || info.bitCount == 32))
    readMasksAfterHeader(in, info, start, pixelOffset);
  if (!readPalette(in, layout)) return progress.fail("the bitmap's palette is truncated");

  params.BMP_Version = info.version;
  params.BMP_Compression = info.compression == kBmpRle8 || info.compression == kBmpRle4 ? ioBMP_RLE : ioBMP_UNCOMPRESSED;
  params.ColorMap.assign(layout.palette.begin(), layout.palette.begin() + layout.paletteCount);
  params.SetImageCount(1);
  const bool core = info.headerSize == 12;
  // Core headers carry no resolution, and 0 falls back to the defaults; 3780 pixels per metre
  // gives 3780 / 100 x 2.54 = 96.012, or 96 dpi.
  const int dpiX = core ? 0 : dpiFromPelsPerMeter(info.xPelsPerMeter), dpiY = core ? 0 : dpiFromPelsPerMeter(info.yPelsPerMeter);
  params.SetDpiX(dpiX != 0 ? dpiX : IEGlobalSettings().DefaultDPIX);
  params.SetDpiY(dpiY != 0 ? dpiY : IEGlobalSettings().DefaultDPIY);

  // The size is checked against the budget before it is narrowed to int.
  if (!withinPixelBudget(info.width, info.absHeight())) return progress.failOverLimit(info.width, info.absHeight());
  if (!decodable(info.bitCount, info.compression))
    return progress.fail("unsupported bitmap layout: " + std::to_string(info.bitCount) + " bits with compression " +
                         std::to_string(info.compression));
  layout.width = int(info.width);
  layout.height = int(info.absHeight());
  params.Width = params.OriginalWidth = layout.width;
  params.Height = params.OriginalHeight = layout.height;
  std::tie(params.BitsPerSample, params.SamplesPerPixel) = sampleLayout(info.bitCount);
  // A preview returns with the parameters filled, before any pixel data is read.
  if (preview) return;

  // The pixel offset counts from the file header: an offset of 54 seeks to start + 54. Without an
  // offset, reading continues right after the palette.
  if (pixelOffset != 0) in.seek(start + pixelOffset);
  if (!in.ok()) return progress.fail("the bitmap's pixel data is missing");

  const bool comp3 = info.compression == kBmpBitFields;
  const auto& masks = comp3 ? info.masks : info.bitCount == 16 ? kDefault16Masks : kDefault32Masks;
  // Classification uses the first two palette entries, even for images that are not 1-bit.
  const BilevelPalette bilevel = classifyBilevelPalette(layout.palette[0], layout.palette[1]);
  bool grey16 = false;
  if (info.bitCount == 16)
    for (size_t i = 0; i < 3; ++i) grey16 = grey16 || ChannelMask(masks[i]).bits() == 32;
  const TIEPixelFormat format = pixelFormatFor(layout, bilevel, grey16, params.NativePixelFormat);
  if (!bitmap.Allocate(layout.width, layout.height, format))
    return progress.fail("not enough memory for a " + std::to_string(layout.width) + " x " + std::to_string(layout.height) + " image");
  if (format == ie8p) {
    std::copy(layout.palette.begin(), layout.palette.end(), bitmap.PaletteBuffer());
    bitmap.SetPaletteUsed(layout.paletteCount);
  }

  BmpDecoder decoder(stream, bitmap, layout, progress);
  // Alpha is read only for 32-bit pixels, and only when BMP_HandleTransparency asks for it.
  if (info.bitCount >= 16) decoder.setChannels(masks, info.bitCount == 32 && params.BMP_HandleTransparency);
  // With a white-then-black palette, index 0 is white, so ie1g rows read directly are inverted.
  decoder.setInvertBits(format == ie1g && bilevel == BilevelPalette::WhiteBlack);
  if (info.compression == kBmpRle8 || info.compression == kBmpRle4) {
    // The RLE data runs to the end of the bitmap's data, and never past the stream's end.
    const int64_t used = in.position() - start;
    const int64_t available = std::max<int64_t>(stream.Size() - in.position(), 0);
    const int64_t declared = dataLength > used ? dataLength - used : int64_t(info.imageSize);
    std::vector<uint8_t> data(size_t(declared > 0 ? std::min(declared, available) : available));
    in.read(data.data(), data.size());
    decoder.readRle(data);
  } else {
    decoder.readRows();
  }
  // Runs after both row paths, so the alpha decision sees every pixel that was read.
  decoder.settleAlpha();
}

void BMPReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview) {
  BmpSource source;
  // Resources carry no file header, so reading starts at the info header.
  source.hasFileHeader = !IOParams.IsResource;
  readBmp(Stream, Bitmap, IOParams, Progress, Preview, source);
}

}  // namespace vm
