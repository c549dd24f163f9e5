// The program's own clipboard format: a raw dump of a bitmap (pixels in their own format,
// palette, alpha plane) so that copy and paste inside the program lose nothing. Any program
// can put data under this name, so decoding checks everything before it allocates.
//
// Layout, little-endian: "VMBITMAP", uint32 version (1), int32 width, int32 height, int32 pixel
// format, uint32 flags (bit 0: an alpha plane follows), for ie8p 256 palette entries of b, g, r
// bytes, then the rows top first, each ceil(width x bits / 8) bytes, then for the alpha plane
// height rows of width bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/bitmap.h"

namespace vm {

inline constexpr char kClipboardFormatName[] = "application/x-vuemark-bitmap";

std::vector<uint8_t> encodeClipboardBitmap(const TIEBitmap& bitmap);

// Fills `bitmap` from the data; on bad data returns false with the reason and leaves the
// bitmap unchanged.
bool decodeClipboardBitmap(const uint8_t* data, size_t size, TIEBitmap& bitmap, std::string* why = nullptr);

}  // namespace vm
