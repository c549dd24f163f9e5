// Parameters of the GIF codec: the logical screen, the frame read or written (position, delay,
// disposal, transparency, interlacing), comments, and the replaceable LZW functions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/pixel_format.h"

namespace vm {

class TIEStream;

// Disposal of a frame (GIF disposal methods 0..3).
enum TIEGIFAction { ioGIF_None, ioGIF_DontRemove, ioGIF_DrawBackground, ioGIF_RestorePrev };

// Decodes the image data at the stream's position (the minimum-code-size byte) into Width x
// Height indices, in display row order. On data it cannot decode it puts the stream back where
// it found it. Indices at or above ColorCount (the frame's colour table) are written as 0.
using TGIFLZWDecompFunc =
    std::function<void(TIEStream& Stream, int Height, int Width, uint8_t* Output, bool Interlaced, int ColorCount)>;
// Writes the minimum code size, the codes in sub-blocks and the terminating empty sub-block for
// Width x Height indices of BitsPerPixel bits (rows in display order).
using TGIFLZWCompFunc = std::function<void(TIEStream& Stream, int Height, int Width, int BitsPerPixel,
                                           const uint8_t* Indices, bool Interlaced)>;

// The engine's LZW functions, used when a parameter record has none of its own.
TGIFLZWDecompFunc& DefGIF_LZWDECOMPFUNC();
TGIFLZWCompFunc& DefGIF_LZWCOMPFUNC();

struct GIFParamGroup {
  std::string GIF_Version = "GIF89a";  // read: the file's signature; write: the first 6 bytes
  int GIF_ImageIndex = 0;              // frame to load (set with ImageIndex)
  int GIF_ImageCount = 0;              // frames in the file (set with ImageCount)
  int GIF_XPos = 0;                    // frame position on the logical screen
  int GIF_YPos = 0;
  int GIF_DelayTime = 0;  // hundredths of a second
  bool GIF_FlagTranspColor = false;
  TRGB GIF_TranspColor{0, 0, 0};
  bool GIF_Interlaced = false;
  int GIF_WinWidth = 0;  // logical screen
  int GIF_WinHeight = 0;
  TRGB GIF_Background{0, 0, 0};
  int GIF_Ratio = 0;  // pixel aspect ratio byte
  std::vector<std::string> GIF_Comments;
  TIEGIFAction GIF_Action = ioGIF_DrawBackground;
  bool GIF_RAWLoad = false;  // the frame alone, not composed over the frames before it
  TGIFLZWDecompFunc GIF_LZWDecompFunc;  // empty: the engine's default
  TGIFLZWCompFunc GIF_LZWCompFunc;

  void defaultsGIF() {
    GIF_Version = "GIF89a";
    GIF_ImageIndex = GIF_ImageCount = 0;
    GIF_XPos = GIF_YPos = 0;
    GIF_DelayTime = 0;
    GIF_FlagTranspColor = false;
    GIF_TranspColor = TRGB{0, 0, 0};
    GIF_Interlaced = false;
    GIF_WinWidth = GIF_WinHeight = 0;
    GIF_Background = TRGB{0, 0, 0};
    GIF_Ratio = 0;
    GIF_Comments.clear();
    GIF_Action = ioGIF_DrawBackground;
    GIF_RAWLoad = false;
    GIF_LZWDecompFunc = nullptr;
    GIF_LZWCompFunc = nullptr;
  }
  void resetInfoGIF() { GIF_Comments.clear(); }
};

}  // namespace vm
