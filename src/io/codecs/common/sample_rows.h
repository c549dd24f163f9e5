// Rows of interleaved samples as outside codec libraries hand them over (grey, grey and
// alpha, colour, colour and alpha; 8-bit bytes, 9- to 16-bit values in native 16-bit words,
// or 32-bit floats from 0 to 1) and the bitmap formats they land in.
//
// By default every image becomes ie24RGB, with an alpha plane when the samples have alpha.
// With NativePixelFormat deeper samples keep their depth as the TIFF reader keeps them:
// grey of more than 8 bits becomes ie16g (values scaled to the full 16 bits), float grey
// ie32f, colour of more than 8 bits (or float) ie48RGB, and 8-bit grey ie8g.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/bitmap.h"

namespace vm {

struct SampleLayout {
  enum class Type { U8, U16, F32 };
  Type type = Type::U8;
  int channels = 3;  // 1 grey, 2 grey and alpha, 3 colour, 4 colour and alpha
  int bits = 8;      // the significant bits of U16 samples (9..16); 8 for U8, 32 for F32
  bool bgr = false;  // colour samples in blue, green, red order (U8 only)

  bool grey() const { return channels <= 2; }
  bool hasAlpha() const { return channels == 2 || channels == 4; }
  size_t sampleBytes() const { return type == Type::U8 ? 1 : type == Type::U16 ? 2 : 4; }
  size_t pixelBytes() const { return sampleBytes() * size_t(channels); }
};

// The bitmap format samples of this layout are stored in.
TIEPixelFormat bitmapFormatFor(const SampleLayout& layout, bool native);

// The bitmap's rows as one block of memory, for libraries that write into it: the top row's
// address and the distance to the next row (negative when rows are stored bottom up).
struct RowBlock {
  uint8_t* top;
  int64_t stride;
};
RowBlock rowBlockOf(const TIEBitmap& bitmap);

// An ie24RGB bitmap's rows top down as packed bytes for library encoders: blue, green, red (or
// red, green, blue) and, with alpha, the alpha plane's value.
std::vector<uint8_t> packedRows(const TIEBitmap& bitmap, bool withAlpha, bool bgr);

// Stores rows of one layout into a bitmap already allocated in bitmapFormatFor's format,
// and its alpha plane (made on construction when the samples have alpha; values straight,
// not premultiplied).
class SampleRowWriter {
 public:
  SampleRowWriter(TIEBitmap& bitmap, const SampleLayout& layout);
  // Row y of the picture from `samples` (bitmap.Width() pixels of the layout). With an
  // offset, the row is stored from column x on for `width` pixels.
  void store(int y, const void* samples) { store(y, samples, 0, bitmap_.Width()); }
  void store(int y, const void* samples, int x, int width);

 private:
  TIEBitmap& bitmap_;
  TIEBitmap* alpha_ = nullptr;
  SampleLayout layout_;
  TIEPixelFormat format_;
};

}  // namespace vm
