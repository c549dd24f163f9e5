// Truevision Targa: the 18-byte header, the version-2 extension area and footer, shared by the
// reader, the writer and the format probe.
//
// A file is the header, the ID field, the colour map (15/16-bit 5-5-5, 24- or 32-bit entries),
// the pixel rows (bottom row first unless descriptor bit 5 is set; right to left when bit 4 is
// set), and optionally the 495-byte extension area and the 26-byte footer that locates it.
// Run-length encoded images (types 9 to 11) store packets: a header byte h with count
// (h and 127) + 1, a run of one pixel value when bit 7 is set, else count stored values.
#pragma once

#include <cstdint>
#include <string>

#include "io/codec.h"

namespace vm {

inline constexpr int kTgaHeaderSize = 18;
inline constexpr int kTgaFooterSize = 26;
inline constexpr int kTgaExtensionSize = 495;
inline constexpr char kTgaSignature[] = "TRUEVISION-XFILE.";  // followed by a zero byte

struct TgaHeader {
  uint8_t idLength = 0;
  uint8_t mapType = 0;  // 0 none, 1 present
  uint8_t imageType = 2;  // 1 colour-mapped, 2 true colour, 3 grey; +8 run-length encoded
  uint16_t mapFirst = 0;
  uint16_t mapLength = 0;
  uint8_t mapEntrySize = 0;  // bits
  uint16_t xOrigin = 0, yOrigin = 0;
  uint16_t width = 0, height = 0;
  uint8_t depth = 24;
  uint8_t descriptor = 0;  // bits 0-3 alpha bits, 4 right to left, 5 top to bottom

  bool compressed() const { return imageType >= 9; }
  bool topDown() const { return descriptor & 0x20; }
  bool rightToLeft() const { return descriptor & 0x10; }

  static TgaHeader parse(const uint8_t (&bytes)[kTgaHeaderSize]);
  void serialize(uint8_t (&bytes)[kTgaHeaderSize]) const;
};

bool validTgaImageType(int type);
bool validTgaDepth(int depth);

// The extension area's fields that the TGA_ parameters carry, from and into 495 bytes.
void readTgaExtension(const uint8_t (&area)[kTgaExtensionSize], TIOParams& params);
void writeTgaExtension(const TIOParams& params, uint8_t (&area)[kTgaExtensionSize]);

void TGAReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview);
void TGAWriteStream(TIEStream& Stream, const TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress);

}  // namespace vm
