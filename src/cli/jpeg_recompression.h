// JPEG to JPEG XL without decoding: `vuemark-cli convert a.jpg a.jxl` with no image step
// recompresses the JPEG file losslessly, as the JPEG XL reference encoder does, so the new
// file shows exactly the JPEG's pixels and can give back the very same JPEG file.
#pragma once

#include <string>

namespace vm::cli {

enum class Recompression {
  NotApplicable,  // not a JPEG to a JPEG XL name, or a JPEG the recompression does not take
  Done,
  WriteFailed,  // the output could not be written (an existing one is left as it was)
};

Recompression recompressJPEG(const std::string& input, const std::string& output);

}  // namespace vm::cli
