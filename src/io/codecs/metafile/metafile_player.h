// The record players: each walks the records of one metafile kind and draws them through a
// GdiContext. A record whose size is too small or runs past the data ends the drawing; a
// record the player does not know is skipped by its size; counts, indices and offsets are
// checked against the record before use.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <QRectF>
#include <QTransform>

#include "io/codecs/metafile/metafile.h"

class QPainter;

namespace vm {

// The header's frame (reference-device pixels) onto the target raster (0, 0, width, height).
inline QTransform frameToTarget(const MetafileHeader& h, int width, int height) {
  const double w = h.right - h.left, hh = h.bottom - h.top;
  const double sx = w != 0 ? width / w : 1, sy = hh != 0 ? height / hh : 1;
  return QTransform::fromTranslate(-h.left, -h.top) * QTransform::fromScale(sx, sy);
}

void playWmf(std::span<const uint8_t> data, const MetafileHeader& header, QPainter& painter, int width, int height);
// The extent of what the WMF's records draw (shapes whole, before clipping) on the reference
// device of the header's window; none when they draw nothing.
std::optional<QRectF> measureWmf(std::span<const uint8_t> data, const MetafileHeader& header);
void playEmf(std::span<const uint8_t> data, const MetafileHeader& header, QPainter& painter, int width, int height);

}  // namespace vm
