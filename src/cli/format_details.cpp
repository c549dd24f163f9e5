#include "cli/format_details.h"

#include "io/file_types.h"

namespace vm::cli {

std::vector<std::pair<std::string, std::string>> formatDetails(const TIOParams& params) {
  std::vector<std::pair<std::string, std::string>> details;
  switch (params.FileType) {
    case ioPXM:
      for (const auto& comment : params.PXM_Comments) details.emplace_back("comment", comment);
      break;
    default: break;
  }
  return details;
}

}  // namespace vm::cli
