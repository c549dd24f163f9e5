// Writes a bitmap as a single-frame GIF: a global colour table of 2^b entries (b =
// BitsPerSample, 1..8), a graphic control extension (disposal, delay, transparency), the
// image, a comment extension and the trailer.
//
// True-colour pixels get their indices from TIEQuantizer. With an alpha plane the last entry
// of the table is kept for transparency: every pixel whose alpha is not 255 gets it.
#include <cstdlib>
#include <cstring>

#include "image/quantizer.h"
#include "image/row_convert.h"
#include "io/codecs/common/bilevel.h"
#include "io/codecs/gif/gif_format.h"
#include "io/codecs/gif/gif_frame.h"

namespace vm {
namespace {

// The entry with the smallest |dr| + |dg| + |db|, the first one on a tie.
int nearestEntry(const std::vector<TRGB>& palette, int count, TRGB c) {
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < count; ++i) {
    const TRGB& p = palette[size_t(i)];
    const int d = std::abs(p.r - c.r) + std::abs(p.g - c.g) + std::abs(p.b - c.b);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

// The indices and table of the image to write.
struct IndexedImage {
  int bits = 8;
  std::vector<uint8_t> indices;  // width x height, display row order
  std::vector<TRGB> palette;     // 2^bits entries
  int transparentIndex = -1;     // the entry kept for transparency, -1 for none
  int backgroundIndex = 0;
  int colorKeyIndex = 0;  // the entry of GIF_TranspColor
};

bool opaque(const TIEBitmap* alpha, int x, int y) { return !alpha || alpha->Scanline(y)[x] == 255; }

// 1 bit: the bits of the bilevel reduction with its two colours as entries 0 and 1. With an
// alpha plane the file has 2 bits: entries 0 and 1 as before, 3 for the transparent pixels.
void indexBilevel(const TIEBitmap& bitmap, const TIOParams& params, IndexedImage& out) {
  const BilevelImage bilevel(bitmap);
  const TIEBitmap& bits = bilevel.bits();
  out.palette.assign(size_t(1) << out.bits, TRGB{0, 0, 0});
  out.palette[0] = bilevel.colour0();
  out.palette[1] = bilevel.colour1();
  const TIEBitmap* alpha = bitmap.AlphaChannelOpt();
  if (alpha) out.transparentIndex = 3;
  const int w = bitmap.Width();
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* row = bits.Scanline(y);
    uint8_t* dst = out.indices.data() + size_t(y) * w;
    for (int x = 0; x < w; ++x) dst[x] = opaque(alpha, x, y) ? (row[x >> 3] >> (7 - (x & 7))) & 1 : 3;
  }
  out.backgroundIndex = nearestEntry(out.palette, 2, params.GIF_Background);
  out.colorKeyIndex = nearestEntry(out.palette, 2, params.GIF_TranspColor);
}

// 2..8 bits: the quantizer's palette of N colours (one fewer with transparency).
void indexColors(const TIEBitmap& bitmap, const TIOParams& params, IndexedImage& out) {
  const bool withAlpha = bitmap.HasAlphaChannel();
  const int entries = 1 << out.bits;
  const int colors = withAlpha ? entries - 1 : entries;
  std::unique_ptr<TIEBitmap> converted;
  const TIEBitmap* source = &bitmap;
  if (bitmap.PixelFormat() != ie8p && bitmap.PixelFormat() != ie24RGB) {
    converted = std::make_unique<TIEBitmap>(bitmap);
    converted->SetPixelFormat(ie24RGB);
    source = converted.get();
  }
  out.palette.assign(size_t(entries), TRGB{0, 0, 0});
  TIEQuantizer quantizer(*source, std::span(out.palette).first(size_t(colors)), colors);
  const auto indexOf = [&](TRGB c) {
    const int q = quantizer.GetRGBIndex(c);
    return q >= 0 && q < colors ? q : nearestEntry(out.palette, colors, c);
  };
  const bool palette8 = source->PixelFormat() == ie8p;
  const TIEBitmap* alpha = bitmap.AlphaChannelOpt();
  const int w = bitmap.Width();
  for (int y = 0; y < bitmap.Height(); ++y) {
    uint8_t* dst = out.indices.data() + size_t(y) * w;
    const uint8_t* row = source->Scanline(y);
    for (int x = 0; x < w; ++x) {
      if (!opaque(alpha, x, y)) {
        dst[x] = uint8_t(colors);
      } else if (palette8) {
        // An index the smaller table does not hold takes the nearest colour it has.
        dst[x] = row[x] < colors ? row[x] : uint8_t(indexOf(source->Palette(row[x])));
      } else {
        dst[x] = uint8_t(indexOf(reinterpret_cast<const TRGB*>(row)[x]));
      }
    }
  }
  if (withAlpha) out.transparentIndex = colors;
  out.backgroundIndex = palette8 ? nearestEntry(out.palette, colors, params.GIF_Background) : indexOf(params.GIF_Background);
  out.colorKeyIndex = palette8 ? nearestEntry(out.palette, colors, params.GIF_TranspColor) : indexOf(params.GIF_TranspColor);
}

class ByteWriter {
 public:
  void u8(int v) { bytes.push_back(uint8_t(v)); }
  void u16(int v) {
    u8(v & 0xFF);
    u8((v >> 8) & 0xFF);
  }
  void append(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  std::vector<uint8_t> bytes;
};

void writeHeaderToDescriptor(ByteWriter& out, const TIEBitmap& bitmap, const TIOParams& params, const IndexedImage& image) {
  std::string version = params.GIF_Version.substr(0, 6);
  version += std::string("GIF89a").substr(version.size());
  out.append(version.data(), 6);
  out.u16(bitmap.Width());
  out.u16(bitmap.Height());
  out.u8(0x80 | (image.bits - 1) << 4 | (image.bits - 1));
  out.u8(image.backgroundIndex);
  out.u8(0);
  std::vector<uint8_t> table(image.palette.size() * 3);
  bgrToRGBBytes(image.palette.data(), table.data(), int(image.palette.size()));
  out.append(table.data(), table.size());
  // Graphic control extension.
  const bool transparent = params.GIF_FlagTranspColor;
  out.append("\x21\xF9\x04", 3);
  out.u8((int(params.GIF_Action) & 7) << 2 | (transparent ? 1 : 0));
  out.u16(params.GIF_DelayTime);
  out.u8(image.transparentIndex >= 0 ? image.transparentIndex : image.colorKeyIndex);
  out.u8(0);
  // Image descriptor, no local table.
  out.u8(0x2C);
  out.u16(params.GIF_XPos);
  out.u16(params.GIF_YPos);
  out.u16(bitmap.Width());
  out.u16(bitmap.Height());
  out.u8(params.GIF_Interlaced ? 0x40 : 0);
}

// One comment extension, a line per sub-block; lines longer than a sub-block holds go on in
// further sub-blocks, and empty lines are left out (an empty sub-block would end the block).
void writeComments(ByteWriter& out, const std::vector<std::string>& lines) {
  out.append("\x21\xFE", 2);
  for (const auto& line : lines) {
    for (size_t at = 0; at < line.size(); at += 255) {
      const size_t n = std::min<size_t>(255, line.size() - at);
      out.u8(int(n));
      out.append(line.data() + at, n);
    }
  }
  out.u8(0);
}

}  // namespace

bool GIFWritesPixelFormat(TIEPixelFormat format, bool) { return format == ie1g || format == ie8p || format == ie24RGB; }

void GIFWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress) {
  Progress.report(0);
  if (Bitmap.Width() > 0xFFFF || Bitmap.Height() > 0xFFFF) {
    Progress.fail("a GIF image is at most 65535 x 65535 pixels");
    return;
  }
  IndexedImage image;
  image.bits = std::clamp(IOParams.BitsPerSample, 1, 8);
  // Transparency needs an entry of its own: a 1-bit image with alpha is written at 2 bits.
  const bool bilevel = image.bits == 1;
  if (bilevel && Bitmap.HasAlphaChannel()) image.bits = 2;
  image.indices.resize(size_t(Bitmap.Width()) * size_t(Bitmap.Height()));
  if (bilevel) {
    indexBilevel(Bitmap, IOParams, image);
  } else {
    indexColors(Bitmap, IOParams, image);
  }
  if (image.transparentIndex >= 0) IOParams.GIF_FlagTranspColor = true;
  Progress.report(30);

  ByteWriter out;
  writeHeaderToDescriptor(out, Bitmap, IOParams, image);
  Progress.report(70);
  if (!Stream.WriteAll(out.bytes.data(), out.bytes.size())) return Progress.fail("cannot write the file");
  const TGIFLZWCompFunc& compress = IOParams.GIF_LZWCompFunc ? IOParams.GIF_LZWCompFunc : DefGIF_LZWCOMPFUNC();
  if (!compress) return Progress.fail("no LZW encoder");
  compress(Stream, Bitmap.Height(), Bitmap.Width(), image.bits, image.indices.data(), IOParams.GIF_Interlaced);
  out.bytes.clear();
  writeComments(out, IOParams.GIF_Comments);
  out.u8(0x3B);
  if (!Stream.WriteAll(out.bytes.data(), out.bytes.size())) return Progress.fail("cannot write the file");
  Progress.report(100);
}

}  // namespace vm
