// TIEMask: a 1- or 8-bit mask of an image's size. Readers hand back transparency as an 8-bit
// mask (255 opaque, 0 transparent) that becomes the bitmap's alpha plane; the view keeps its
// selection as a mask too.
#pragma once

#include <cstdint>
#include <vector>

namespace vm {

class TIEMask {
 public:
  TIEMask() = default;
  TIEMask(int width, int height, int bitsPerPixel) { Allocate(width, height, bitsPerPixel); }

  // Sizes must already be checked by the caller (positive, within the pixel budget).
  void Allocate(int width, int height, int bitsPerPixel);
  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  int BitsPerPixel() const { return fBitsPerPixel; }
  int64_t Rowlen() const { return fRowlen; }
  bool IsEmpty() const { return fWidth <= 0 || fHeight <= 0; }

  uint8_t* Scanline(int row) { return fBits.data() + row * fRowlen; }
  const uint8_t* Scanline(int row) const { return fBits.data() + row * fRowlen; }
  // 0..255 (a 1-bit mask gives 0 or 255).
  int GetPixel(int x, int y) const;
  void SetPixel(int x, int y, int value);
  void Fill(int value);

 private:
  int fWidth = 0, fHeight = 0, fBitsPerPixel = 8;
  int64_t fRowlen = 0;
  std::vector<uint8_t> fBits;
};

}  // namespace vm
