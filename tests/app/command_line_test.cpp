/*
 * Checks the command-line parsing. A path loses control characters and blanks at both ends but
 * keeps its case and non-ASCII letters, and the first non-option argument, trimmed, becomes the
 * file.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

TEST(CommandLine, PathIsTrimmedOfControlCharactersAndBlanksAndKeptAsGiven) {
  EXPECT_EQ(trimmedCommandLinePath(QStringLiteral(" \t/pics/Mixed Case/a.gif\r\n ")), QStringLiteral("/pics/Mixed Case/a.gif"));
  EXPECT_EQ(trimmedCommandLinePath(QStringLiteral("\x01/照片/Été.JPG\x1f")), QStringLiteral("/照片/Été.JPG"));
  EXPECT_EQ(trimmedCommandLinePath(QStringLiteral("   ")), QString());
}

TEST(CommandLine, OptionsAndTheFirstFile) {
  // The blank before "a.png" is trimmed, the later "b.png" is dropped, and "7" is consumed as the
  // count of --browse-time.
  const CommandLine line = parseCommandLine({"--first-frame-time", " a.png", "b.png", "--browse-time", "7"});
  EXPECT_EQ(line.file, "a.png");
  EXPECT_TRUE(line.firstFrameTime);
  EXPECT_EQ(line.browseSteps, 7);
  EXPECT_TRUE(parseCommandLine({}).file.isEmpty());
  EXPECT_EQ(parseCommandLine({"--browse-time"}).file, "--browse-time");  // no count: taken as a name
}

}  // namespace
}  // namespace vm
