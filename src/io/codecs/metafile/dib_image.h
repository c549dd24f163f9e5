// The bitmaps of block-transfer records (DIBs), read by the engine's bitmap reader and handed
// to the painter as images.
#pragma once

#include <cstdint>
#include <span>

#include <QImage>
#include <QRectF>

namespace vm {

// Colour usage of a record's DIB: palette entries are colours, or indices into the logical
// palette selected in the device context (which the player does not keep).
inline constexpr uint32_t kDibRgbColors = 0, kDibPalColors = 1;

// The DIB whose header (with masks and palette) and rows lie apart (EMF records); a null
// image when it cannot be read or its colours are palette indices.
QImage dibImage(std::span<const uint8_t> header, std::span<const uint8_t> rows, uint32_t usage = kDibRgbColors);
// A DIB packed in one block, header first (WMF records).
QImage packedDibImage(std::span<const uint8_t> packed, uint32_t usage = kDibRgbColors);

// The source rectangle of a DIB transfer in the image's rows, top row first. The DIB
// functions count y from the bottom row of a bottom-up DIB (a positive height in its header).
QRectF dibSourceRect(std::span<const uint8_t> header, int imageHeight, QPointF origin, QSizeF size);

}  // namespace vm
