// Image files for the decode tests, made by ImageMagick in a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace vm::test {

// Runs /usr/bin/convert with `arguments` followed by the output path, and returns that path.
inline std::filesystem::path convertTo(const std::filesystem::path& path, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "/usr/bin/convert");
  arguments.push_back(path.string());
  EXPECT_EQ(run(arguments).exitCode, 0) << "convert could not make " << path;
  return path;
}

// A PNG signature and header followed by bytes that are no PNG data.
inline std::filesystem::path damagedPng(const std::filesystem::path& path) {
  writeFile(path, std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0", 29) + std::string(40, '\x7f'));
  return path;
}

}  // namespace vm::test
