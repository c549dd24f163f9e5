// Draws a bitmap stretched onto a device rectangle: resampled by the engine when a filter is
// given (sent in horizontal strips of bounded size), otherwise sent whole for the device to
// stretch; both with the gamma table.
#pragma once

#include <array>
#include <cstdint>

#include "image/geometry_types.h"
#include "print/print_canvas.h"

namespace vm {

// The channel map of a gamma correction: T[v] = clamp (round (255 (v / 255) ^ (1 / gamma))).
// The identity for a gamma of 1 or one that is not positive.
std::array<uint8_t, 256> GammaTable(double Gamma);

struct TStripLimits {
  // No strip holds more bytes than this.
  int64_t MaxStripBytes = 41943040;
  // A strip is at most a quarter of this; -1 takes the bitmap's memory threshold (MinFileSize).
  int64_t MemoryThreshold = -1;
};

// The rows of one strip for rows of RowBytes bytes in a rectangle Height rows high (at least 1).
int StripHeight(int64_t RowBytes, int Height, int64_t MemoryThreshold, int64_t MaxStripBytes);

// False when nothing could be drawn for a reason other than an empty bitmap or rectangle (the
// resampled image is beyond the pixel budget, the rectangle ends beyond int). With MaintainAR the rectangle is first reduced to
// the image's proportions, centred in it. Transparent pixels are merged onto BackgroundColor.
bool RenderToCanvas(const TIEBitmap& Bitmap, TIEPrintCanvas& DestCanvas, int xDst, int yDst, int dxDst, int dyDst,
                    TResampleFilter Filter, double Gamma, TColor BackgroundColor, bool MaintainAR,
                    const TStripLimits& Limits = {});

}  // namespace vm
