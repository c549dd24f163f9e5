/*
 * RenderToCanvas first reduces the rectangle to the image's aspect when asked, then takes one of
 * two paths. With rfNone the prepared image goes whole for the device to stretch. Otherwise
 * transparency is merged, the image is resampled to the rectangle's size and gamma is applied; the
 * result is sent in strips whose height StripHeight bounds. prepared skips the copy when the
 * bitmap needs no change.
 */
#include "print/render_to_canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "proc/bitmap_geometry.h"

namespace vm {

std::array<uint8_t, 256> GammaTable(double Gamma) {
  std::array<uint8_t, 256> table;
  // NaN, infinities, zero and negatives all map to the identity. Example for gamma 2: 64 gives 255
  // x (64 / 255) ^ 0.5 = 127.75, stored as 128.
  const bool identity = !(Gamma > 0) || Gamma == 1 || !std::isfinite(Gamma);
  for (int v = 0; v < 256; ++v) {
    const double mapped = identity ? v : std::nearbyint(255 * std::pow(v / 255.0, 1 / Gamma));
    table[v] = uint8_t(std::clamp(mapped, 0.0, 255.0));
  }
  return table;
}

// Example: rows of 3000 bytes, a threshold of 12000000 and the default 41943040-byte cap give
// min(1000, 13981) = 1000 rows. A zero row length counts as 1, so there is no division by zero.
int StripHeight(int64_t RowBytes, int Height, int64_t MemoryThreshold, int64_t MaxStripBytes) {
  const int64_t row = std::max<int64_t>(1, RowBytes);
  int64_t rows = std::min<int64_t>(Height, MemoryThreshold / 4 / row);
  rows = std::min(rows, MaxStripBytes / row);
  return int(std::max<int64_t>(1, rows));
}

namespace {

// The same test as the identity case in GammaTable, so an identity gamma never costs a copy.
bool needsGamma(double gamma) { return gamma > 0 && gamma != 1 && std::isfinite(gamma); }

void applyGamma(TIEBitmap& image, double gamma) {
  const auto table = GammaTable(gamma);
  // Three bytes per pixel, because it is called only after flatten made the image ie24RGB.
  const int bytes = image.Width() * 3;
  for (int y = 0; y < image.Height(); ++y) {
    uint8_t* row = image.Scanline(y);
    for (int i = 0; i < bytes; ++i) row[i] = table[row[i]];
  }
}

bool transparent(const TIEBitmap& image) { return image.HasAlphaChannel() && image.HasTransparentPixels(); }

// Makes the image ie24RGB with any transparency merged onto the background (merging needs
// ie24RGB).
void flatten(TIEBitmap& image, TColor background) {
  if (image.PixelFormat() != ie24RGB) image.SetPixelFormat(ie24RGB);
  image.RemoveAlphaChannel(true, background);
}

// The image as the device gets it: ie24RGB, opaque, gamma applied. Points at the bitmap itself
// when it already is that; otherwise works on `owned`, copying the bitmap into it first when
// it is not already there.
const TIEBitmap* prepared(const TIEBitmap& source, std::unique_ptr<TIEBitmap>& owned, double gamma,
                          TColor background) {
  if (!transparent(source) && !needsGamma(gamma) && source.PixelFormat() == ie24RGB) return &source;
  // When owned already holds the image, as with the resampled copy, the work is done in place.
  if (!owned) owned = std::make_unique<TIEBitmap>(source);
  flatten(*owned, background);
  if (needsGamma(gamma)) applyGamma(*owned, gamma);
  return owned.get();
}

void keepAspect(int bw, int bh, int& x, int& y, int& dx, int& dy) {
  // Cross-multiplied in int64 to compare dx / dy with bw / bh without overflow. Example: 400 x 200
  // pixels in 1000 x 1000 give dy 500, with y moved down 250.
  if (int64_t(dx) * bh > int64_t(dy) * bw) {
    const int fitted = std::max(1, int(int64_t(dy) * bw / bh));
    x += (dx - fitted) / 2;
    dx = fitted;
  } else {
    const int fitted = std::max(1, int(int64_t(dx) * bh / bw));
    y += (dy - fitted) / 2;
    dy = fitted;
  }
}

}  // namespace

bool RenderToCanvas(const TIEBitmap& Bitmap, TIEPrintCanvas& DestCanvas, int xDst, int yDst, int dxDst, int dyDst,
                    TResampleFilter Filter, double Gamma, TColor BackgroundColor, bool MaintainAR,
                    const TStripLimits& Limits) {
  if (Bitmap.IsEmpty() || dxDst <= 0 || dyDst <= 0) return true;
  if (int64_t(xDst) + dxDst > std::numeric_limits<int>::max() || int64_t(yDst) + dyDst > std::numeric_limits<int>::max())
    return false;
  if (MaintainAR) keepAspect(Bitmap.Width(), Bitmap.Height(), xDst, yDst, dxDst, dyDst);

  std::unique_ptr<TIEBitmap> work;
  if (Filter == rfNone) {
    const TIEBitmap* image = prepared(Bitmap, work, Gamma, BackgroundColor);
    DestCanvas.StretchDraw(*image, TIERect{0, 0, image->Width(), image->Height()},
                           TIERect{xDst, yDst, xDst + dxDst, yDst + dyDst});
    return true;
  }

  const TIEBitmap* source = &Bitmap;
  std::unique_ptr<TIEBitmap> merged;
  // Merged before resampling, so the filter reads opaque pixels on the background colour.
  if (transparent(Bitmap)) {
    merged = std::make_unique<TIEBitmap>(Bitmap);
    flatten(*merged, BackgroundColor);
    source = merged.get();
  }
  auto resampled = std::make_unique<TIEBitmap>();
  if (!ResampleTo(*source, *resampled, dxDst, dyDst, Filter)) return false;
  // The merged copy is freed before the strips are sent.
  merged.reset();
  work = std::move(resampled);
  // Gamma is applied after resampling, in place on work, to dxDst x dyDst pixels.
  const TIEBitmap* image = prepared(*work, work, Gamma, BackgroundColor);

  const int64_t threshold = Limits.MemoryThreshold >= 0 ? Limits.MemoryThreshold : Bitmap.MinFileSize();
  const int strip = StripHeight(image->RowLen(), dyDst, threshold, Limits.MaxStripBytes);
  // The last strip takes what is left: 2500 rows in strips of 1000 go as 1000, 1000, 500.
  for (int top = 0; top < dyDst; top += strip) {
    const int rows = std::min(strip, dyDst - top);
    DestCanvas.StretchDraw(*image, TIERect{0, top, dxDst, top + rows},
                           TIERect{xDst, yDst + top, xDst + dxDst, yDst + top + rows});
  }
  return true;
}

}  // namespace vm
