// Strip codecs: the decoders that turn the bytes of one TIFF strip or tile into rows of
// samples, and the encoders that turn rows back into a strip. One decoder or encoder serves
// one strip; the page reader and writer create them by the page's Compression tag.
//
// Decoders never read outside the strip's bytes and never write more than the rows asked
// for: a strip that ends early gives empty rows (zeros; white for the fax codecs), so every
// decompressor is capped at the page's own size.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "io/params/tiff_params.h"

namespace vm {

namespace tiff_compression {
inline constexpr int None = 1;
inline constexpr int CCITTHuffman = 2;  // modified Huffman, one-dimensional, rows byte-aligned
inline constexpr int CCITTGroup3 = 3;   // T.4, one- or two-dimensional (T4Options bit 0)
inline constexpr int CCITTGroup4 = 4;   // T.6
inline constexpr int LZW = 5;
inline constexpr int OldJPEG = 6;
inline constexpr int JPEG = 7;
inline constexpr int AdobeDeflate = 8;
inline constexpr int PackBits = 32773;
inline constexpr int Deflate = 32946;
}  // namespace tiff_compression

struct StripCodecSetup {
  int compression = tiff_compression::None;
  int width = 0;        // pixels in a row (the fax codecs work on pixels)
  size_t rowBytes = 0;  // bytes in a row
  int rows = 0;         // rows in the strip (the most a decoder gives)
  uint32_t t4Options = 0;
  uint32_t t6Options = 0;
  int zipLevel = -1;  // zlib level of the Deflate encoder (-1: the library's default)
  int fillOrder = 1;  // of LZW strips, which their decoder gets as stored
  TTIFFLZWDecompFunc lzwDecompress;  // the engine's own when empty
  TTIFFLZWCompFunc lzwCompress;      // needed for LZW encoding
};

class TIFFRowDecoder {
 public:
  virtual ~TIFFRowDecoder() = default;
  // Fills the next row of setup.rowBytes bytes. False when the data broke the codec's rules
  // in a way that fails the page (an LZW table overflow); the row is then empty.
  virtual bool decodeRow(uint8_t* row) = 0;
};

class TIFFRowEncoder {
 public:
  virtual ~TIFFRowEncoder() = default;
  virtual void encodeRow(const uint8_t* row) = 0;
  // Ends the strip (flushes the codec) and hands over its bytes.
  virtual std::vector<uint8_t> finish() = 0;
};

// A decoder for the compression over the strip's bytes (which must outlive it), nothing for
// a compression this engine does not decode row by row. Bit order: the caller has already
// reversed the bytes of a FillOrder 2 strip, but for LZW (see setup.fillOrder).
std::unique_ptr<TIFFRowDecoder> makeRowDecoder(const StripCodecSetup& setup, std::span<const uint8_t> strip);
// An encoder for compressions 1..5 (LZW through setup.lzwCompress), 32773 and 32946;
// nothing for any other.
std::unique_ptr<TIFFRowEncoder> makeRowEncoder(const StripCodecSetup& setup);

}  // namespace vm
