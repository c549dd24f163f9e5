// Reads Windows icons and cursors: a directory of images, each a PNG stream or a bitmap
// without file header whose info header counts the colour ("XOR") rows and the transparency
// ("AND") rows together, so its height is twice the image's.
//
// The transparency bits become the alpha channel; palette icons also show ICO_Background
// (CUR_Background) under transparent pixels. An index outside the directory fails.
#include <algorithm>
#include <cstring>
#include <vector>

#include "image/checked_size.h"
#include "image/mask.h"
#include "io/codecs/bmp/bmp_format.h"
#include "io/codecs/png/png_format.h"
#include "io/codecs/common/packed_indices.h"
#include "io/codecs/common/row_progress.h"

namespace vm {
namespace {

// An image starting with these 8 bytes is a PNG stream.
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Only the first 16 directory entries are recorded in ICO_Sizes and ICO_BitCount.
constexpr int kMaxListedEntries = 16;

// One 16-byte directory entry: four single bytes, two 16-bit fields and two 32-bit fields.
struct IconEntry {
  int width = 0;  // the stored byte: 0 means 256
  int height = 0;
  int colourCount = 0;
  int planes = 0;  // a cursor's hot spot x
  int bitCount = 0;  // a cursor's hot spot y
  uint32_t offset = 0;
};

// Read errors are not checked here; callers test in_.ok() afterwards.
IconEntry readEntry(StreamReader& in) {
  IconEntry e;
  e.width = in.u8();
  e.height = in.u8();
  e.colourCount = in.u8();
  in.u8();  // reserved
  e.planes = in.u16le();
  e.bitCount = in.u16le();
  in.u32le();  // bytes in resource
  e.offset = in.u32le();
  return e;
}

// Bits for a colour count: log2 of a power of two, else the highest set bit's index + 1.
int bitsForColours(int colours) {
  // For example, 16 gives 4, 5 gives 3, and 0 or 1 gives 0, which describeImage treats as no bit
  // count. A stored count is at most 255, so the loop ends by 8.
  int bits = 0;
  while ((1 << bits) < colours) ++bits;
  return bits;
}

// Shared by IconReader, which fills it, and IconDecoder, which reads it through a reference.
struct IconImage {
  bool cursor = false;
  int width = 0, height = 0, bits = 0;
  std::array<TRGB, 256> palette{};
  TRGB background{255, 255, 255};
};

class IconDecoder {
 public:
  IconDecoder(StreamReader& in, TIEBitmap& bitmap, const IconImage& image, TProgressRec& progress)
      : in_(in), bitmap_(bitmap), im_(image), progress_(progress), mask_(image.width, image.height, 8) {
    mask_.Fill(255);
  }

  // Reads the colour and transparency rows into the bitmap and the mask; false on failure.
  bool decode() {
    // The colour rows are padded at the image's bit count, the AND rows at 1 bit.
    const int64_t stride = bmpRowBytes(im_.width, im_.bits), andStride = bmpRowBytes(im_.width, 1);
    const auto colourBytes = checkedMul(uint64_t(stride), uint64_t(im_.height));
    const auto andBytes = checkedMul(uint64_t(andStride), uint64_t(im_.height));
    // An overflowing size, or colour rows longer than the remaining stream, fails before anything
    // is allocated.
    if (!colourBytes || !andBytes || *colourBytes > uint64_t(in_.remaining()))
      return progress_.fail("the icon's pixel data is truncated"), false;
    std::vector<uint8_t> colour(*colourBytes);
    in_.read(colour.data(), colour.size());
    // Deep images may leave out the transparency rows; palette images need them.
    const bool haveAnd = *andBytes <= uint64_t(in_.remaining());
    if (!haveAnd && im_.bits <= 8) return progress_.fail("the icon's transparency rows are truncated"), false;
    std::vector<uint8_t> andBits(haveAnd ? *andBytes : 0);
    in_.read(andBits.data(), andBits.size());

    bool alphaAllZero = true;
    std::vector<uint8_t> indices(size_t(im_.width));
    RowProgress rows(progress_, im_.height);
    for (int y = 0; y < im_.height; ++y) {
      // Rows are stored bottom first, so output row y comes from stored row height - 1 - y.
      const int stored = im_.height - 1 - y;
      const uint8_t* src = colour.data() + size_t(stored) * size_t(stride);
      const uint8_t* andRow = haveAnd ? andBits.data() + size_t(stored) * size_t(andStride) : nullptr;
      uint8_t* maskRow = mask_.Scanline(y);
      uint8_t* dst = bitmap_.Scanline(y);
      // AND bits are read most significant bit first. With no AND rows, no pixel is transparent.
      auto transparent = [&](int x) { return andRow && (andRow[x >> 3] & (0x80 >> (x & 7))); };
      switch (im_.bits) {
        case 1: {
          std::memcpy(dst, src, packedBytes(size_t(im_.width), 1));
          const bool whiteBackground = im_.background == TRGB{255, 255, 255};
          for (int x = 0; x < im_.width; ++x) {
            if (!transparent(x)) continue;
            maskRow[x] = 0;
            // Transparent pixels show the background as black or white, inverting ones its opposite.
            const bool bit = (src[x >> 3] & (0x80 >> (x & 7))) != 0;
            const uint8_t m = uint8_t(0x80 >> (x & 7));
            // With a white background a transparent pixel's bit is flipped (0 becomes 1, 1 becomes
            // 0); with any other background it stays as stored.
            dst[x >> 3] = bit != whiteBackground ? dst[x >> 3] | m : dst[x >> 3] & uint8_t(~m);
          }
          break;
        }
        case 4:
        case 8:
          unpackIndices(src, im_.bits, im_.width, indices.data());
          for (int x = 0; x < im_.width; ++x) {
            const bool clear = transparent(x);
            if (clear) maskRow[x] = 0;
            // Native 8-bit output keeps the index even where transparent, and the mask carries the
            // transparency. RGB output shows the background there instead.
            if (bitmap_.PixelFormat() == ie8p) dst[x] = indices[size_t(x)];
            else reinterpret_cast<TRGB*>(dst)[x] = clear ? im_.background : im_.palette[indices[size_t(x)]];
          }
          break;
        case 24:
          // 24-bit rows are copied byte for byte, and only the mask takes the AND bits.
          std::memcpy(dst, src, size_t(im_.width) * 3);
          for (int x = 0; x < im_.width; ++x)
            if (transparent(x)) maskRow[x] = 0;
          break;
        default:  // 32
          for (int x = 0; x < im_.width; ++x) {
            // Each 4-byte pixel gives the first three bytes as colour and the fourth as the mask
            // value.
            reinterpret_cast<TRGB*>(dst)[x] = TRGB{src[4 * x], src[4 * x + 1], src[4 * x + 2]};
            maskRow[x] = src[4 * x + 3];
            alphaAllZero = alphaAllZero && src[4 * x + 3] == 0;
          }
      }
      // A false from the row progress stops decoding and leaves the mask unattached.
      if (!rows.rowDone()) return false;
    }
    // 32-bit icons without alpha values take their transparency from the AND rows.
    if (im_.bits == 32 && alphaAllZero && haveAnd)
      for (int y = 0; y < im_.height; ++y) {
        // Same bottom-first order as above: a set bit gives 0 (transparent), a clear bit 255.
        const uint8_t* andRow = andBits.data() + size_t(im_.height - 1 - y) * size_t(andStride);
        for (int x = 0; x < im_.width; ++x) mask_.Scanline(y)[x] = andRow[x >> 3] & (0x80 >> (x & 7)) ? 0 : 255;
      }
    return true;
  }

  const TIEMask& mask() const { return mask_; }
  // True when every mask value is 255. decode then attaches no alpha to icons.
  bool maskOpaque() const {
    for (int y = 0; y < mask_.Height(); ++y) {
      const uint8_t* row = mask_.Scanline(y);
      if (std::any_of(row, row + mask_.Width(), [](uint8_t v) { return v != 255; })) return false;
    }
    return true;
  }

 private:
  StreamReader& in_;
  TIEBitmap& bitmap_;
  const IconImage& im_;
  TProgressRec& progress_;
  TIEMask mask_;
};

class IconReader {
 public:
  IconReader(TIEStream& stream, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress, bool preview, bool cursor)
      : stream_(stream), in_(stream), bitmap_(bitmap), params_(params), progress_(progress), preview_(preview) {
    image_.cursor = cursor;
    image_.background = cursor ? params.CUR_Background : params.ICO_Background;
  }

  void read() {
    // Directory offsets are relative to this position.
    const int64_t start = in_.position();
    IconEntry entry;
    int count = 0;
    // A resource has no directory and count stays 0. A cursor resource starts with its two 16-bit
    // hot spot values, and the info header follows.
    if (params_.IsResource) {
      if (image_.cursor) {
        params_.CUR_XHotSpot = in_.u16le();
        params_.CUR_YHotSpot = in_.u16le();
      }
    } else {
      uint8_t header[6];
      in_.read(header, sizeof header);
      if (!image_.cursor && header[0] == 'B' && header[1] == 'M') {
        // A bitmap saved under an icon's name.
        in_.seek(start);
        BmpSource source;
        source.dataLength = stream_.Size() - start;
        return readBmp(stream_, bitmap_, params_, progress_, preview_, source);
      }
      // The directory header is 6 bytes, with the image count as a little-endian 16-bit value at
      // byte 4.
      count = header[4] | header[5] << 8;
      if (!in_.ok()) return progress_.fail("the icon directory is truncated");
      const int index = image_.cursor ? params_.CUR_ImageIndex : params_.ICO_ImageIndex;
      // With a count of 0 every index fails here.
      if (index < 0 || index >= count)
        return progress_.fail("image " + std::to_string(index) + " is not in the directory of " + std::to_string(count));
      params_.SetImageCount(count);
      if (!readDirectory(count, index, entry)) return;
      if (!in_.seek(start + entry.offset)) return progress_.fail("invalid icon image offset");
    }

    // These 40 bytes are either the start of a PNG stream or a 40-byte info header. For PNG the
    // stream is moved back so the PNG reader sees the signature.
    uint8_t header[40];
    if (!in_.read(header, sizeof header)) return progress_.fail("the icon image header is truncated");
    if (std::memcmp(header, kPngSignature, sizeof kPngSignature) == 0 && !image_.cursor) {
      in_.seek(in_.position() - int64_t(sizeof header));
      PNGReadStream(stream_, bitmap_, params_, progress_, preview_);
      // Set after PNGReadStream returns, so the reported count is the directory's. Cursors never
      // take this path.
      params_.SetImageCount(count);
      return;
    }
    const BmpInfo info = parseInfoHeader40(header);
    if (params_.IsResource) params_.SetImageCount(1);
    if (!describeImage(info, entry, params_.IsResource)) return;
    if (!readPalette(entry)) return;
    // A preview stops once the size, depth and palette parameters are filled.
    if (preview_) return;
    decode();
  }

 private:
  // Fills ImageCount, ICO_Sizes and ICO_BitCount (icons) or the hot spot (cursors) and finds
  // the entry of the image to read.
  bool readDirectory(int count, int index, IconEntry& chosen) {
    if (!image_.cursor) {
      params_.ICO_Sizes.fill(TIOICOSize{});
      params_.ICO_BitCount.fill(0);
    }
    // Cursors read entries only up to the index. Icons read at least the first 16, or all entries
    // when there are fewer, and on to the index. For count 20, index 3 gives last 15 and index 18
    // gives last 18.
    const int last = image_.cursor ? index : std::max(index, std::min(count, kMaxListedEntries) - 1);
    for (int i = 0; i <= last; ++i) {
      const IconEntry e = readEntry(in_);
      if (!in_.ok()) return progress_.fail("the icon directory is truncated"), false;
      if (i == index) chosen = e;
      if (image_.cursor || i >= kMaxListedEntries) continue;
      params_.ICO_Sizes[size_t(i)] = TIOICOSize{e.width == 0 ? 256 : e.width, e.height == 0 ? 256 : e.height};
      // For example, an entry with no bit count and a colour count of 16 is listed as 4 bits; one
      // with neither is listed as 24.
      params_.ICO_BitCount[size_t(i)] = e.bitCount != 0 ? e.bitCount : e.colourCount != 0 ? bitsForColours(e.colourCount) : 24;
    }
    if (image_.cursor) {
      params_.CUR_XHotSpot = chosen.planes;
      params_.CUR_YHotSpot = chosen.bitCount;
    }
    return true;
  }

  // Bit count, size, resolution and depth parameters of the image.
  bool describeImage(const BmpInfo& info, const IconEntry& entry, bool resource) {
    // A resolution below 1 dpi, including an absent one, falls back to the global default.
    const int dpiX = dpiFromPelsPerMeter(info.xPelsPerMeter), dpiY = dpiFromPelsPerMeter(info.yPelsPerMeter);
    params_.SetDpiX(dpiX >= 1 ? dpiX : IEGlobalSettings().DefaultDPIX);
    params_.SetDpiY(dpiY >= 1 ? dpiY : IEGlobalSettings().DefaultDPIY);

    int bits = info.bitCount;
    // The entry's bit count is consulted only for icons, since in cursors that field holds the hot
    // spot.
    if (bits == 0 && !image_.cursor) bits = entry.bitCount;
    if (bits == 0) bits = bitsForColours(entry.colourCount);
    if (bits == 0) return progress_.fail("the icon image has no bit count"), false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
      return progress_.fail("unsupported icon bit count " + std::to_string(bits)), false;
    image_.bits = bits;
    // Icons deeper than 8 bits report 8 bits per sample with 3 or 4 samples. Cursors report their
    // bit count as one sample, for example 32 bits and 1 sample.
    params_.BitsPerSample = image_.cursor || bits <= 8 ? bits : 8;
    params_.SamplesPerPixel = image_.cursor || bits <= 8 ? 1 : bits == 32 ? 4 : 3;

    // The header's height counts colour and AND rows together, so it is halved.
    const int64_t headerWidth = info.width, headerHeight = info.height / 2;
    int64_t width = entry.width, height = entry.height;
    if (resource) {
      width = headerWidth;
      height = headerHeight;
    } else if (image_.cursor) {
      width = width == 0 ? 256 : width;
      height = height == 0 ? 256 : height;
    } else {
      if (width == 0) width = headerWidth;
      if (height == 0) height = headerHeight;
      // An entry that disagrees with a nonzero header width gives way when the header is under
      // 2048: entry 32 with header 48 by 96 becomes 48 by 48.
      if (entry.width != 0 && headerWidth != 0 && entry.width != headerWidth && headerWidth < 2048 && info.height < 2048) {
        width = headerWidth;
        height = headerHeight;
      }
    }
    if (!withinPixelBudget(width, height)) return progress_.failOverLimit(width, height), false;
    image_.width = int(width);
    image_.height = int(height);
    params_.Width = params_.OriginalWidth = image_.width;
    params_.Height = params_.OriginalHeight = image_.height;
    if (resource && !image_.cursor) params_.ICO_Sizes[0] = TIOICOSize{image_.width, image_.height};
    return true;
  }

  // Icons store 2^bits entries at 8 bits or less; cursors as many as their colour count says.
  bool readPalette(const IconEntry& entry) {
    params_.ColorMap.clear();
    int64_t colours = 0;
    // For a cursor, a colour count of 255 means 256 and 0 falls back to 2^bits for palette images;
    // deeper cursors read no palette. Each entry is 4 bytes, of which the first three are kept.
    if (image_.cursor) colours = entry.colourCount == 255 ? 256 : entry.colourCount != 0 ? entry.colourCount : image_.bits <= 8 ? 1 << image_.bits : 0;
    else if (image_.bits <= 8) colours = 1 << image_.bits;
    if (colours > 256) colours = 0;
    for (int i = 0; i < colours; ++i) {
      uint8_t e[4];
      in_.read(e, 4);
      image_.palette[size_t(i)] = TRGB{e[0], e[1], e[2]};
    }
    // Checked once after the loop, so a short read anywhere in the palette fails here.
    if (!in_.ok()) return progress_.fail("the icon's palette is truncated"), false;
    params_.ColorMap.assign(image_.palette.begin(), image_.palette.begin() + colours);
    return true;
  }

  TIEPixelFormat pixelFormat() const {
    if (image_.bits == 1) return ie1g;
    // Palette icons keep their indices only when NativePixelFormat is set; cursors and deeper
    // images become 24-bit RGB.
    if (!image_.cursor && params_.NativePixelFormat && image_.bits <= 8) return ie8p;
    return ie24RGB;
  }

  void decode() {
    const TIEPixelFormat format = pixelFormat();
    if (!bitmap_.Allocate(image_.width, image_.height, format)) return progress_.fail("not enough memory for the icon image");
    // All 256 entries are copied, including unread ones, which stay zeroed.
    if (format == ie8p) std::copy(image_.palette.begin(), image_.palette.end(), bitmap_.PaletteBuffer());
    IconDecoder decoder(in_, bitmap_, image_, progress_);
    if (!decoder.decode()) return;
    // Cursors always receive the mask; icons only when some pixel is not fully opaque.
    if (image_.cursor || !decoder.maskOpaque()) bitmap_.CopyFromTIEMask(decoder.mask());
  }

  TIEStream& stream_;
  StreamReader in_;
  TIEBitmap& bitmap_;
  TIOParams& params_;
  TProgressRec& progress_;
  bool preview_;
  IconImage image_;
};

}  // namespace

void ICOReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview) {
  IconReader(Stream, Bitmap, IOParams, Progress, Preview, false).read();
}

void CURReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview) {
  IconReader(Stream, Bitmap, IOParams, Progress, Preview, true).read();
}

}  // namespace vm
