// Parameters of the BMP, ICO and CUR codec (ICO_ and CUR_ groups too).
#pragma once

namespace vm {

struct BMPParamGroup {
  void defaultsBMP() {}
  void resetInfoBMP() {}
};

}  // namespace vm
