// Parameters of the PCX codec (DCX_ group too).
#pragma once

namespace vm {

struct PCXParamGroup {
  void defaultsPCX() {}
  void resetInfoPCX() {}
};

}  // namespace vm
