/*
 * Runs vuemark-cli without arguments and expects exit code 1.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace vm::test {
namespace {

TEST(Cli, UsageWithoutArguments) { EXPECT_EQ(run({cliPath()}).exitCode, 1); }

}  // namespace
}  // namespace vm::test
