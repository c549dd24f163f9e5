// Parameters of the PNG codec.
#pragma once

#include <string>
#include <vector>

#include "image/pixel_format.h"

namespace vm {

// The row filters offered to the encoder; each selects a set of libpng filter flags.
enum TIOPNGFilter { ioPNG_FILTER_NONE, ioPNG_FILTER_SUB, ioPNG_FILTER_PAETH, ioPNG_FILTER_UP, ioPNG_FILTER_AVG, ioPNG_FILTER_ALL };

struct PNGParamGroup {
  // Reading: the file uses Adam7 interlacing. Writing: write interlaced.
  bool PNG_Interlaced = false;
  // Reading: the file's background colour (kept as it was when the file has none).
  // Writing: the background colour to record.
  TRGB PNG_Background{0, 0, 0};
  TIOPNGFilter PNG_Filter = ioPNG_FILTER_NONE;
  // zlib compression level for writing, 0..9.
  int PNG_Compression = 5;
  // The file's text chunks: keys and texts in parallel (UTF-8).
  std::vector<std::string> PNG_TextKeys;
  std::vector<std::string> PNG_TextValues;

  void defaultsPNG() {
    PNG_Interlaced = false;
    PNG_Filter = ioPNG_FILTER_NONE;
    PNG_Compression = 5;
    resetInfoPNG();
  }
  // What a load describes: no file's background survives into the next one.
  void resetInfoPNG() {
    PNG_Background = TRGB{0, 0, 0};
    PNG_TextKeys.clear();
    PNG_TextValues.clear();
  }
};

}  // namespace vm
