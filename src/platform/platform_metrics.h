// Sizes of the platform's window decorations that the view's layout depends on.
#pragma once

namespace vm {

// A single-line border, on each side.
inline constexpr int kBorderSize = 1;
// A sunken 3-D edge, on each side.
inline constexpr int k3DEdgeSize = 2;

// The scroll bars' thickness in the current style.
int scrollBarExtent();

}  // namespace vm
