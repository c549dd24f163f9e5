// The layers-and-objects form (ioALL): where the objects start (an Integer), the layers block
// (a version, the number of layers — here one, the image — then each layer as an Integer
// length and that many bytes of PNG file), then one objects block (iev_block.h).
#pragma once

#include <functional>
#include <string>

#include "image/bitmap.h"
#include "io/stream.h"

namespace vm {

struct IevBlock;

// Reads the image and the objects block; nothing is kept unless both read. False, with `why`,
// when anything is damaged.
bool readLayersBlock(TIEStream& stream, TIEBitmap& image, IevBlock& block, std::string& why);

// Writes the image as the one layer (PNG at imageCompression 0..9, -1 the engine's default),
// then the objects block that writeObjects writes. False when a write failed.
bool writeLayersBlock(TIEStream& stream, TIEBitmap& image, int imageCompression,
                      const std::function<bool(TIEStream&)>& writeObjects);

}  // namespace vm
