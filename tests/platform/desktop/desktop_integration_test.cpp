// The Linux integration in a desktop of the test's own, read back with the desktop's tools:
// xdg-mime, desktop-file-validate, gio and gsettings (on a key file); the KDE and Xfce tools
// are fakes that record their arguments.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/desktop/desktop_sandbox.h"
#include "platform/desktop/launcher_files.h"
#include "platform/desktop/shell_integration.h"

namespace vm {
namespace {

using Calls = std::vector<std::vector<std::string>>;

// The menu label is non-ASCII, and it becomes both the Nautilus script's file name and the Dolphin
// action's Name, so both must carry its UTF-8 bytes unchanged.
const char kMenuText[] = "用图像浏览器打开";
// A path with blanks, both quotes, a dollar, a back quote, a backslash and a line break.
const char kAwkwardFolder[] = "my \"best\" pictures it's $HOME `id` \\ and\nnext line";

// The entry id is both the file name under applications and kio/servicemenus and the value
// expected in mimeapps.list and in xdg-mime output.
std::string viewerId() { return kDesktopEntryId.toStdString(); }

// Every call builds a fresh integration with a minimal SVG icon, so nothing carries over between
// calls except the files on disk.
std::unique_ptr<ShellIntegration> integrationFor(const std::filesystem::path& executable) {
  return makeShellIntegration(QString::fromStdString(executable.string()), "<svg/>");
}

// Waits for a program started in the background to log its call.
Calls awaitCalls(const test::DesktopSandbox& sandbox) {
  // Polls up to 200 times at 50 ms, about 10 seconds, and stops at the first logged call; a launch
  // that never ran comes back as an empty list and fails the comparison instead of hanging the
  // test.
  for (int i = 0; i < 200 && sandbox.calls().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return sandbox.calls();
}

// No desktop is named (the empty string leaves XDG_CURRENT_DESKTOP unset), and a recorder stands
// in for the viewer.
class DefaultViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The entry's Exec has to name a program that exists, and this recorder logs each time it is
    // started.
    sandbox.writeRecorder(executable);
    // Each seeded line checks one rule: the comment must survive, text/plain belongs to another
    // program, image/png already has a default, and the viewer sits under Removed Associations for
    // image/gif.
    test::writeFile(sandbox.config() / "mimeapps.list",
                    "# kept as it is\n[Default Applications]\ntext/plain=org.example.Editor.desktop\n"
                    "image/png=org.example.Paint.desktop;\n\n[Removed Associations]\n"
                    "image/gif=io.vuemark.Viewer.desktop;org.example.Paint.desktop;\n");
    // Owner-only permissions, so the test can check that the rewrite keeps them.
    std::filesystem::permissions(sandbox.config() / "mimeapps.list", kPrivate);
  }
  static constexpr auto kPrivate = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  // xdg-mime ends its answer with a newline, which is why the expected values below append "\n".
  std::string xdgDefault(const std::string& type) {
    return test::run({"/usr/bin/xdg-mime", "query", "default", type}).output;
  }

  // The members are built in declaration order, so the sandbox must come before the paths that are
  // taken from it.
  test::DesktopSandbox sandbox{""};
  std::filesystem::path executable = sandbox.bin() / "vuemark";
  std::filesystem::path entry = sandbox.data() / "applications" / viewerId();
};

TEST_F(DefaultViewerTest, EntryIsValidAndDefaultForEveryTypeKeepingOtherEntries) {
  integrationFor(executable)->registerDefaultViewer();

  const test::CommandResult validation = test::run({"/usr/bin/desktop-file-validate", entry.string()});
  EXPECT_EQ(validation.exitCode, 0) << validation.output;
  // An empty output means no warnings either, not just no errors.
  EXPECT_EQ(validation.output, "");
  for (const QString& type : viewerMimeTypes()) EXPECT_EQ(xdgDefault(type.toStdString()), viewerId() + "\n") << type.toStdString();
  EXPECT_EQ(test::desktopValue(sandbox.config() / "mimeapps.list", "Default Applications", "text/plain"),
            "org.example.Editor.desktop");

  const std::string list = test::desktopValue(sandbox.config() / "mimeapps.list", "Default Applications", "image/png");
  // Here the viewer goes in front of the previous default, so "org.example.Paint.desktop;" becomes
  // "io.vuemark.Viewer.desktop;org.example.Paint.desktop;".
  EXPECT_EQ(list, viewerId() + ";org.example.Paint.desktop;") << "the previous default stays as a fallback";
  // Becoming the default drops the viewer from the gif's Removed Associations but keeps the other
  // program that is listed there.
  EXPECT_EQ(test::desktopValue(sandbox.config() / "mimeapps.list", "Removed Associations", "image/gif"),
            "org.example.Paint.desktop;");
  const std::vector<uint8_t> text = test::readFile(sandbox.config() / "mimeapps.list");
  // An rfind starting at 0 matches only at the start, so the comment must still be the first line.
  EXPECT_EQ(std::string(text.begin(), text.end()).rfind("# kept as it is\n", 0), 0u);
  EXPECT_EQ(std::filesystem::status(sandbox.config() / "mimeapps.list").permissions(), kPrivate);

  const std::vector<std::string> launcher{executable.string(), "%F"};
  // execArguments rejects any Exec that a strict launcher would refuse, so this also checks the
  // quoting.
  EXPECT_EQ(test::execArguments(test::desktopValue(entry, "Desktop Entry", "Exec")), launcher);
  EXPECT_TRUE(std::filesystem::exists(sandbox.data() / "icons/hicolor/scalable/apps/io.vuemark.Viewer.svg"));
}

// The list is moved into another folder and a symlink is left in its place; the rewrite must
// follow the link and must not turn it into a regular file.
TEST_F(DefaultViewerTest, LinkedMimeAppsListIsEditedWhereItLives) {
  const auto list = sandbox.config() / "mimeapps.list";
  const auto kept = sandbox.file("dotfiles") / "mimeapps.list";
  std::filesystem::create_directories(kept.parent_path());
  std::filesystem::rename(list, kept);
  std::filesystem::create_symlink(kept, list);
  integrationFor(executable)->registerDefaultViewer();
  EXPECT_TRUE(std::filesystem::is_symlink(list));
  // The seeded list had no image/gif default, so the viewer is the only entry.
  EXPECT_EQ(test::desktopValue(kept, "Default Applications", "image/gif"), viewerId() + ";");
}

// snapshot compares only the contents of regular files, keyed by path, so rewriting the same bytes
// passes, but any changed or new file fails.
TEST_F(DefaultViewerTest, SecondRunChangesNoFile) {
  integrationFor(executable)->registerDefaultViewer();
  const auto config = test::snapshot(sandbox.config());
  const auto data = test::snapshot(sandbox.data());
  integrationFor(executable)->registerDefaultViewer();
  EXPECT_EQ(test::snapshot(sandbox.config()), config);
  EXPECT_EQ(test::snapshot(sandbox.data()), data);
}

TEST_F(DefaultViewerTest, GioStartsTheEntryWithEachFileAsOneArgument) {
  // With the executable in the awkward folder, the Exec quoting must survive blanks, both quotes,
  // $, a back quote, a backslash and a newline.
  const std::filesystem::path awkward = sandbox.file(kAwkwardFolder) / "vuemark";
  sandbox.writeRecorder(awkward);
  integrationFor(awkward)->registerDefaultViewer();
  const std::string picture = sandbox.file("a b.png").string();
  test::writeFile(picture, "");
  // gio starts the program in the background, which is why the check waits in awaitCalls; the
  // recorder logs only its base name, hence "vuemark".
  ASSERT_EQ(test::run({"/usr/bin/gio", "launch", entry.string(), picture}).exitCode, 0);
  const Calls expected{{"vuemark", picture}};
  EXPECT_EQ(awaitCalls(sandbox), expected);
}

// This SetUp replaces the base one, so the seeded mimeapps.list is never written and only the
// context menu is registered.
class ContextMenuTest : public DefaultViewerTest {
 protected:
  void SetUp() override {
    sandbox.writeRecorder(awkward);
    integrationFor(awkward)->registerContextMenu();
  }
  std::filesystem::path awkward = sandbox.file(kAwkwardFolder) / "vuemark";
};

TEST_F(ContextMenuTest, DolphinServiceMenuOffersTheViewerForAllFiles) {
  const std::filesystem::path menu = sandbox.data() / "kio/servicemenus" / viewerId();
  // Dolphin needs service menus to be executable before it will load them.
  EXPECT_TRUE(test::isExecutable(menu));
  EXPECT_EQ(test::desktopValue(menu, "Desktop Entry", "MimeType"), "all/allfiles;");
  const std::string action = "Desktop Action openWithViewer";
  EXPECT_EQ(test::desktopValue(menu, "Desktop Entry", "Actions"), "openWithViewer;");
  EXPECT_EQ(test::desktopValue(menu, action, "Name"), kMenuText);
  const std::vector<std::string> launcher{awkward.string(), "%F"};
  EXPECT_EQ(test::execArguments(test::desktopValue(menu, action, "Exec")), launcher);
}

TEST_F(ContextMenuTest, NautilusScriptHandsEachSelectedFileOverUnchanged) {
  const std::filesystem::path script = sandbox.data() / "nautilus/scripts" / kMenuText;
  ASSERT_TRUE(test::isExecutable(script));
  // The names hold quotes, $, a back quote and a newline, and "-n" looks like an option, so the
  // script must pass each file through as it is.
  const std::vector<std::string> files{"/tmp/a b.png", "/tmp/it's \"x\".png", "/tmp/$HOME `id`\nz.png", "-n"};
  std::vector<std::string> argv{script.string()};
  argv.insert(argv.end(), files.begin(), files.end());
  ASSERT_EQ(test::run(argv).exitCode, 0);
  std::vector<std::string> expected{"vuemark"};
  expected.insert(expected.end(), files.begin(), files.end());
  // The calls are read right away, without awaitCalls, so the script must have run the viewer to
  // the end before it returns.
  EXPECT_EQ(sandbox.calls(), Calls{expected});
}

TEST_F(ContextMenuTest, ViewerIsOfferedForAnyFileWithoutBecomingItsDefault) {
  // The viewer is offered through Added Associations for application/octet-stream, and no default
  // is set for that type.
  EXPECT_EQ(test::desktopValue(sandbox.config() / "mimeapps.list", "Added Associations", "application/octet-stream"),
            viewerId() + ";");
  EXPECT_EQ(test::desktopValue(sandbox.config() / "mimeapps.list", "Default Applications", "application/octet-stream"), "");
  EXPECT_EQ(test::run({"/usr/bin/desktop-file-validate", entry.string()}).exitCode, 0);
  EXPECT_EQ(test::desktopValue(sandbox.config() / "mimeapps.list", "Default Applications", "image/png"), "")
      << "the context menu alone makes no default";
}

// Gives, for one entry of the style list, the expected GNOME picture-options value, Plasma fill
// mode and Xfce image-style integer.
struct StyleCase {
  int item;  // of the style list; -1: nothing selected
  const char* gnome;
  const char* plasma;
  const char* xfce;
};
// The last two rows show that -1 and an item past the listed ones fall back to the same values as
// item 0.
const StyleCase kStyles[] = {
    {0, "centered", "pad", "1"},
    {1, "wallpaper", "tile", "2"},
    {2, "stretched", "stretch", "3"},
    {3, "spanned", "preserveAspectCrop", "6"},
    {4, "scaled", "preserveAspectFit", "4"},
    {-1, "centered", "pad", "1"},
    {5, "centered", "pad", "1"},
};

TEST(Wallpaper, GnomeSettingsTakeTheFileUriAndPlacement) {
  // GSETTINGS_BACKEND=keyfile keeps gsettings writes inside the sandbox's config folder.
  test::DesktopSandbox sandbox("ubuntu:GNOME");
  const std::filesystem::path picture = sandbox.file("壁纸 it's.png");
  test::writeFile(picture, "");
  // The file name is percent-encoded in UTF-8, with the blank as %20 and the apostrophe left
  // alone; gsettings prints a string holding an apostrophe in double quotes, while picture-options
  // keeps single quotes.
  const std::string uri = "\"file://" + sandbox.file("").string() + "%E5%A3%81%E7%BA%B8%20it's.png\"\n";
  const auto get = [](const std::string& key) {
    return test::run({"/usr/bin/gsettings", "get", "org.gnome.desktop.background", key}).output;
  };
  // All styles are applied in turn to one sandbox, so each check sees the latest write;
  // SCOPED_TRACE names the item when a check fails.
  for (const StyleCase& style : kStyles) {
    SCOPED_TRACE(style.item);
    integrationFor("/usr/bin/vuemark")->setWallpaper(QString::fromStdString(picture.string()), wallpaperStyleOfItem(style.item));
    EXPECT_EQ(get("picture-options"), "'" + std::string(style.gnome) + "'\n");
    EXPECT_EQ(get("picture-uri"), uri);
    EXPECT_EQ(get("picture-uri-dark"), uri);
  }
}

TEST(Wallpaper, PlasmaToolGetsTheFileAsOneArgument) {
  // Two sandboxes, whose fake --help output does or does not mention --fill-mode.
  for (const bool hasFillMode : {true, false}) {
    test::DesktopSandbox sandbox("KDE");
    sandbox.addFakeTool("plasma-apply-wallpaperimage",
                        hasFillMode ? "  -f, --fill-mode <fill-mode>  How the picture fills the screen\n" : "Usage\n");
    // The awkward folder plus ".png" must reach the tool as one argument, with no shell splitting
    // it.
    const std::string picture = sandbox.file(kAwkwardFolder).string() + ".png";
    for (const StyleCase& style : kStyles) {
      integrationFor("/usr/bin/vuemark")->setWallpaper(QString::fromStdString(picture), wallpaperStyleOfItem(style.item));
    }
    Calls expected;
    for (const StyleCase& style : kStyles) {
      // Each setWallpaper call asks for --help first and passes --fill-mode only when the help
      // text mentions it.
      expected.push_back({"plasma-apply-wallpaperimage", "--help"});
      if (hasFillMode)
        expected.push_back({"plasma-apply-wallpaperimage", "--fill-mode", style.plasma, picture});
      else
        expected.push_back({"plasma-apply-wallpaperimage", picture});
    }
    EXPECT_EQ(sandbox.calls(), expected) << "fill mode offered: " << hasFillMode;
  }
}

// The fake xfconf-query prints the property list on every call. The expected calls show that each
// monitor with a last-image property gets image-style (created as an int with -n if missing) and
// then last-image, while single-workspace-mode and last-image-old lead to no calls.
TEST(Wallpaper, XfceSetsEveryMonitorsPictureAndStyle) {
  test::DesktopSandbox sandbox("XFCE");
  const std::string monitor0 = "/backdrop/screen0/monitor0/workspace0/";
  const std::string monitor1 = "/backdrop/screen0/monitorHDMI-1/workspace1/";
  sandbox.addFakeTool("xfconf-query", "/backdrop/single-workspace-mode\n" + monitor0 + "image-style\n" + monitor0 +
                                          "last-image\n" + monitor1 + "last-image\n" + monitor1 + "last-image-old\n");
  const std::string picture = sandbox.file(kAwkwardFolder).string() + ".png";
  for (const StyleCase& style : kStyles) {
    SCOPED_TRACE(style.item);
    integrationFor("/usr/bin/vuemark")->setWallpaper(QString::fromStdString(picture), wallpaperStyleOfItem(style.item));
    const std::string tool = "xfconf-query";
    const Calls expected{
        {tool, "-c", "xfce4-desktop", "-l"},
        {tool, "-c", "xfce4-desktop", "-p", monitor0 + "image-style", "-n", "-t", "int", "-s", style.xfce},
        {tool, "-c", "xfce4-desktop", "-p", monitor0 + "last-image", "-s", picture},
        {tool, "-c", "xfce4-desktop", "-p", monitor1 + "image-style", "-n", "-t", "int", "-s", style.xfce},
        {tool, "-c", "xfce4-desktop", "-p", monitor1 + "last-image", "-s", picture},
    };
    const Calls calls = sandbox.calls();
    // The log keeps growing over the loop and every call prints the list, so only the last five
    // calls belong to this style.
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(Calls(calls.end() - long(expected.size()), calls.end()), expected);
  }
}

TEST(Wallpaper, FailuresReachTheUserAndChangeNothing) {
  struct Case {
    const char* desktop;
    const char* xfconfList;
    const char* message;
  };
  // These cover an unsupported desktop, no desktop at all, and Xfce with no backdrop image
  // property.
  const Case cases[] = {
      {"X-Cinnamon", "", "不支持当前的桌面环境（X-Cinnamon）。支持的桌面环境：GNOME、KDE Plasma 和 Xfce"},
      {"", "", "不支持当前的桌面环境（未知）"},
      {"XFCE", "/backdrop/single-workspace-mode\n", "Xfce 桌面没有背景图片设置"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desktop);
    test::DesktopSandbox sandbox(c.desktop);
    for (const char* tool : {"gsettings", "plasma-apply-wallpaperimage"}) sandbox.addFakeTool(tool);
    sandbox.addFakeTool("xfconf-query", c.xfconfList);
    try {
      integrationFor("/usr/bin/vuemark")->setWallpaper("/tmp/a.png", wsStretch);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // The only call allowed is the Xfce property listing; gsettings and the Plasma tool must never
    // be started.
    for (const auto& call : sandbox.calls()) EXPECT_EQ(call, (std::vector<std::string>{"xfconf-query", "-c", "xfce4-desktop", "-l"}));
  }
}

TEST(Wallpaper, FailingToolIsReportedWithItsReason) {
  test::DesktopSandbox sandbox("GNOME");
  // Written directly rather than through addFakeTool, so this gsettings logs nothing and fails
  // with a message on stderr.
  test::writeFile(sandbox.bin() / "gsettings", "#!/bin/sh\necho 'No such schema' >&2\nexit 1\n");
  std::filesystem::permissions(sandbox.bin() / "gsettings", std::filesystem::perms::owner_all);
  try {
    integrationFor("/usr/bin/vuemark")->setWallpaper("/tmp/a.png", wsStretch);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("gsettings"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("No such schema"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vm
