// Parameters of the PNG codec.
#pragma once

namespace vm {

struct PNGParamGroup {
  void defaultsPNG() {}
  void resetInfoPNG() {}
};

}  // namespace vm
