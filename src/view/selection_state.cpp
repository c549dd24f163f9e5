/*
 * Turns the vectorized selection into bytes for the undo history and back. writeSelectionState
 * stores each polygon's box with its add or subtract flag. readSelectionState checks the header
 * and the exact length, clips every box to the current image and rebuilds through AddRectangle, so
 * the separators and Values come back in step. Rectangles already inside the image read back
 * unchanged.
 */
#include "view/selection_state.h"

#include <algorithm>
#include <cstring>

namespace vm {
namespace {

// "SEL1", the rectangle count, then per rectangle x1, y1, x2, y2 (right and bottom exclusive)
// as 32-bit little-endian integers and one byte: 1 adds, 0 subtracts.
constexpr char kMagic[4] = {'S', 'E', 'L', '1'};
constexpr size_t kRectangleBytes = 4 * 4 + 1;

// Stores the two's-complement bits lowest byte first, so -1 becomes the bytes FF FF FF FF.
void putInt(std::vector<uint8_t>& out, int32_t v) {
  const auto u = uint32_t(v);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(u >> shift));
}

// The reverse of putInt. The caller must make sure four bytes are readable at p.
int32_t intAt(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

}  // namespace

std::vector<uint8_t> writeSelectionState(const TIEVectorizedSelection& selection) {
  std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
  putInt(out, selection.PolygonCount());
  for (int i = 0; i < selection.PolygonCount(); ++i) {
    const SelRect r = selection.PolygonBox(i);
    for (int v : {r.x1, r.y1, r.x2, r.y2}) putInt(out, v);
    out.push_back(selection.Values[size_t(i)] != 0 ? 1 : 0);
  }
  return out;
}

std::optional<TIEVectorizedSelection> readSelectionState(const std::vector<uint8_t>& data, int width, int height) {
  if (data.size() < sizeof kMagic + 4 || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  const int32_t count = intAt(&data[sizeof kMagic]);
  const size_t body = data.size() - sizeof kMagic - 4;
  // The body must hold exactly `count` records. For example, a count of 2 needs 4 + 4 + 2 x 17 =
  // 42 bytes, and extra or missing bytes reject the whole state.
  if (count < 0 || body != size_t(count) * kRectangleBytes) return std::nullopt;
  TIEVectorizedSelection selection;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* p = &data[sizeof kMagic + 4 + size_t(i) * kRectangleBytes];
    SelRect r{intAt(p), intAt(p + 4), intAt(p + 8), intAt(p + 12)};
    // A box lying entirely off the image collapses here; x1 = 120 and x2 = 150 on a 100-wide image
    // both become 100. Such boxes, and reversed ones, are dropped as empty.
    r.x1 = std::clamp(r.x1, 0, width);
    r.x2 = std::clamp(r.x2, 0, width);
    r.y1 = std::clamp(r.y1, 0, height);
    r.y2 = std::clamp(r.y2, 0, height);
    if (!r.empty()) selection.AddRectangle(r, p[16] != 0 ? 1 : 0);
  }
  return selection;
}

}  // namespace vm
