// Parameters of the TIFF container and its compressions.
#pragma once

namespace vm {

struct TIFFParamGroup {
  void defaultsTIFF() {}
  void resetInfoTIFF() {}
};

}  // namespace vm
