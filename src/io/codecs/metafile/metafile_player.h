// The record players: each walks the records of one metafile kind and draws them through a
// GdiContext. A record whose size is too small or runs past the data ends the drawing; a
// record the player does not know is skipped by its size; counts, indices and offsets are
// checked against the record before use.
#pragma once

#include <cstdint>
#include <span>

#include "io/codecs/metafile/metafile.h"

class QPainter;

namespace vm {

void playWmf(std::span<const uint8_t> data, const MetafileHeader& header, QPainter& painter, int width, int height);
void playEmf(std::span<const uint8_t> data, const MetafileHeader& header, QPainter& painter, int width, int height);

}  // namespace vm
