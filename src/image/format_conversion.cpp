/*
 * Converts a bitmap's pixels to another pixel format into a second bitmap, which
 * convertPixelFormat then swaps in while carrying the alpha plane across. By target, ie1g uses an
 * ordered dither or a threshold at the average grey, and ie8p uses the quantizer's palette, or
 * black and white for bilevel sources. Other targets use a direct row converter where one exists,
 * otherwise ie24RGB rows from RGBRowReader.
 */
#include "image/format_conversion.h"

#include <array>
#include <memory>
#include <vector>

#include "image/bitmap.h"
#include "image/exception.h"
#include "image/quantizer.h"
#include "image/row_convert.h"

namespace vm {

const uint8_t kBayer8[64] = {0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26,  //
                             12, 44, 4,  36, 14, 46, 6,  38, 60, 28, 52, 20, 62, 30, 54, 22,  //
                             3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27, 49, 17, 57, 25,  //
                             15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};

namespace {

// Reads each row of `src` as ie24RGB, through a scratch row when the source is not ie24RGB.
class RGBRowReader {
 public:
  // The scratch row is sized only when rows need converting; an ie24RGB source is read in place.
  explicit RGBRowReader(const TIEBitmap& src) : src_(src), scratch_(src.PixelFormat() == ie24RGB ? 0 : size_t(src.Width())) {
    ctx_.palette = src.PaletteBuffer();
  }
  // For a converted row the pointer refers to the shared scratch row, so the next call overwrites
  // it.
  const TRGB* row(int y) {
    if (src_.PixelFormat() == ie24RGB) return reinterpret_cast<const TRGB*>(src_.Scanline(y));
    rowToRGB24(src_.PixelFormat(), src_.Scanline(y), scratch_.data(), src_.Width(), ctx_);
    return scratch_.data();
  }

 private:
  const TIEBitmap& src_;
  std::vector<TRGB> scratch_;
  RowContext ctx_;
};

// The grey level of the image's average colour: the threshold of the ieThreshold conversion.
int averageGrey(const TIEBitmap& src, const GreyWeights& weights) {
  RGBRowReader reader(src);
  uint64_t r = 0, g = 0, b = 0;
  for (int y = 0; y < src.Height(); ++y) {
    const TRGB* row = reader.row(y);
    for (int x = 0; x < src.Width(); ++x) {
      r += row[x].r;
      g += row[x].g;
      b += row[x].b;
    }
  }
  const uint64_t n = uint64_t(src.Width()) * uint64_t(src.Height());
  // The channels are averaged before weighting: an image half black and half white with an even
  // pixel count averages 127 in each channel, and the default weights 21, 71 and 8 give a
  // threshold of 127.
  return weights.grey(TRGB{uint8_t(b / n), uint8_t(g / n), uint8_t(r / n)});
}

void convertToBilevel(const TIEBitmap& src, TIEBitmap& dst) {
  const GreyWeights weights = GreyWeights::current();
  const bool ordered = src.DefaultDitherMethod() == ieOrdered;
  // Every method other than ieOrdered, ieDithering included, thresholds at the average grey.
  const int threshold = ordered ? 0 : averageGrey(src, weights);
  RGBRowReader reader(src);
  for (int y = 0; y < src.Height(); ++y) {
    const TRGB* in = reader.row(y);
    uint8_t* out = dst.Scanline(y);
    // Pixels are only ever ORed in, so the row, pad bits included, must start at zero.
    std::fill(out, out + dst.RowLen(), 0);
    for (int x = 0; x < src.Width(); ++x) {
      const int grey = weights.grey(in[x]);
      // The shift scales grey to 0..63, and x picks the matrix row and y the column, so x = 9, y =
      // 2 reads entry 10. A grey of 0 gives 0, which no entry is below, so black stays black.
      const bool white = ordered ? kBayer8[(x & 7) * 8 + (y & 7)] < (grey >> 2) : grey >= threshold;
      // Bits are packed most significant first: x = 10 sets 0x20 in byte 1.
      if (white) out[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
  }
}

void convertRows(const TIEBitmap& src, TIEBitmap& dst) {
  RowContext ctx;
  ctx.palette = src.PaletteBuffer();
  const int width = src.Width();
  if (auto direct = directRowConverter(src.PixelFormat(), dst.PixelFormat())) {
    for (int y = 0; y < src.Height(); ++y) direct(src.Scanline(y), dst.Scanline(y), width, ctx);
    return;
  }
  RGBRowReader reader(src);
  for (int y = 0; y < src.Height(); ++y) rowFromRGB24(dst.PixelFormat(), reader.row(y), dst.Scanline(y), width, ctx);
}

// The quantizer reads ie24RGB, so other formats go through an ie24RGB copy.
void quantizeToPalette(const TIEBitmap& src, TIEBitmap& dst) {
  TIEBitmap rgbCopy;
  if (src.PixelFormat() != ie24RGB) {
    if (!rgbCopy.Allocate(src.Width(), src.Height(), ie24RGB)) throw EIEException("Not enough memory to convert the image");
    convertRows(src, rgbCopy);
  }
  const TIEBitmap& rgb = src.PixelFormat() == ie24RGB ? src : rgbCopy;
  std::array<TRGB, 256> palette{};
  const TIEQuantizer quantizer(rgb, palette, src.PaletteUsed());
  for (int i = 0; i < 256; ++i) dst.SetPalette(i, palette[i]);
  dst.SetPaletteUsed(quantizer.FoundColors());
  for (int y = 0; y < rgb.Height(); ++y) {
    const TRGB* in = rgb.GetPPixels_ie24RGB(0, y);
    uint8_t* out = dst.Scanline(y);
    // The last colour and its index are cached, so a run of one colour costs one lookup; a
    // negative index from GetRGBIndex maps to entry 0.
    TRGB last = in[0];
    int lastIndex = std::max(quantizer.GetRGBIndex(last), 0);
    for (int x = 0; x < rgb.Width(); ++x) {
      if (!(in[x] == last)) {
        last = in[x];
        lastIndex = std::max(quantizer.GetRGBIndex(last), 0);
      }
      out[x] = uint8_t(lastIndex);
    }
  }
}

// Bilevel sources become an ie8p image over black and white; every other source gets the
// quantizer's palette of PaletteUsed entries (a grey source: a ramp of that many levels).
void convertToPalette(const TIEBitmap& src, TIEBitmap& dst) {
  if (src.PixelFormat() != ie1g) return quantizeToPalette(src, dst);
  dst.SetPalette(0, TRGB{0, 0, 0});
  dst.SetPalette(1, TRGB{255, 255, 255});
  dst.SetPaletteUsed(2);
  const RowContext ctx;
  const auto convert = directRowConverter(ie1g, ie8p);
  for (int y = 0; y < src.Height(); ++y) convert(src.Scanline(y), dst.Scanline(y), src.Width(), ctx);
}

}  // namespace

void convertPixels(const TIEBitmap& src, TIEBitmap& dst) {
  switch (dst.PixelFormat()) {
    case ie1g: convertToBilevel(src, dst); break;
    case ie8p: convertToPalette(src, dst); break;
    default: convertRows(src, dst); break;
  }
}

void convertPixelFormat(TIEBitmap& bitmap, TIEPixelFormat to) {
  TIEBitmap converted;
  converted.SetMinFileSize(bitmap.MinFileSize());
  // The allocation is checked before anything touches `bitmap`, so a failure leaves it unchanged.
  if (!converted.Allocate(bitmap.Width(), bitmap.Height(), to)) throw EIEException("Not enough memory to convert the image");
  convertPixels(bitmap, converted);
  // The alpha plane is taken off before Assign and put back after, so it survives the change of
  // pixel block.
  auto alpha = bitmap.DetachAlphaChannel(false);
  bitmap.Assign(std::move(converted));
  if (alpha) bitmap.ReplaceAlphaChannel(std::move(alpha));
}

}  // namespace vm
