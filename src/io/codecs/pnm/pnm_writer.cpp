// Writes portable anymaps. The kind follows the parameters and the bitmap, not the file name:
// bilevel (P4), grey (P5, 8 bits), or colour (P6, 8 or 16 bits).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "image/row_convert.h"
#include "io/codecs/pnm/pnm_format.h"

namespace vm {
namespace {

enum class PnmKind { Bits, Grey8, Colour8, Colour16From8, Colour16 };

PnmKind chooseKind(const TIEBitmap& bitmap, const TIOParams& params) {
  const int bits = params.BitsPerSample, samples = params.SamplesPerPixel;
  const TIEPixelFormat format = bitmap.PixelFormat();
  if ((bits == 1 && samples == 1) || format == ie1g) return PnmKind::Bits;
  if (bits == 8 && samples == 1) return PnmKind::Grey8;
  if (bits == 16 && samples == 3 && format == ie24RGB) return PnmKind::Colour16From8;
  if (format == ie48RGB) return PnmKind::Colour16;
  return PnmKind::Colour8;
}

// The header: "P6 ", each comment as "\n# text\n", then "width height max\n". A comment
// with line breaks becomes one comment line per line, so that it cannot end the comment early
// and corrupt the header.
std::string header(PnmKind kind, const TIEBitmap& bitmap, const TIOParams& params) {
  std::string text = kind == PnmKind::Bits ? "P4 " : kind == PnmKind::Grey8 ? "P5 " : "P6 ";
  for (const auto& comment : params.PXM_Comments) {
    size_t start = 0;
    do {
      const size_t end = std::min(comment.find_first_of("\r\n", start), comment.size());
      text += "\n# " + comment.substr(start, end - start) + "\n";
      start = end + 1;
    } while (start < comment.size());
  }
  text += std::to_string(bitmap.Width()) + " " + std::to_string(bitmap.Height());
  if (kind != PnmKind::Bits) text += kind == PnmKind::Grey8 || kind == PnmKind::Colour8 ? " 255" : " 65535";
  return text + "\n";
}

}  // namespace

bool PXMWritesPixelFormat(TIEPixelFormat format, bool toFile) {
  return format == ie24RGB || format == ie1g || (toFile && format == ie48RGB);
}

void PXMWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress) {
  const PnmKind kind = chooseKind(Bitmap, IOParams);
  // Bilevel output from a bitmap that is not bilevel goes through a 1-bit copy.
  std::unique_ptr<TIEBitmap> bilevel;
  if (kind == PnmKind::Bits && Bitmap.PixelFormat() != ie1g) {
    bilevel = std::make_unique<TIEBitmap>(Bitmap);
    bilevel->SetPixelFormat(ie1g);
  }
  const TIEBitmap& src = bilevel ? *bilevel : Bitmap;
  const int width = src.Width();

  if (!Stream.WriteText(header(kind, src, IOParams))) return Progress.fail("cannot write the file");

  const size_t rowBytes = kind == PnmKind::Bits    ? (size_t(width) + 7) / 8
                          : kind == PnmKind::Grey8 ? size_t(width)
                          : kind == PnmKind::Colour8 ? size_t(width) * 3
                                                     : size_t(width) * 6;
  std::vector<uint8_t> out(rowBytes);
  // Rows of other formats are read through a scratch ie24RGB row; ie24RGB rows directly.
  std::vector<TRGB> rgb(src.PixelFormat() == ie24RGB ? 0 : static_cast<size_t>(width));
  RowContext ctx;
  ctx.palette = src.PaletteBuffer();
  const auto toGrey = directRowConverter(ie24RGB, ie8g);
  auto rgbRow = [&](const uint8_t* row) {
    if (src.PixelFormat() == ie24RGB) return row;
    rowToRGB24(src.PixelFormat(), row, rgb.data(), width, ctx);
    return reinterpret_cast<const uint8_t*>(rgb.data());
  };
  Progress.startUnits(src.Height());
  for (int y = 0; y < src.Height(); ++y) {
    const uint8_t* row = src.Scanline(y);
    switch (kind) {
      case PnmKind::Bits:
        for (size_t i = 0; i < rowBytes; ++i) out[i] = uint8_t(~row[i]);  // the file's 1 is black
        if (width % 8) out[rowBytes - 1] &= uint8_t(0xFF00 >> (width % 8));
        break;
      case PnmKind::Grey8: toGrey(rgbRow(row), out.data(), width, ctx); break;
      case PnmKind::Colour8: bgrToRGBBytes(reinterpret_cast<const TRGB*>(rgbRow(row)), out.data(), width); break;
      case PnmKind::Colour16From8: {
        const TRGB* p = reinterpret_cast<const TRGB*>(row);
        for (int x = 0; x < width; ++x) {
          storeBE16(&out[6 * x], uint16_t(p[x].r * 257));
          storeBE16(&out[6 * x + 2], uint16_t(p[x].g * 257));
          storeBE16(&out[6 * x + 4], uint16_t(p[x].b * 257));
        }
        break;
      }
      case PnmKind::Colour16: {
        const uint16_t* words = reinterpret_cast<const uint16_t*>(row);  // r, g, b
        for (size_t i = 0; i < size_t(width) * 3; ++i) storeBE16(&out[2 * i], words[i]);
        break;
      }
    }
    if (!Stream.WriteAll(out.data(), out.size())) return Progress.fail("cannot write the file");
    Progress.advance();
    if (Progress.aborted()) return;
  }
}

}  // namespace vm
