// The benchmarks' 6000 x 4000 photo-like bitmap: a smooth colour field with some fine detail,
// so that no kernel meets only one value. Built once, kept in memory.
#pragma once

#include <cstdint>

#include "image/bitmap.h"

namespace vm::bench {

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;

inline const TIEBitmap& photoLike() {
  static const TIEBitmap bitmap = [] {
    TIEBitmap b;
    b.SetMinFileSize(INT64_MAX);
    b.Allocate(kPhotoWidth, kPhotoHeight, ie24RGB);
    uint32_t noise = 12345;
    for (int y = 0; y < kPhotoHeight; ++y) {
      TRGB* row = b.GetPPixels_ie24RGB(0, y);
      for (int x = 0; x < kPhotoWidth; ++x) {
        noise = noise * 1103515245u + 12345u;
        const int n = int(noise >> 28);
        row[x] = TRGB{uint8_t((x / 24 + n) & 255), uint8_t((y / 16 + n) & 255), uint8_t(((x + y) / 40 + n) & 255)};
      }
    }
    return b;
  }();
  return bitmap;
}

}  // namespace vm::bench
