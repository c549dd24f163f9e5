/*
 * Holds the program-wide display colour setting in a function-local static, with a counter bumped
 * on each replacement, and builds per-bitmap transforms from it on request.
 */
#include "view/display_color.h"

namespace vm {
namespace {

struct State {
  DisplayColor setting;
  uint64_t generation = 0;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

const DisplayColor& displayColor() { return state().setting; }

void setDisplayColor(DisplayColor setting) {
  state().setting = std::move(setting);
  ++state().generation;
}

uint64_t displayColorGeneration() { return state().generation; }

std::shared_ptr<const DisplayTransform> displayTransformFor(const TIEBitmap& bitmap) {
  const DisplayColor& setting = state().setting;
  return setting.enabled ? DisplayTransformFor(bitmap, setting.profile) : nullptr;
}

}  // namespace vm
