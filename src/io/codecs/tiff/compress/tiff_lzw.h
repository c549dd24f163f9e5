// LZW strips of TIFF (compression 5): the engine's functions behind TIFF_LZWDecompFunc and
// TIFF_LZWCompFunc, and the strip reader they share with the page reader.
//
// Besides the format's own LZW (codes most significant bit first, the code width growing one
// code early) the reader takes the LZW that software wrote before the format's 1991 fix:
// codes least significant bit first, the width growing when the next free code reaches 512,
// 1024 and 2048, as in GIF. Such a strip starts with a clear code written low bits first, so
// its first byte is 0 and its second byte's lowest bit is set (the modern clear code, written
// high bits first, starts 0x80).
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "io/codecs/common/lzw.h"
#include "io/params/tiff_params.h"

namespace vm {

bool isOldStyleLZW(std::span<const uint8_t> strip);

// The decoded rows of one LZW strip, either kind.
class TIFFLzwStrip {
 public:
  // With reversedBits (FillOrder 2) the strip's bytes are bit-reversed first.
  TIFFLzwStrip(std::span<const uint8_t> data, bool reversedBits);
  // Fills `row` with the next decoded bytes and zeros where the data ended. False when the
  // data cannot be decoded.
  bool readRow(std::span<uint8_t> row);

 private:
  std::vector<uint8_t> reversed_;
  std::optional<TiffLzwDecoder> modern_;
  std::optional<GifLzwDecoder> oldStyle_;
};

const uint8_t* TIFFDefaultLZWDecompress(std::span<const uint8_t> CompBuf, int LineSize, std::shared_ptr<void>& Id,
                                        int FillOrder);
void TIFFDefaultLZWCompress(const uint8_t* indata, int inputlen, TIEStream& outstream, std::shared_ptr<void>& id);

// Whether the function is the engine's own (which the page reader and writer then call
// directly, without a copy of each row).
bool isEngineLZWDecompress(const TTIFFLZWDecompFunc& f);

}  // namespace vm
