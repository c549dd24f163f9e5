// Parameters of the PCX codec (DCX_ group too).
#pragma once

namespace vm {

enum TIOPCXCompression { ioPCX_UNCOMPRESSED, ioPCX_RLE };

struct PCXParamGroup {
  int PCX_Version = 5;  // the header's version byte
  TIOPCXCompression PCX_Compression = ioPCX_RLE;

  void defaultsPCX() { *this = PCXParamGroup{}; }
  void resetInfoPCX() {}
};

}  // namespace vm
