// The view's images on the system clipboard. Copy puts the program's own format (nothing
// lost) and an image that other programs take as PNG or BMP; paste prefers the own format, then
// PNG, then BMP. Whatever is on the clipboard came from another program, so sizes are checked
// against the pixel budget before anything is decoded; PNG and BMP go through the engine's
// codecs (Qt's decoders stand in for a format the engine cannot read yet). Conversions
// between TIEBitmap and QImage happen here, at the Qt boundary.
#pragma once

#include <QImage>

#include "image/bitmap.h"

namespace vm {

// ie24RGB-like formats become RGB32, with the alpha plane ARGB32.
QImage bitmapToQImage(const TIEBitmap& bitmap);
// The image as ie24RGB, with an alpha plane when it has an alpha channel.
bool qimageToBitmap(const QImage& image, TIEBitmap& bitmap);

void copyToSystemClipboard(const TIEBitmap& bitmap);
// False when the clipboard holds no image we can read.
bool pasteFromSystemClipboard(TIEBitmap& bitmap);

}  // namespace vm
