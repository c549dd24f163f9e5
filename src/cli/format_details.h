// The per-format parameters `vuemark-cli info` shows, as key and value lines.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "io/io_params.h"

namespace vm::cli {

std::vector<std::pair<std::string, std::string>> formatDetails(const TIOParams& params);

}  // namespace vm::cli
