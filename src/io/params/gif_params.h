// Parameters of the GIF codec.
#pragma once

namespace vm {

struct GIFParamGroup {
  void defaultsGIF() {}
  void resetInfoGIF() {}
};

}  // namespace vm
