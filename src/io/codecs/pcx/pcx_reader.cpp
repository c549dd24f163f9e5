// Reads PCX files: 1-bit planes (1 to 4 of them, the plane index giving bit k of the colour
// index), 2- and 4-bit packed pixels, 256 colours with the trailing palette, and 24-bit (and
// 32-bit) images as 8-bit red, green, blue (and alpha) planes; uncompressed or run-length
// encoded, runs going on across plane lines and scan lines.
//
// Palette images read as ie24RGB; a 1-bit image whose palette is black and white (or says
// nothing: both entries equal) reads as ie1g. Everything in the header is checked before it is
// used: the size against the pixel budget, bytes per line against the width, the palette's
// place against the file's length.
#include <algorithm>
#include <optional>
#include <vector>

#include "image/checked_size.h"
#include "io/codecs/common/bilevel.h"
#include "io/codecs/common/packed_indices.h"
#include "io/codecs/common/row_progress.h"
#include "io/codecs/common/run_length.h"
#include "io/codecs/pcx/pcx_format.h"
#include "io/stream_reader.h"

namespace vm {
namespace {

enum class PcxLayout {
  Planar,  // 1 bit per plane, 1 to 4 planes, colours from the header palette
  Packed,  // 2 or 4 bits in one plane, colours from the header palette
  Indexed256,  // 8 bits in one plane, colours from the trailing palette
  Rgb,  // 8-bit planes red, green, blue (and alpha)
};

std::optional<PcxLayout> layoutOf(int bits, int planes) {
  if (bits == 1 && planes >= 1 && planes <= 4) return PcxLayout::Planar;
  if ((bits == 2 || bits == 4) && planes == 1) return PcxLayout::Packed;
  if (bits == 8 && planes == 1) return PcxLayout::Indexed256;
  if (bits == 8 && (planes == 3 || planes == 4)) return PcxLayout::Rgb;
  return std::nullopt;
}

// Run-length data: a byte of 192 or more gives its low 6 bits as the count of a run of the
// byte after it; any other byte stands for itself, so a stretch of such bytes is one literal
// packet (copied at once rather than byte by byte).
struct PcxRuns {
  bool operator()(const uint8_t*& p, const uint8_t* end, RunPacket& packet) const {
    if (*p >= 0xC0) {
      packet = {true, size_t(*p & 0x3F)};
      ++p;
      return true;
    }
    const uint8_t* q = p + 1;
    while (q < end && *q < 0xC0) ++q;
    packet = {false, size_t(q - p)};
    return true;
  }
};

class PcxDecoder {
 public:
  PcxDecoder(TIEBitmap& bitmap, const PcxHeader& header, PcxLayout layout, const std::array<TRGB, 256>& palette,
             TProgressRec& progress)
      : bitmap_(bitmap), h_(header), layout_(layout), palette_(palette), progress_(progress) {}

  template <typename Parse>
  void decode(std::span<const uint8_t> data, Parse parse, bool invertBits) {
    PacketExpander<Parse> expander(data, 1, parse);
    const size_t bpl = h_.bytesPerLine;
    std::vector<uint8_t> line(bpl * h_.planes);
    std::vector<uint8_t> indices(size_t(bitmap_.Width()));
    RowProgress rows(progress_, bitmap_.Height());
    bool anyTranslucent = false;
    for (int y = 0; y < bitmap_.Height(); ++y) {
      const bool complete = expander.fill(line.data(), line.size());
      if (bitmap_.PixelFormat() == ie1g) {
        uint8_t* row = bitmap_.Scanline(y);
        std::copy_n(line.data(), packedBytes(size_t(bitmap_.Width()), 1), row);
        if (invertBits)
          for (size_t i = 0, n = packedBytes(size_t(bitmap_.Width()), 1); i < n; ++i) row[i] = uint8_t(~row[i]);
      } else {
        anyTranslucent = convertLine(line.data(), y, indices.data()) || anyTranslucent;
      }
      if (!complete) return progress_.fail("the PCX data is truncated");
      if (!rows.rowDone()) return;
    }
    if (h_.planes == 4 && layout_ == PcxLayout::Rgb && !anyTranslucent) bitmap_.RemoveAlphaChannel(false);
  }

 private:
  // Converts one scan line into bitmap row y; true when it has alpha below 255.
  bool convertLine(const uint8_t* line, int y, uint8_t* indices) {
    const int width = bitmap_.Width();
    const size_t bpl = h_.bytesPerLine;
    TRGB* row = reinterpret_cast<TRGB*>(bitmap_.Scanline(y));
    switch (layout_) {
      case PcxLayout::Planar:
        std::fill(indices, indices + width, 0);
        for (int plane = 0; plane < h_.planes; ++plane) {
          const uint8_t* bits = line + size_t(plane) * bpl;
          for (int x = 0; x < width; ++x)
            if (bits[x >> 3] & (0x80 >> (x & 7))) indices[x] |= uint8_t(1 << plane);
        }
        break;
      case PcxLayout::Packed: unpackIndices(line, h_.bitsPerPixel, width, indices); break;
      case PcxLayout::Indexed256: std::copy_n(line, width, indices); break;
      case PcxLayout::Rgb: {
        for (int x = 0; x < width; ++x) row[x] = TRGB{line[2 * bpl + size_t(x)], line[bpl + size_t(x)], line[size_t(x)]};
        if (h_.planes != 4) return false;
        uint8_t* alpha = bitmap_.AlphaChannel()->Scanline(y);
        std::copy_n(line + 3 * bpl, width, alpha);
        return std::any_of(alpha, alpha + width, [](uint8_t a) { return a != 255; });
      }
    }
    for (int x = 0; x < width; ++x) row[x] = palette_[indices[x]];
    return false;
  }

  TIEBitmap& bitmap_;
  const PcxHeader& h_;
  PcxLayout layout_;
  const std::array<TRGB, 256>& palette_;
  TProgressRec& progress_;
};

void setSampleParams(TIOParams& params, const PcxHeader& h, PcxLayout layout, const std::array<TRGB, 256>& palette) {
  params.BitsPerSample = h.bitsPerPixel;
  params.SamplesPerPixel = h.planes;
  int colours = 0;
  switch (layout) {
    case PcxLayout::Planar:
      colours = 1 << h.planes;
      // Several 1-bit planes make one colour index.
      if (h.planes > 1) {
        params.BitsPerSample = h.planes;
        params.SamplesPerPixel = 1;
      }
      break;
    case PcxLayout::Packed: colours = 1 << h.bitsPerPixel; break;
    case PcxLayout::Indexed256: colours = 256; break;
    case PcxLayout::Rgb: break;
  }
  params.ColorMap.assign(palette.begin(), palette.begin() + colours);
}

}  // namespace

void PCXReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview) {
  StreamReader in(Stream);
  const int64_t start = in.position();
  const int64_t dataLength = Stream.Size() - start;
  uint8_t raw[kPcxHeaderSize];
  if (!in.read(raw, sizeof raw)) return Progress.fail("not a PCX file: the header is truncated");
  const PcxHeader h = PcxHeader::parse(raw);
  if (h.manufacturer != kPcxManufacturer || h.bitsPerPixel > 8 || h.encoding > 1) return Progress.fail("not a PCX file");
  const auto layout = layoutOf(h.bitsPerPixel, h.planes);
  if (!layout)
    return Progress.fail("unsupported PCX layout: " + std::to_string(h.bitsPerPixel) + " bits in " + std::to_string(h.planes) +
                         " planes");
  if (!withinPixelBudget(h.width(), h.height())) return Progress.failOverLimit(h.width(), h.height());
  const int width = int(h.width()), height = int(h.height());
  if (h.bytesPerLine < packedBytes(size_t(width), h.bitsPerPixel))
    return Progress.fail("PCX bytes per line " + std::to_string(h.bytesPerLine) + " do not hold " + std::to_string(width) +
                         " pixels");

  // The colours: 16 in the header, or 256 at the very end of the file.
  std::array<TRGB, 256> palette{};
  std::copy(h.palette.begin(), h.palette.end(), palette.begin());
  int64_t pixelBytes = dataLength - kPcxHeaderSize;
  if (*layout == PcxLayout::Indexed256) {
    if (pixelBytes < kPcxTrailingPaletteSize) return Progress.fail("the PCX file has no room for its 256-colour palette");
    pixelBytes -= kPcxTrailingPaletteSize;
    uint8_t rgb[kPcxTrailingPaletteSize];
    in.seek(start + dataLength - kPcxTrailingPaletteSize);
    in.read(rgb, sizeof rgb);
    for (size_t i = 0; i < 256; ++i) palette[i] = TRGB{rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i]};
    in.seek(start + kPcxHeaderSize);
  }

  IOParams.Width = IOParams.OriginalWidth = width;
  IOParams.Height = IOParams.OriginalHeight = height;
  IOParams.SetImageCount(1);
  IOParams.PCX_Version = h.version;
  IOParams.PCX_Compression = h.encoding == 0 ? ioPCX_UNCOMPRESSED : ioPCX_RLE;
  const bool noDpi = h.hDpi == 0;
  IOParams.SetDpiX(noDpi ? IEGlobalSettings().DefaultDPIX : h.hDpi);
  IOParams.SetDpiY(noDpi ? IEGlobalSettings().DefaultDPIY : h.vDpi);
  setSampleParams(IOParams, h, *layout, palette);
  if (Preview) return;

  // A 1-bit image with a black-and-white palette, or none, reads as a bitmap.
  BilevelPalette bilevel = BilevelPalette::Colours;
  if (*layout == PcxLayout::Planar && h.planes == 1)
    bilevel = h.palette[0] == h.palette[1] ? BilevelPalette::BlackWhite : classifyBilevelPalette(h.palette[0], h.palette[1]);
  if (!Bitmap.Allocate(width, height, bilevel == BilevelPalette::Colours ? ie24RGB : ie1g))
    return Progress.fail("not enough memory for a " + std::to_string(width) + " x " + std::to_string(height) + " image");

  std::vector<uint8_t> data(size_t(std::max<int64_t>(pixelBytes, 0)));
  data.resize(in.readSome(data.data(), data.size()));
  PcxDecoder decoder(Bitmap, h, *layout, palette, Progress);
  const bool invert = bilevel == BilevelPalette::WhiteBlack;
  if (h.encoding == 0) decoder.decode(data, UncompressedData{}, invert);
  else decoder.decode(data, PcxRuns{}, invert);
}

}  // namespace vm
