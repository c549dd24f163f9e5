// How a page's samples become bitmap pixels: the pixel format a page is read into, and the
// conversion of one decoded row into it (photometric, bit depth, extra samples as alpha).
//
// Rows arrive normalised: 1-bit and 12-bit samples packed, 2- to 7-bit samples one to a byte
// (grey ones scaled to 0..255), 8-bit bytes, 16- and 32-bit samples in the file's byte order.
#pragma once

#include <cstdint>
#include <optional>

#include "image/bitmap.h"
#include "io/codecs/tiff/tiff_page.h"

namespace vm {

class TIFFPixelConverter {
 public:
  enum class Kind { None, Bilevel, Grey8, Grey12, Grey16, GreyFloat, Palette, RGB8, RGB16, CMYK8, CMYK16, Lab8, YCbCr, JPEG };

  // The conversion of the page; `native` keeps the file's own layout where the bitmap has one.
  // `withAlpha`: the page's alpha sample (if it has one) goes to the bitmap's alpha plane.
  TIFFPixelConverter(const TIFFPageInfo& page, bool native, bool withAlpha);

  Kind kind() const { return kind_; }
  bool decodes() const { return kind_ != Kind::None; }
  TIEPixelFormat pixelFormat() const { return format_; }
  // Whether the rows carry a sample that goes to the alpha plane.
  bool hasAlpha() const { return alphaSample_ >= 0; }
  // The photometric the page is read with (a bilevel page that claims RGB is grey).
  int photometric() const { return photometric_; }
  // Bytes of one decoded row of `pixels` pixels before unpacking (for one plane: samples 1).
  // YCbCr rows hold 2 x 1 units. Nothing on overflow.
  static std::optional<uint64_t> rowBytes(const TIFFPageInfo& page, uint64_t pixels, int samples);

  // Converts `count` pixels of a normalised row (JPEG pages are copied in by the JPEG path) into row y of the bitmap from column x0.
  void convert(const uint8_t* samples, int count, TIEBitmap& bitmap, TIEBitmap* alpha, int x0, int y) const;

 private:
  void convertGrey(const uint8_t* s, int count, uint8_t* dst, uint8_t* alpha) const;
  void convertBilevel(const uint8_t* s, int count, uint8_t* dst, int x0) const;
  uint16_t word(const uint8_t* p) const { return littleEndian_ ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]); }
  // The alpha byte of a pixel and, for associated alpha, its colours divided by it.
  uint8_t alphaOf(const uint8_t* pixel, int bytesPerSample) const;

  Kind kind_ = Kind::None;
  TIEPixelFormat format_ = ie24RGB;
  int photometric_;
  int compression_;
  int samples_;
  bool littleEndian_;
  bool signedSamples_;
  bool invertBilevel_ = false;
  int grey16Shift_ = 8;
  int alphaSample_ = -1;
  bool associatedAlpha_ = false;
  const TRGB* colorMap_;
  int paletteBits_;
};

}  // namespace vm
