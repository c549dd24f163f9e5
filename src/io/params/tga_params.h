// Parameters of the Targa codec.
#pragma once

#include <chrono>
#include <string>

#include "image/pixel_format.h"

namespace vm {

struct TGAParamGroup {
  int TGA_XPos = 0;  // the header's origin
  int TGA_YPos = 0;
  // Read: the pixels were run-length encoded; save: encode 8- and 24-bit output.
  bool TGA_Compressed = true;
  std::string TGA_Descriptor;  // the ID field
  std::string TGA_Author;
  std::chrono::sys_seconds TGA_Date = today();
  std::string TGA_ImageName;  // the extension area's job name
  TRGB TGA_Background{0, 0, 0};  // the key colour
  double TGA_AspectRatio = 1;
  double TGA_Gamma = 2.2;
  // Read: an 8-bit image without colour map; save: 8-bit output as grey levels.
  bool TGA_GrayLevel = false;

  static std::chrono::sys_seconds today() {
    return std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  }
  void defaultsTGA() { *this = TGAParamGroup{}; }
  // Text metadata of the last file.
  void resetInfoTGA() {
    TGA_Descriptor.clear();
    TGA_Author.clear();
    TGA_ImageName.clear();
  }
};

}  // namespace vm
