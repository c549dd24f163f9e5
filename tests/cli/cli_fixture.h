// A scratch folder and the built vuemark-cli, for tests that run the tool as users do.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace vm::test {

class Cli : public ::testing::Test {
 protected:
  CommandResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), cliPath());
    return run(args);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  ScratchDir dir;
};

}  // namespace vm::test
