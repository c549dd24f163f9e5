/*
 * Encodes a bitmap into the dump layout and decodes it back. Encoding writes the fixed header,
 * then the palette for ie8p, the packed rows and, when it matches the image size, the alpha plane.
 * Decoding checks magic, version, format, flags and size, computes the exact expected length with
 * overflow-checked arithmetic, and only then allocates and copies into a separate bitmap that is
 * assigned to the caller's at the end.
 */
#include "view/clipboard_format.h"

#include <cstring>

#include "image/checked_size.h"

namespace vm {
namespace {

constexpr char kMagic[8] = {'V', 'M', 'B', 'I', 'T', 'M', 'A', 'P'};
constexpr uint32_t kVersion = 1;
constexpr uint32_t kFlagAlpha = 1;
// Magic plus five 32-bit fields: 8 + 20 = 28 bytes.
constexpr size_t kHeaderSize = 8 + 5 * 4;
constexpr size_t kPaletteSize = 256 * 3;

// Least significant byte first, whatever the host's byte order.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

bool failWith(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

}  // namespace

std::vector<uint8_t> encodeClipboardBitmap(const TIEBitmap& bitmap) {
  std::vector<uint8_t> out(kMagic, kMagic + 8);
  const TIEBitmap* alpha = bitmap.AlphaChannelOpt();
  // An alpha plane whose size differs from the image's is not written, and the flag stays clear.
  const bool withAlpha = alpha && alpha->Width() == bitmap.Width() && alpha->Height() == bitmap.Height();
  put32(out, kVersion);
  put32(out, uint32_t(bitmap.Width()));
  put32(out, uint32_t(bitmap.Height()));
  put32(out, uint32_t(bitmap.PixelFormat()));
  put32(out, withAlpha ? kFlagAlpha : 0);
  if (bitmap.PixelFormat() == ie8p) {
    for (int i = 0; i < 256; ++i) {
      const TRGB c = bitmap.GetPalette(i);
      out.insert(out.end(), {c.b, c.g, c.r});
    }
  }
  // Rows are packed with no padding: e.g. width 10 at 24 bits gives (240 + 7) / 8 = 30 bytes;
  // scanline padding beyond that is not copied.
  const size_t rowBytes = (size_t(bitmap.Width()) * size_t(bitmap.BitCount()) + 7) / 8;
  for (int y = 0; y < bitmap.Height(); ++y) out.insert(out.end(), bitmap.Scanline(y), bitmap.Scanline(y) + rowBytes);
  if (withAlpha)
    for (int y = 0; y < bitmap.Height(); ++y)
      out.insert(out.end(), alpha->Scanline(y), alpha->Scanline(y) + bitmap.Width());
  return out;
}

bool decodeClipboardBitmap(const uint8_t* data, size_t size, TIEBitmap& bitmap, std::string* why) {
  if (!data || size < kHeaderSize || std::memcmp(data, kMagic, 8) != 0) return failWith(why, "not a bitmap dump");
  if (get32(data + 8) != kVersion) return failWith(why, "unknown dump version");
  // Read as signed so that a value with the top bit set becomes negative and fails the size check
  // rather than a huge positive size.
  const int64_t width = int32_t(get32(data + 12)), height = int32_t(get32(data + 16));
  const uint32_t format = get32(data + 20), flags = get32(data + 24);
  if (format == ienull || format >= uint32_t(kPixelFormatCount)) return failWith(why, "bad pixel format");
  if ((flags & ~kFlagAlpha) != 0) return failWith(why, "unknown flags");
  if (width <= 0 || height <= 0) return failWith(why, "bad size");
  // The pixel budget is checked before any size arithmetic, which then still uses checked
  // multiplies and adds.
  if (!withinPixelBudget(width, height)) return failWith(why, "image too large");

  const auto pixelFormat = TIEPixelFormat(format);
  const auto rowBits = checkedMul(uint64_t(width), uint64_t(bitCountOf(pixelFormat)));
  const uint64_t rowBytes = rowBits ? (*rowBits + 7) / 8 : 0;
  const auto pixelBytes = checkedMul(rowBytes, uint64_t(height));
  const auto alphaBytes = (flags & kFlagAlpha) ? checkedMul(uint64_t(width), uint64_t(height)) : std::optional<uint64_t>(0);
  const uint64_t paletteBytes = pixelFormat == ie8p ? kPaletteSize : 0;
  if (!rowBits || !pixelBytes || !alphaBytes) return failWith(why, "bad size");
  const auto withPixels = checkedAdd(kHeaderSize + paletteBytes, *pixelBytes);
  const auto total = withPixels ? checkedAdd(*withPixels, *alphaBytes) : std::nullopt;
  // The length must match exactly, so trailing bytes are rejected as well as short data: e.g. a
  // 2x2 ie24RGB dump without alpha is 28 + 2 * 6 = 40 bytes.
  if (!total || *total != size) return failWith(why, "data length does not match the header");

  TIEBitmap result;
  // Built apart and assigned only on success, so each earlier return leaves the caller's bitmap
  // unchanged.
  if (!result.Allocate(int(width), int(height), pixelFormat)) return failWith(why, "out of memory");
  const uint8_t* p = data + kHeaderSize;
  if (pixelFormat == ie8p) {
    for (int i = 0; i < 256; ++i, p += 3) result.SetPalette(i, TRGB{p[0], p[1], p[2]});
  }
  // Only rowBytes per row are taken from the data, matching what the encoder wrote.
  for (int y = 0; y < height; ++y, p += rowBytes) std::memcpy(result.Scanline(y), p, rowBytes);
  if (flags & kFlagAlpha) {
    TIEBitmap* alpha = result.AlphaChannel();
    if (!alpha) return failWith(why, "out of memory");
    for (int y = 0; y < height; ++y, p += width) std::memcpy(alpha->Scanline(y), p, size_t(width));
  }
  bitmap.Assign(std::move(result));
  return true;
}

}  // namespace vm
