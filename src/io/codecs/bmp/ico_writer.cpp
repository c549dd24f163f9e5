// Writes Windows icons: one image per requested size (ICO_Sizes with ICO_BitCount), each the
// bitmap resampled to that size and stored as a bitmap without file header: the info header
// (height doubled), the palette, the colour rows and the 1-bit transparency rows.
//
// Palette images keep entry 0 (black) for transparent pixels; 24-bit images have only the
// transparency rows; 32-bit images also store each pixel's alpha.
#include <algorithm>
#include <memory>
#include <vector>

#include "image/row_convert.h"
#include "io/codecs/bmp/bmp_format.h"
#include "io/codecs/common/little_endian.h"
#include "io/codecs/common/packed_indices.h"
#include "io/codecs/common/palette_indexer.h"
#include "io/codecs/common/checked_write.h"
#include "proc/bitmap_geometry.h"

namespace vm {
namespace {

constexpr int kIconDirectoryHeader = 6, kIconDirectoryEntry = 16;
constexpr int kLargestIcon = 256;

struct IconRequest {
  int width = 0, height = 0, bits = 24;
};

// The images to write: ICO_Sizes up to the first width that is not positive, or, when there is
// none, the bitmap's own size and depth.
std::vector<IconRequest> requestedImages(const TIEBitmap& bitmap, TIOParams& params) {
  std::vector<IconRequest> list;
  for (size_t i = 0; i < params.ICO_Sizes.size() && params.ICO_Sizes[i].cx > 0; ++i)
    list.push_back({params.ICO_Sizes[i].cx, params.ICO_Sizes[i].cy, params.ICO_BitCount[i]});
  if (list.empty()) {
    const int bits = bitmap.PixelFormat() == ie1g ? 1 : bitmap.HasAlphaChannel() ? 32 : 24;
    list.push_back({bitmap.Width(), bitmap.Height(), bits});
    params.ICO_Sizes[0] = TIOICOSize{bitmap.Width(), bitmap.Height()};
    params.ICO_BitCount[0] = bits;
  }
  return list;
}

// Bits stored for an entry's bit count (0: the parameters' depth).
int storedBits(int entryBits, const TIOParams& params) {
  int bitsPerSample = 8, samples = 3;
  switch (entryBits) {
    case 0: bitsPerSample = params.BitsPerSample, samples = params.SamplesPerPixel; break;
    case 1: bitsPerSample = 1, samples = 1; break;
    case 4: bitsPerSample = 4, samples = 1; break;
    case 8: bitsPerSample = 8, samples = 1; break;
    case 32: samples = 4; break;
    default: break;  // 15, 24 and others: 24 bits
  }
  if (bitsPerSample == 8 && samples == 3) return 24;
  if (bitsPerSample == 8 && samples == 4) return 32;
  if (bitsPerSample == 1 && samples == 1) return 1;
  if (bitsPerSample == 4 && samples == 1) return 4;
  return 8;
}

class IcoWriter {
 public:
  IcoWriter(TIEStream& stream, const TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress)
      : stream_(stream), bitmap_(bitmap), params_(params), progress_(progress) {}

  void write() {
    const std::vector<IconRequest> images = requestedImages(bitmap_, params_);
    for (const auto& im : images)
      if (im.width > kLargestIcon || im.height > kLargestIcon || im.height <= 0)
        return progress_.fail("icon images are 1 to 256 pixels wide and high, not " + std::to_string(im.width) + " x " +
                              std::to_string(im.height));
    params_.ColorMap.clear();
    if (bitmap_.PixelFormat() != ie24RGB) params_.BitsPerSample = params_.SamplesPerPixel = 1;

    // Stream position of the directory; each entry's image offset is counted from here, not from
    // the stream's start.
    start_ = stream_.Position();
    // Zeroed placeholder directory of 6 + 16 bytes per image, e.g. 54 bytes for three images, so
    // the first image lands at offset 54. Bytes 0..1 stay 0, bytes 2..3 hold type 1 and bytes 4..5
    // the image count.
    std::vector<uint8_t> directory(size_t(kIconDirectoryHeader + kIconDirectoryEntry * images.size()), 0);
    storeLE16(&directory[2], 1);
    storeLE16(&directory[4], uint32_t(images.size()));
    // Written now only to reserve its space; the filled-in copy replaces it once every image's
    // size and offset are known.
    if (!put(directory.data(), directory.size())) return;
    progress_.startUnits(int(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
      progress_.report(int(progress_.per1 * double(i)));
      const int64_t imageStart = stream_.Position();
      const int bits = storedBits(images[i].bits, params_);
      if (!writeImage(images[i], bits)) return;
      uint8_t* e = &directory[size_t(kIconDirectoryHeader + kIconDirectoryEntry * int(i))];
      // A 256-pixel side wraps to 0 in this byte, as the directory expects.
      e[0] = uint8_t(images[i].width);  // 256 is stored as 0
      e[1] = uint8_t(images[i].height);
      const bool deep = bits >= 24;
      // Colour count: 2 for 1 bit, 16 for 4 bits, and 255 rather than a wrapped 0 for 8 bits; 0
      // for 24 and 32 bits.
      e[2] = deep ? 0 : uint8_t(std::min(1 << bits, 255));
      // Planes and bit count are filled in only for 24- and 32-bit images and left 0 for palette
      // images.
      storeLE16(e + 4, deep ? 1 : 0);
      storeLE16(e + 6, deep ? uint32_t(bits) : 0);
      // The image's byte count is the stream's advance while writing it.
      storeLE32(e + 8, uint32_t(stream_.Position() - imageStart));
      storeLE32(e + 12, uint32_t(imageStart - start_));
      // Returning on abort leaves the zeroed directory written at start_.
      if (progress_.aborted()) return;
    }
    const int64_t end = stream_.Position();
    // Seek back, overwrite the placeholder with the filled directory, then return to the end so
    // the stream is left after the last image.
    if (!stream_.Seek(start_) || !put(directory.data(), directory.size()) || !stream_.Seek(end))
      progress_.fail("cannot write the icon");
  }

 private:
  bool put(const void* data, size_t n) { return writeOrFail(stream_, progress_, data, n, "cannot write the icon"); }

  // The bitmap at the entry's size, in ie1g for 1 bit and ie24RGB otherwise.
  std::unique_ptr<TIEBitmap> sizedCopy(const IconRequest& im, int bits) {
    // Works on a copy, so the caller's bitmap keeps its size and format.
    auto copy = std::make_unique<TIEBitmap>(bitmap_);
    // 1-bit bitmaps are resampled with no filter; others use the engine's default filter.
    const TResampleFilter filter = copy->PixelFormat() == ie1g ? rfNone : IEGlobalSettings().DefaultResampleFilter;
    // A failed resample returns null, which writeImage reports as lack of memory.
    if (!Resample(*copy, im.width, im.height, filter)) return nullptr;
    if (bits != 1 && copy->PixelFormat() != ie24RGB) copy->SetPixelFormat(ie24RGB);
    if (bits == 1 && copy->PixelFormat() != ie1g) copy->SetPixelFormat(ie1g);
    return copy;
  }

  // Builds the whole image (header, palette, colour rows, transparency rows) in one buffer and
  // writes it with a single put.
  bool writeImage(const IconRequest& im, int bits) {
    const std::unique_ptr<TIEBitmap> image = sizedCopy(im, bits);
    if (!image) return progress_.fail("not enough memory for the icon image"), false;
    const int width = image->Width(), height = image->Height();
    const size_t stride = size_t(bmpRowBytes(width, bits));
    const TIEBitmap* alpha = image->AlphaChannelOpt();
    // With no alpha channel, no pixel counts as transparent; otherwise any alpha below 255 does.
    auto transparent = [&](int x, int y) { return alpha && alpha->Scanline(y)[x] != 255; };

    // Palettes: black and white at 1 bit; at 4 and 8 bits entry 0 (black) for transparent
    // pixels and the quantizer's colours after it.
    std::vector<TRGB> palette;
    std::unique_ptr<PaletteIndexer> indexer;
    if (bits == 1) {
      palette = {{0, 0, 0}, {255, 255, 255}};
    } else if (bits <= 8) {
      // The quantizer is asked for one colour fewer than the depth holds (15 at 4 bits, 255 at 8),
      // so with entry 0 the palette fits in 16 or 256 entries.
      indexer = std::make_unique<PaletteIndexer>(*image, (1 << bits) - 1);
      palette.assign(1, TRGB{0, 0, 0});
      palette.insert(palette.end(), indexer->palette().begin(), indexer->palette().end());
    }
    // Stored size for palette images only: colour rows plus width*height/8 mask bytes (32x32 adds
    // 128). 24- and 32-bit images store 0.
    const uint32_t imageSize = bits >= 24 ? 0 : uint32_t(height * stride + size_t(width) * size_t(height) / 8);
    std::vector<uint8_t> bytes(40, 0);
    storeLE32(&bytes[0], 40);
    storeLE32(&bytes[4], uint32_t(width));
    // The height is doubled because the colour rows and the transparency rows are counted
    // together.
    storeLE32(&bytes[8], uint32_t(2 * height));
    storeLE16(&bytes[12], 1);
    storeLE16(&bytes[14], uint32_t(bits));
    storeLE32(&bytes[20], imageSize);
    storeLE32(&bytes[24], uint32_t(pelsPerMeterFromDpi(params_.DpiX())));
    storeLE32(&bytes[28], uint32_t(pelsPerMeterFromDpi(params_.DpiY())));
    // Palette entries are stored blue, green, red, then a zero byte.
    for (const TRGB& c : palette) bytes.insert(bytes.end(), {c.b, c.g, c.r, 0});

    std::vector<uint8_t> row(stride), indices(static_cast<size_t>(width));
    // Rows are written bottom-up, the last scanline first.
    for (int y = height - 1; y >= 0; --y) {
      // Cleared each time so the padding bytes past the pixels are zero.
      std::fill(row.begin(), row.end(), 0);
      const uint8_t* src = image->Scanline(y);
      if (bits == 1) {
        std::copy_n(src, packedBytes(size_t(width), 1), row.data());
      } else if (indexer) {
        indexer->row(y, indices.data());
        // Quantizer indices shift up by one to skip entry 0; transparent pixels take entry 0
        // (black).
        for (int x = 0; x < width; ++x) indices[size_t(x)] = transparent(x, y) ? 0 : uint8_t(indices[size_t(x)] + 1);
        packIndices(indices.data(), bits, width, row.data());
      } else if (bits == 24) {
        std::copy_n(src, size_t(width) * 3, row.data());
      } else {
        // 32-bit rows are written blue, green, red, alpha, with alpha 255 when the bitmap has
        // none.
        const TRGB* rgb = reinterpret_cast<const TRGB*>(src);
        for (int x = 0; x < width; ++x) {
          uint8_t* p = &row[size_t(4 * x)];
          p[0] = rgb[x].b, p[1] = rgb[x].g, p[2] = rgb[x].r, p[3] = alpha ? alpha->Scanline(y)[x] : 255;
        }
      }
      bytes.insert(bytes.end(), row.begin(), row.end());
    }
    // Transparency rows: 1 where the pixel is not fully opaque.
    std::vector<uint8_t> andRow(size_t(bmpRowBytes(width, 1)));
    for (int y = height - 1; y >= 0; --y) {
      std::fill(andRow.begin(), andRow.end(), 0);
      for (int x = 0; x < width; ++x)
        if (transparent(x, y)) andRow[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
      bytes.insert(bytes.end(), andRow.begin(), andRow.end());
    }
    return put(bytes.data(), bytes.size());
  }

  TIEStream& stream_;
  const TIEBitmap& bitmap_;
  TIOParams& params_;
  TProgressRec& progress_;
  int64_t start_ = 0;
};

}  // namespace

void ICOWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress) {
  IcoWriter(Stream, Bitmap, IOParams, Progress).write();
}

}  // namespace vm
