/*
 * Converts rows of interleaved codec samples into the engine's bitmap formats, and bitmap rows
 * back into packed bytes. bitmapFormatFor picks the target format, and the caller allocates the
 * bitmap in it. SampleRowWriter then stores each decoded row, scaling every sample through Scale
 * to 8 or 16 bits or clamping floats, and writes alpha into a separate plane it takes in its
 * constructor. rowBlockOf exposes the rows as one block for libraries that write straight into
 * memory. packedRows flattens an ie24RGB bitmap and its alpha into gap-free rows for encoders.
 */
#include "io/codecs/common/sample_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vm {
namespace {

using Type = SampleLayout::Type;

// One sample scaled to 8 or 16 bits.
struct Scale {
  Type type;
  // For U8 and F32 it is 255. For U16 it is 2^bits - 1, with bits clamped to 1..16, so 12 bits
  // give 4095.
  uint32_t max;  // the largest U16 value

  explicit Scale(const SampleLayout& layout)
      : type(layout.type), max(layout.type == Type::U16 ? (1u << std::clamp(layout.bits, 1, 16)) - 1 : 255) {}

  uint32_t raw(const uint8_t* p) const {
    if (type == Type::U8) return *p;
    uint16_t v;
    std::memcpy(&v, p, 2);
    // Values above the significant bits are capped at max, so a scaled result never passes 255 or
    // 65535.
    return std::min<uint32_t>(v, max);
  }
  static float unit(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v > 0 ? (v < 1 ? v : 1) : 0;  // NaN and negative values are black
  }
  uint8_t to8(const uint8_t* p) const {
    if (type == Type::F32) return uint8_t(std::lrint(unit(p) * 255.0f));
    if (type == Type::U8) return *p;
    // Rounds to the nearest value: with max 4095, raw 2048 gives (2048*255+2047)/4095 = 128, and
    // raw 4095 gives 255.
    return uint8_t((raw(p) * 255 + max / 2) / max);
  }
  uint16_t to16(const uint8_t* p) const {
    if (type == Type::F32) return uint16_t(std::lrint(unit(p) * 65535.0f));
    // Multiplying by 257 repeats the byte, so 255 becomes 65535 and 0 stays 0.
    if (type == Type::U8) return uint16_t(*p * 257);
    return max == 65535 ? uint16_t(raw(p)) : uint16_t((raw(p) * 65535 + max / 2) / max);
  }
};

}  // namespace

TIEPixelFormat bitmapFormatFor(const SampleLayout& layout, bool native) {
  if (!native) return ie24RGB;
  if (layout.grey()) return layout.type == Type::U8 ? ie8g : layout.type == Type::U16 ? ie16g : ie32f;
  return layout.type == Type::U8 ? ie24RGB : ie48RGB;
}

RowBlock rowBlockOf(const TIEBitmap& bitmap) {
  uint8_t* top = bitmap.Scanline(0);
  // A single-row bitmap has no second scanline to measure, so the stride falls back to RowLen.
  return {top, bitmap.Height() > 1 ? int64_t(bitmap.Scanline(1) - top) : bitmap.RowLen()};
}

std::vector<uint8_t> packedRows(const TIEBitmap& bitmap, bool withAlpha, bool bgr) {
  const size_t channels = withAlpha ? 4 : 3, width = size_t(bitmap.Width());
  std::vector<uint8_t> rows(width * channels * size_t(bitmap.Height()));
  const TIEBitmap* alpha = withAlpha ? bitmap.AlphaChannelOpt() : nullptr;
  for (int y = 0; y < bitmap.Height(); ++y) {
    uint8_t* out = rows.data() + size_t(y) * width * channels;
    const auto* in = reinterpret_cast<const TRGB*>(bitmap.Scanline(y));
    // Without alpha and in blue-first order, the scanline bytes are copied as they stand, width*3
    // per row.
    if (bgr && !withAlpha) {
      std::memcpy(out, in, width * 3);
      continue;
    }
    const uint8_t* a = alpha ? alpha->Scanline(y) : nullptr;
    for (size_t x = 0; x < width; ++x, out += channels) {
      out[0] = bgr ? in[x].b : in[x].r;
      out[1] = in[x].g;
      out[2] = bgr ? in[x].r : in[x].b;
      // A bitmap without an alpha plane is packed fully opaque.
      if (withAlpha) out[3] = a ? a[x] : 255;
    }
  }
  return rows;
}

SampleRowWriter::SampleRowWriter(TIEBitmap& bitmap, const SampleLayout& layout)
    : bitmap_(bitmap), layout_(layout), format_(bitmap.PixelFormat()) {
  // Without alpha in the layout, alpha_ stays null and store writes colour only.
  if (layout.hasAlpha()) {
    alpha_ = bitmap.AlphaChannel();
    if (alpha_) alpha_->SetFull(false);
  }
}

void SampleRowWriter::store(int y, const void* samples, int x0, int width) {
  const auto* src = static_cast<const uint8_t*>(samples);
  const Scale scale(layout_);
  const size_t sample = layout_.sampleBytes(), pixel = layout_.pixelBytes();
  const int colours = layout_.grey() ? 1 : 3;
  // Colour samples in the order r, g, b whatever the layout's order is.
  const size_t red = layout_.bgr ? 2 * sample : 0, blue = layout_.bgr ? 0 : 2 * sample;
  uint8_t* row = bitmap_.Scanline(y);
  switch (format_) {
    case ie24RGB: {
      auto* out = reinterpret_cast<TRGB*>(row) + x0;
      // Three-channel 8-bit BGR samples are copied whole, in the same blue-first order the loop
      // below builds its TRGB values in.
      if (layout_.type == Type::U8 && layout_.bgr && layout_.channels == 3) {
        std::memcpy(out, src, size_t(width) * 3);
        break;
      }
      for (int x = 0; x < width; ++x, src += pixel) {
        if (colours == 1) {
          const uint8_t v = scale.to8(src);
          out[x] = TRGB{v, v, v};
        } else {
          out[x] = TRGB{scale.to8(src + blue), scale.to8(src + sample), scale.to8(src + red)};
        }
      }
      break;
    }
    case ie48RGB: {
      auto* out = reinterpret_cast<TRGB48*>(row) + x0;
      for (int x = 0; x < width; ++x, src += pixel)
        out[x] = TRGB48{scale.to16(src + red), scale.to16(src + sample), scale.to16(src + blue)};
      break;
    }
    case ie8g:
      for (int x = 0; x < width; ++x, src += pixel) row[x0 + x] = scale.to8(src);
      break;
    case ie16g: {
      auto* out = reinterpret_cast<uint16_t*>(row) + x0;
      for (int x = 0; x < width; ++x, src += pixel) out[x] = scale.to16(src);
      break;
    }
    case ie32f: {
      auto* out = reinterpret_cast<float*>(row) + x0;
      for (int x = 0; x < width; ++x, src += pixel) out[x] = Scale::unit(src);
      break;
    }
    // Other formats get no colour, but alpha is still written below.
    default: break;
  }
  if (!alpha_) return;
  // Alpha follows the colour samples in each pixel. It is read from the start of the samples
  // because src has already been advanced. For U16 grey with alpha, the offset is 2, the step is
  // 4, and the value is scaled to 8 bits.
  const auto* a = static_cast<const uint8_t*>(samples) + size_t(colours) * sample;
  uint8_t* out = alpha_->Scanline(y) + x0;
  for (int x = 0; x < width; ++x, a += pixel) out[x] = scale.to8(a);
}

}  // namespace vm
