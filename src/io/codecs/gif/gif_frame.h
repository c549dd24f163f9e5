// One GIF frame: the checks before its indices are allocated, its decoding through the LZW
// function of the parameters (or the engine's), and the frame alone as a bitmap.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "io/codecs/gif/gif_format.h"

namespace vm {

enum class GifFrameCheck {
  Ok,
  Empty,        // no pixels: nothing to decode or draw
  OverLimit,    // beyond the pixel budget
  Implausible,  // more than 65000 pixels wide or tall with under 2000 bytes behind its header
};
GifFrameCheck checkGifFrame(TIEStream& stream, const GifFrame& frame);

// The frame's width x height indices in display row order. False when the data cannot be
// decoded (the LZW function left the stream where the image data start) or there is no LZW
// function at all.
bool decodeGifFrame(TIEStream& stream, const GifFrame& frame, const GifScreen& screen, const TIOParams& params,
                    std::vector<uint8_t>& indices);

// ie1g for a black-and-white table, ie8p when the caller keeps native formats, else ie24RGB.
TIEPixelFormat gifFramePixelFormat(const GifScreen& screen, const GifFrame& frame, bool native);

// The frame alone in the format above, its transparent pixels in the alpha plane (none when no
// pixel is transparent). Rows are decoded straight into the bitmap.
enum class GifFrameRead { Ok, NoMemory, Damaged };
GifFrameRead readGifFrameBitmap(TIEStream& stream, const GifFrame& frame, const GifScreen& screen,
                                const TIOParams& params, TIEBitmap& bitmap);

// The engine's LZW functions, the defaults of GIF_LZWDecompFunc and GIF_LZWCompFunc.
void GIFDefaultLZWDecompress(TIEStream& Stream, int Height, int Width, uint8_t* Output, bool Interlaced,
                             int ColorCount);
void GIFDefaultLZWCompress(TIEStream& Stream, int Height, int Width, int BitsPerPixel, const uint8_t* Indices,
                           bool Interlaced);

}  // namespace vm
