// vuemark-cli: the engine from the command line.
#pragma once

#include <string>
#include <vector>

namespace vm::cli {

// Exit codes.
inline constexpr int kOk = 0;
inline constexpr int kUsage = 1;
inline constexpr int kReadFailed = 2;
inline constexpr int kWriteFailed = 3;
inline constexpr int kProcessFailed = 4;

int runInfo(const std::vector<std::string>& args);
int runConvert(const std::vector<std::string>& args);
int runPlay(const std::vector<std::string>& args);

}  // namespace vm::cli
