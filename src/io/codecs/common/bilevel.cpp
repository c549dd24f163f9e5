/*
 * Reduces bitmaps to one bit per pixel for the palette writers and reads two-entry palettes.
 * twoColours scans every pixel as RGB and stops at a third colour. BilevelImage uses its result to
 * map pixels against the darker colour. Otherwise, it keeps an ie1g source as is or uses the
 * bitmap's own ie1g conversion.
 */
#include "io/codecs/common/bilevel.h"

#include <optional>
#include <vector>

#include "image/color_space.h"
#include "image/row_convert.h"

namespace vm {
namespace {

constexpr TRGB kBlack{0, 0, 0};
constexpr TRGB kWhite{255, 255, 255};

// The two colours of a bitmap in the order first met (rows from the top, pixels from the
// left), or nothing when it has fewer or more.
std::optional<std::pair<TRGB, TRGB>> twoColours(const TIEBitmap& source) {
  RowContext ctx;
  // The palette is passed so palette formats convert to RGB through their own entries.
  ctx.palette = source.PaletteBuffer();
  std::vector<TRGB> row(size_t(source.Width()));
  std::optional<TRGB> first, second;
  for (int y = 0; y < source.Height(); ++y) {
    rowToRGB24(source.PixelFormat(), source.Scanline(y), row.data(), source.Width(), ctx);
    for (const TRGB& c : row) {
      if (!first) first = c;
      else if (c == *first || (second && c == *second)) continue;
      else if (!second) second = c;
      else return std::nullopt;
    }
  }
  // A bitmap of a single colour also gives nothing, like one of three or more.
  if (!second) return std::nullopt;
  return std::pair{*first, *second};
}

}  // namespace

BilevelPalette classifyBilevelPalette(TRGB entry0, TRGB entry1) {
  if (entry0 == kBlack && entry1 == kWhite) return BilevelPalette::BlackWhite;
  if (entry0 == kWhite && entry1 == kBlack) return BilevelPalette::WhiteBlack;
  return BilevelPalette::Colours;
}

void invertBits(TIEBitmap& bitmap) {
  // Whole bytes covering the width, e.g. 10 pixels give 2 bytes.
  const size_t bytes = (size_t(bitmap.Width()) + 7) / 8;
  for (int y = 0; y < bitmap.Height(); ++y) {
    uint8_t* row = bitmap.Scanline(y);
    for (size_t i = 0; i < bytes; ++i) row[i] = uint8_t(~row[i]);
  }
}

int roundedGrey(TRGB c) {
  const GreyWeights w = GreyWeights::current();
  const int sum = w.r * c.r + w.g * c.g + w.b * c.b;
  const int quotient = sum / 100, rest = sum % 100;
  // Round half to even on the weighted sum: 1250 gives 12, 1350 gives 14, 1251 gives 13.
  return rest > 50 || (rest == 50 && quotient % 2 == 1) ? quotient + 1 : quotient;
}

BilevelImage::BilevelImage(const TIEBitmap& source) : source_(source) {
  // An ie1g source needs no copy: bits() returns it and the colours stay black and white.
  if (source.PixelFormat() == ie1g) return;
  converted_ = std::make_unique<TIEBitmap>();
  const auto colours = twoColours(source);
  if (!colours) {
    converted_->AssignImage(source);
    converted_->SetPixelFormat(ie1g);
    return;
  }
  auto [first, second] = *colours;
  // Only a strictly darker second colour swaps, so on equal grey the first-met colour stays colour
  // 0.
  const bool swap = roundedGrey(second) < roundedGrey(first);
  colour0_ = swap ? second : first;
  colour1_ = swap ? first : second;
  // Pixels of colour 0 get bit 0.
  converted_->Allocate(source.Width(), source.Height(), ie1g);
  RowContext ctx;
  ctx.palette = source.PaletteBuffer();
  std::vector<TRGB> row(size_t(source.Width()));
  for (int y = 0; y < source.Height(); ++y) {
    rowToRGB24(source.PixelFormat(), source.Scanline(y), row.data(), source.Width(), ctx);
    uint8_t* out = converted_->Scanline(y);
    // Rows start cleared because only the 1 bits are set below.
    std::fill(out, out + converted_->RowLen(), 0);
    for (int x = 0; x < source.Width(); ++x)
      if (!(row[size_t(x)] == colour0_)) out[x >> 3] |= uint8_t(0x80 >> (x & 7));
  }
}

}  // namespace vm
