// Reads Targa files: colour-mapped, true-colour and grey images of 1, 4, 8, 16, 24 and 32 bits,
// uncompressed or run-length encoded (packets may run on from one row into the next), any
// row and pixel order, and the extension area that the footer locates.
//
// Depth 1 reads as ie1g, everything else as ie24RGB; 32-bit pixels (or colour-map entries)
// give an alpha channel unless every alpha is 255. The colour map is kept at 256 entries, so
// no stored index can leave it; the footer and the extension area are read only when the data
// holds them.
#include <algorithm>
#include <cstring>
#include <vector>

#include "image/checked_size.h"
#include "io/codecs/common/bit_fields.h"
#include "io/codecs/common/little_endian.h"
#include "io/codecs/common/packed_indices.h"
#include "io/codecs/common/run_length.h"
#include "io/codecs/tga/tga_format.h"
#include "io/stream_reader.h"

namespace vm {
namespace {

struct TgaPackets {
  bool operator()(const uint8_t*& p, const uint8_t*, RunPacket& packet) const {
    packet = {(*p & 0x80) != 0, size_t(*p & 0x7F) + 1};
    ++p;
    return true;
  }
};

// The colour map, from entry 0 on; entries the file does not give are black and opaque.
struct TgaPalette {
  std::array<TRGB, 256> colours{};
  std::array<uint8_t, 256> alpha;
  bool hasAlpha = false;
  TgaPalette() { alpha.fill(255); }
};

// Reads the footer's extension area into the parameters when the data has both.
void readExtensionArea(StreamReader& in, int64_t start, int64_t end, TIOParams& params) {
  if (end - start < kTgaHeaderSize + kTgaFooterSize) return;
  uint8_t footer[kTgaFooterSize];
  in.seek(end - kTgaFooterSize);
  if (!in.read(footer, sizeof footer) || std::memcmp(footer + 8, kTgaSignature, sizeof kTgaSignature) != 0) return;
  const uint32_t offset = loadLE32(footer);
  if (offset < kTgaHeaderSize || offset > end - start - kTgaFooterSize - kTgaExtensionSize) return;
  uint8_t area[kTgaExtensionSize];
  in.seek(start + offset);
  if (in.read(area, sizeof area)) readTgaExtension(area, params);
}

// Reads the colour map into the palette; false for entries of a size it cannot hold.
bool readColourMap(StreamReader& in, const TgaHeader& h, TgaPalette& palette) {
  const int bytes = (h.mapEntrySize + 7) / 8;
  if (h.mapLength > 0 && h.mapEntrySize != 8 && h.mapEntrySize != 15 && h.mapEntrySize != 16 && h.mapEntrySize != 24 &&
      h.mapEntrySize != 32)
    return false;
  const Rgb555 rgb555;
  for (int i = 0; i < h.mapLength; ++i) {
    uint8_t e[4] = {};
    in.read(e, size_t(bytes));
    const int index = h.mapFirst + i;
    if (index > 255) continue;  // beyond what any 8-bit index reaches
    TRGB& c = palette.colours[size_t(index)];
    switch (bytes) {
      case 1: c = TRGB{e[0], e[0], e[0]}; break;
      case 2: {
        const uint16_t v = loadLE16(e);
        c = TRGB{rgb555.b(v), rgb555.g(v), rgb555.r(v)};
        break;
      }
      default:
        c = TRGB{e[0], e[1], e[2]};
        if (bytes == 4) palette.alpha[size_t(index)] = e[3];
    }
  }
  palette.hasAlpha = bytes == 4;
  return in.ok();
}

// Uncompressed rows, read from the stream as they are needed.
class StoredRows {
 public:
  StoredRows(StreamReader& in, size_t pixelBytes) : in_(in), pixelBytes_(pixelBytes) {}
  bool fill(uint8_t* out, size_t units) {
    const size_t bytes = units * pixelBytes_, got = in_.readSome(out, bytes);
    std::memset(out + got, 0, bytes - got);
    return got == bytes;
  }

 private:
  StreamReader& in_;
  size_t pixelBytes_;
};

// Run-length encoded rows, expanded from the data in memory.
class PacketRows {
 public:
  PacketRows(std::span<const uint8_t> data, size_t pixelBytes) : expander_(data, pixelBytes, TgaPackets{}) {}
  bool fill(uint8_t* out, size_t units) { return expander_.fill(out, units); }

 private:
  PacketExpander<TgaPackets> expander_;
};

class TgaDecoder {
 public:
  TgaDecoder(TIEBitmap& bitmap, const TgaHeader& header, const TgaPalette& palette, TProgressRec& progress)
      : bitmap_(bitmap), h_(header), palette_(palette), progress_(progress) {
    pixelBytes_ = h_.depth >= 8 ? size_t(h_.depth / 8) : 1;
    rowUnits_ = h_.depth >= 8 ? size_t(h_.width) : packedBytes(h_.width, h_.depth);
  }

  // Rows: bool fill(uint8_t* out, size_t units) hands out the next stored row (pixels, or
  // bytes below 8 bits), zero-filled and false when the data ends first.
  template <typename Rows>
  void decode(Rows& rows) {
    std::vector<uint8_t> stored(rowUnits_ * pixelBytes_);
    std::vector<uint8_t> indices(h_.depth == 4 ? size_t(h_.width) : 0);
    const bool withAlpha = h_.depth == 32 || (palette_.hasAlpha && h_.depth <= 8 && h_.depth != 1);
    // 24-bit rows are stored as the bitmap holds them: they go straight into it.
    const bool direct = h_.depth == 24;
    bool anyTranslucent = false;
    progress_.startUnits(h_.height);
    for (int i = 0; i < h_.height; ++i) {
      const int y = h_.topDown() ? i : h_.height - 1 - i;
      uint8_t* src = direct ? bitmap_.Scanline(y) : stored.data();
      const bool complete = rows.fill(src, rowUnits_);
      uint8_t* alpha = withAlpha ? bitmap_.AlphaChannel()->Scanline(y) : nullptr;
      if (!direct) convertRow(src, indices.data(), bitmap_.Scanline(y), alpha);
      if (h_.rightToLeft()) reverseRow(y, alpha);
      if (alpha) anyTranslucent = anyTranslucent || std::any_of(alpha, alpha + h_.width, [](uint8_t a) { return a != 255; });
      if (!complete) return progress_.fail("the Targa data is truncated");
      progress_.advance();
      if (progress_.aborted()) return;
    }
    if (withAlpha && !anyTranslucent) bitmap_.RemoveAlphaChannel(false);
  }

  size_t pixelBytes() const { return pixelBytes_; }

 private:
  void convertRow(const uint8_t* src, uint8_t* indices, uint8_t* dst, uint8_t* alpha) const {
    const int width = h_.width;
    TRGB* rgb = reinterpret_cast<TRGB*>(dst);
    switch (h_.depth) {
      case 1: std::memcpy(dst, src, rowUnits_); return;
      case 4: unpackIndices(src, 4, width, indices); return fromPalette(indices, rgb, alpha);
      case 8: return fromPalette(src, rgb, alpha);
      case 16: {
        const Rgb555 c;
        for (int x = 0; x < width; ++x) {
          const uint16_t v = loadLE16(src + 2 * x);
          rgb[x] = TRGB{c.b(v), c.g(v), c.r(v)};
        }
        return;
      }
      default:
        for (int x = 0; x < width; ++x) {
          rgb[x] = TRGB{src[4 * x], src[4 * x + 1], src[4 * x + 2]};
          alpha[x] = src[4 * x + 3];
        }
    }
  }

  void fromPalette(const uint8_t* indices, TRGB* rgb, uint8_t* alpha) const {
    for (int x = 0; x < h_.width; ++x) {
      rgb[x] = palette_.colours[indices[x]];
      if (alpha) alpha[x] = palette_.alpha[indices[x]];
    }
  }

  void reverseRow(int y, uint8_t* alpha) const {
    if (alpha) std::reverse(alpha, alpha + h_.width);
    if (bitmap_.PixelFormat() == ie24RGB) {
      TRGB* row = reinterpret_cast<TRGB*>(bitmap_.Scanline(y));
      std::reverse(row, row + h_.width);
      return;
    }
    for (int x = 0, last = h_.width - 1; x < last - x; ++x) {
      const bool left = bitmap_.GetPixels_ie1g(x, y);
      bitmap_.SetPixels_ie1g(x, y, bitmap_.GetPixels_ie1g(last - x, y));
      bitmap_.SetPixels_ie1g(last - x, y, left);
    }
  }

  TIEBitmap& bitmap_;
  const TgaHeader& h_;
  const TgaPalette& palette_;
  TProgressRec& progress_;
  size_t pixelBytes_ = 1;
  size_t rowUnits_ = 0;  // pixels per row, or bytes for depths below 8
};

void setSampleParams(TIOParams& params, int depth) {
  switch (depth) {
    case 16: params.BitsPerSample = 5, params.SamplesPerPixel = 3; break;
    case 24: params.BitsPerSample = 8, params.SamplesPerPixel = 3; break;
    case 32: params.BitsPerSample = 8, params.SamplesPerPixel = 4; break;
    default: params.BitsPerSample = depth, params.SamplesPerPixel = 1;
  }
}

}  // namespace

void TGAReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview) {
  StreamReader in(Stream);
  const int64_t start = in.position(), end = Stream.Size();
  IOParams.TGA_Author.clear();
  IOParams.TGA_ImageName.clear();
  IOParams.TGA_Date = TGAParamGroup::today();
  IOParams.TGA_Background = TRGB{0, 0, 0};
  IOParams.TGA_AspectRatio = 1;
  IOParams.TGA_Gamma = 2.2;
  readExtensionArea(in, start, end, IOParams);

  StreamReader header(Stream);
  header.seek(start);
  uint8_t raw[kTgaHeaderSize];
  if (!header.read(raw, sizeof raw)) return Progress.fail("not a Targa file: the header is truncated");
  const TgaHeader h = TgaHeader::parse(raw);
  IOParams.TGA_XPos = h.xOrigin;
  IOParams.TGA_YPos = h.yOrigin;
  if (!validTgaImageType(h.imageType) || !validTgaDepth(h.depth))
    return Progress.fail("unsupported Targa image type " + std::to_string(h.imageType) + " at " + std::to_string(h.depth) +
                         " bits");
  std::string id(h.idLength, '\0');
  header.read(id.data(), id.size());
  IOParams.TGA_Descriptor = id.substr(0, id.find('\0'));

  TgaPalette palette;
  if (h.mapType == 1) {
    if (!readColourMap(header, h, palette)) return Progress.fail("unsupported or truncated Targa colour map");
    IOParams.ColorMap.assign(palette.colours.begin(), palette.colours.begin() + std::min<int>(h.mapLength, 256));
    IOParams.TGA_GrayLevel = false;
  } else if (h.depth == 1) {
    palette.colours[1] = TRGB{255, 255, 255};
  } else {
    // Without a colour map the indices are grey levels (at 4 bits, sixteen steps).
    const int step = h.depth == 4 ? 17 : 1;
    for (int i = 0; i * step < 256; ++i) palette.colours[size_t(i)] = TRGB{uint8_t(i * step), uint8_t(i * step), uint8_t(i * step)};
    IOParams.TGA_GrayLevel = h.depth == 8;
  }
  IOParams.TGA_Compressed = h.compressed();
  if (!header.ok()) return Progress.fail("the Targa header is truncated");

  if (!withinPixelBudget(h.width, h.height)) return Progress.failOverLimit(h.width, h.height);
  IOParams.Width = IOParams.OriginalWidth = h.width;
  IOParams.Height = IOParams.OriginalHeight = h.height;
  setSampleParams(IOParams, h.depth);
  IOParams.SetDpiX(IEGlobalSettings().DefaultDPIX);
  IOParams.SetDpiY(IEGlobalSettings().DefaultDPIY);
  IOParams.SetImageCount(1);
  if (Preview) return;

  if (!Bitmap.Allocate(h.width, h.height, h.depth == 1 ? ie1g : ie24RGB))
    return Progress.fail("not enough memory for a " + std::to_string(h.width) + " x " + std::to_string(h.height) + " image");
  TgaDecoder decoder(Bitmap, h, palette, Progress);
  if (h.compressed()) {
    std::vector<uint8_t> data(size_t(std::max<int64_t>(end - header.position(), 0)));
    data.resize(header.readSome(data.data(), data.size()));
    PacketRows rows(data, decoder.pixelBytes());
    decoder.decode(rows);
  } else {
    StoredRows rows(header, decoder.pixelBytes());
    decoder.decode(rows);
  }
}

}  // namespace vm
