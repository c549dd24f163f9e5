// Parameters of the JPEG codec and the metadata it carries (EXIF_, IPTC_, XMP_ groups too).
#pragma once

namespace vm {

struct JPEGParamGroup {
  void defaultsJPEG() {}
  void resetInfoJPEG() {}
};

}  // namespace vm
