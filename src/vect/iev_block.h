// One objects block: "IEV", the version, the block's length, the scale factor, the picture
// slots (each a reference count and, when that is above 0, the picture as a PNG file; BMP in
// versions before 51) and a zlib body holding the object records.
//
// The reader takes every version from 49 on and checks everything it reads before use: counts
// and lengths against the bytes left, indexes against their tables, enumeration bytes against
// their enumerations, coordinates against kMaxCoordinate, nesting against kMaxNesting. It fills
// a staging block and says whether the whole block was sound, so a caller changes nothing
// unless it was.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "io/stream.h"
#include "vect/vobject.h"

namespace vm {

// Coordinates beyond this (either sign) are refused: no sane annotation reaches them, and
// widths computed from them stay far from the int range.
inline constexpr int kMaxCoordinate = 1 << 24;

struct IevBlock {
  double ScaleFactor = 1.0;
  // The block's picture slots; null where a slot holds no picture.
  std::vector<std::shared_ptr<TIEBitmap>> Pictures;
  // Bottom first. BitmapIdx is an index into Pictures naming a picture, or -1.
  std::vector<TIEVObject> Objects;
};

// Reads one block at the stream's position. False (with the reason in why) when it is not a
// block of a version this reader knows or anything in it is damaged; the stream then stands
// anywhere.
bool readIevBlock(TIEStream& stream, IevBlock& block, std::string& why);

// Writes one block at the stream's position, in the current version: the given objects in
// the given order, with the pictures they use (pictureOf gives the picture of a view's
// picture index, or null). Only the pictures used are stored, renumbered in the order of first
// use. False when a write or the picture encoder failed.
bool writeIevBlock(TIEStream& stream, double scaleFactor, std::span<const TIEVObject* const> objects,
                   const std::function<TIEBitmap*(int)>& pictureOf);

}  // namespace vm
