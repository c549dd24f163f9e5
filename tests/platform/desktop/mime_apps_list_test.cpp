// Editing mimeapps.list: only the asked entries change, everything else stays byte for byte.
#include <gtest/gtest.h>

#include "platform/desktop/mime_apps_list.h"

namespace vm {
namespace {

// Checks MimeAppsList edits of mimeapps.list text: putFirst puts an id at the front of one type's
// list in one group, remove takes an id out, and text() must return every line the edit did not
// concern exactly as it was. kId is the id every case adds or removes.
const QString kId = QStringLiteral("io.vuemark.Viewer.desktop");

// name becomes the test's suffix; before is the input text; after is the expected text after
// putFirst of kId for image/png in the default group.
struct EditCase {
  const char* name;
  const char* before;
  const char* after;
};

class PutFirstInDefaults : public ::testing::TestWithParam<EditCase> {};

TEST_P(PutFirstInDefaults, EditsOnlyTheType) {
  MimeAppsList list(GetParam().before);
  list.putFirst(kDefaultApplications, "image/png", kId);
  EXPECT_EQ(list.text().toStdString(), GetParam().after);
  // The edit must be idempotent: once the id is first, a repeated putFirst may not rewrite the
  // line.
  list.putFirst(kDefaultApplications, "image/png", kId);
  EXPECT_EQ(list.text().toStdString(), GetParam().after) << "a second edit changes nothing";
}

// Only a line that changes is reformatted: "image/png = other.desktop" becomes
// "image/png=io.vuemark.Viewer.desktop;other.desktop;" with no spaces and a ';' after each id,
// while the untouched text/plain line keeps its missing ';'. A missing group is appended after one
// blank line, a new key goes before the blank lines that close its group, and a "#" line never
// counts as an entry.
INSTANTIATE_TEST_SUITE_P(
    MimeAppsList, PutFirstInDefaults,
    ::testing::Values(
        EditCase{"EmptyFile", "", "[Default Applications]\nimage/png=io.vuemark.Viewer.desktop;\n"},
        EditCase{"OtherGroupOnly", "[Added Associations]\ntext/plain=ed.desktop;",
                 "[Added Associations]\ntext/plain=ed.desktop;\n\n[Default Applications]\n"
                 "image/png=io.vuemark.Viewer.desktop;\n"},
        EditCase{"PreviousDefaultStaysAsFallback",
                 "# mine\n[Default Applications]\nimage/png = other.desktop\ntext/plain=ed.desktop\n",
                 "# mine\n[Default Applications]\nimage/png=io.vuemark.Viewer.desktop;other.desktop;\n"
                 "text/plain=ed.desktop\n"},
        EditCase{"MovedToTheFront", "[Default Applications]\nimage/png=a.desktop;io.vuemark.Viewer.desktop;b.desktop;\n",
                 "[Default Applications]\nimage/png=io.vuemark.Viewer.desktop;a.desktop;b.desktop;\n"},
        EditCase{"AlreadyFirstKeepsItsSpelling", "[Default Applications]\nimage/png=io.vuemark.Viewer.desktop\n",
                 "[Default Applications]\nimage/png=io.vuemark.Viewer.desktop\n"},
        EditCase{"AddedAtTheGroupsEndBeforeItsBlankLines",
                 "[Default Applications]\nimage/gif=g.desktop\n\n[Removed Associations]\nimage/png=x.desktop;\n",
                 "[Default Applications]\nimage/gif=g.desktop\nimage/png=io.vuemark.Viewer.desktop;\n\n"
                 "[Removed Associations]\nimage/png=x.desktop;\n"},
        EditCase{"SameKeyInAnotherGroupUntouched", "[Added Associations]\nimage/png=x.desktop;\n",
                 "[Added Associations]\nimage/png=x.desktop;\n\n[Default Applications]\n"
                 "image/png=io.vuemark.Viewer.desktop;\n"},
        EditCase{"CommentedKeyIsNotAnEntry", "[Default Applications]\n#image/png=x.desktop\n",
                 "[Default Applications]\n#image/png=x.desktop\nimage/png=io.vuemark.Viewer.desktop;\n"},
        EditCase{"UnicodeAndOtherLinesKept", "[Default Applications]\nimage/jpeg=看图.desktop;\n",
                 "[Default Applications]\nimage/jpeg=看图.desktop;\nimage/png=io.vuemark.Viewer.desktop;\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MimeAppsList, RemoveTakesOnlyTheIdAndDropsAnEmptiedLine) {
  MimeAppsList list(
      "[Removed Associations]\nimage/gif=io.vuemark.Viewer.desktop;other.desktop;\n"
      "image/png=io.vuemark.Viewer.desktop;\nimage/bmp=other.desktop;\n");
  // Four cases: gif loses only kId, png's line empties and is dropped, bmp lacks the id and stays,
  // tiff has no line and nothing is added.
  for (const char* type : {"image/gif", "image/png", "image/bmp", "image/tiff"})
    list.remove(kRemovedAssociations, type, kId);
  EXPECT_EQ(list.text().toStdString(), "[Removed Associations]\nimage/gif=other.desktop;\nimage/bmp=other.desktop;\n");
  // entries returns the parsed ids of the line, and an empty list for a group the text lacks.
  EXPECT_EQ(list.entries(kRemovedAssociations, "image/gif"), QStringList{"other.desktop"});
  EXPECT_TRUE(list.entries(kDefaultApplications, "image/gif").isEmpty());
}

}  // namespace
}  // namespace vm
