// The selection as an undo state: the rectangles of the vectorized selection, each adding to or
// subtracting from it, written as bytes the undo history keeps and read back onto an image
// that may have changed size since.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "view/selection.h"

namespace vm {

std::vector<uint8_t> writeSelectionState(const TIEVectorizedSelection& selection);

// The rectangles of a state clipped to a width x height image (those left empty dropped);
// nothing when the bytes are not a selection state.
std::optional<TIEVectorizedSelection> readSelectionState(const std::vector<uint8_t>& data, int width, int height);

}  // namespace vm
