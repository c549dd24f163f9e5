// Quoting of the program in the launcher files, read back by the desktop-entry rules, and the
// wallpaper's desktop detection and option names.
#include <gtest/gtest.h>

#include "platform/desktop/desktop_sandbox.h"
#include "platform/desktop/launcher_files.h"
#include "platform/desktop/linux_wallpaper.h"

namespace vm {
namespace {

// Checks that execValue quotes a program path so that a desktop-entry reader splits the Exec line
// back into exactly that path plus %F, that viewerDesktopEntry writes the type list, a quoted Exec
// and Terminal=false, and how detectDesktop picks a desktop from three environment names. The
// paths below cover spaces, both quote kinds, shell characters, backslashes, percent signs that
// look like field codes, control characters and non-ASCII text.
const std::vector<std::string> kAwkwardPaths{
    "/opt/vuemark/bin/vuemark",
    "/home/user/my programs/vuemark",
    "/tmp/it's \"quoted\"/vuemark",
    "/tmp/$HOME `id` \\n \\\\/vuemark",
    "/tmp/100% %F %%u/vuemark",
    "/tmp/line\nbreak\tand\rreturn/vuemark",
    "/tmp/看图 程序/vuemark",
};

TEST(LauncherFiles, ExecValueReadsBackAsTheProgramAndTheFileList) {
  for (const std::string& path : kAwkwardPaths) {
    SCOPED_TRACE(path);
    const QString exec = execValue(QString::fromStdString(path));
    // A raw line break in the path would end the Exec key early, so execValue must escape it.
    EXPECT_FALSE(exec.contains('\n')) << "one line";
    test::ScratchDir dir;
    // Reading back takes two steps, as the desktop-entry rules do: desktopValue unescapes the
    // value, then execArguments splits and unquotes it.
    test::writeFile(dir / "entry.desktop", "[Desktop Entry]\nExec=" + exec.toStdString() + "\n");
    // The path must return whole as one argument even when it holds "%F" or "%%u", with the field
    // code a separate second argument.
    const std::vector<std::string> expected{path, "%F"};
    EXPECT_EQ(test::execArguments(test::desktopValue(dir / "entry.desktop", "Desktop Entry", "Exec")), expected);
  }
}

TEST(LauncherFiles, ViewerEntryListsEveryRegisteredType) {
  const QByteArray entry = viewerDesktopEntry("/usr/bin/vuemark");
  EXPECT_TRUE(entry.contains(
      "\nMimeType=image/bmp;image/jpeg;image/gif;image/png;image/tiff;image/emf;image/vnd.microsoft.icon;"
      "image/wmf;image/vnd.zbrush.pcx;image/x-win-bitmap;image/webp;image/avif;image/heif;image/jxl;image/svg+xml;"
      "image/x-canon-cr2;image/x-canon-cr3;image/x-nikon-nef;image/x-sony-arw;image/x-adobe-dng;image/x-fuji-raf;"
      "image/x-olympus-orf;image/x-panasonic-rw2;\n"));
  // The program is quoted even when its path needs no quoting.
  EXPECT_TRUE(entry.contains("\nExec=\"/usr/bin/vuemark\" %F\n"));
  EXPECT_TRUE(entry.contains("\nTerminal=false\n"));
}

struct DesktopCase {
  const char* current;
  const char* session;
  const char* desktopSession;
  LinuxDesktop expected;
};

// The current-desktop name is tried first, and may be a colon list such as "ubuntu:GNOME"; the
// session names are used only when it is not recognised, so "LXQt" falls through to "gnome".
TEST(LinuxWallpaper, DesktopFromTheEnvironmentsNames) {
  const DesktopCase cases[] = {
      {"GNOME", "", "", LinuxDesktop::Gnome},
      {"ubuntu:GNOME", "", "", LinuxDesktop::Gnome},
      {"Unity", "", "", LinuxDesktop::Gnome},
      {"KDE", "", "", LinuxDesktop::Kde},
      {"XFCE", "", "", LinuxDesktop::Xfce},
      {"X-Cinnamon", "", "", LinuxDesktop::Unknown},
      {"", "plasma", "", LinuxDesktop::Kde},
      {"", "", "xfce", LinuxDesktop::Xfce},
      {"", "", "", LinuxDesktop::Unknown},
      {"LXQt", "", "gnome", LinuxDesktop::Gnome},
  };
  for (const DesktopCase& c : cases) {
    SCOPED_TRACE(std::string(c.current) + "|" + c.session + "|" + c.desktopSession);
    EXPECT_EQ(detectDesktop(c.current, c.session, c.desktopSession), c.expected);
  }
}

}  // namespace
}  // namespace vm
