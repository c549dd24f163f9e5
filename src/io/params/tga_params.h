// Parameters of the Targa codec.
#pragma once

namespace vm {

struct TGAParamGroup {
  void defaultsTGA() {}
  void resetInfoTGA() {}
};

}  // namespace vm
