// Parameters of the portable anymap codec.
#pragma once

#include <string>
#include <vector>

namespace vm {

struct PXMParamGroup {
  // Header comments: read without the "#" and trimmed; written one per comment line.
  std::vector<std::string> PXM_Comments;

  void defaultsPXM() { PXM_Comments.clear(); }
  void resetInfoPXM() { PXM_Comments.clear(); }
};

}  // namespace vm
