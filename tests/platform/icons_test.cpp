// The program's icons: each name the windows use loads and draws at small and large sizes.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSet>

#include "platform/ribbon/icons.h"
#include "support/test_support.h"
#include "view/qt_app.h"

namespace vm {
namespace {

// Checks programIcon: each listed name loads, draws partly transparent shapes at 16 and 48 pixels
// and scales for the device pixel ratio, an unknown name gives a null icon, and the icon folder
// holds one SVG per listed name and no others. This list is the single source for both tests, so a
// new icon needs its name here and its file in resources/icons.
const QStringList kIconNames = {
    "open",          "save-as",         "properties",      "zoom-in",         "zoom-out",      "zoom-original",
    "zoom-track",    "full-screen",     "drag-browse",     "previous-image",  "slideshow",     "next-image",
    "delete-file",   "wallpaper",       "default-viewer",  "context-menu",    "print-full",    "print-selection",
    "select-area",   "select-objects",  "crop",            "arrow",           "box",           "ellipse",
    "text",          "pen-width",       "pen-color",       "undo",            "redo",          "font-color",
    "bold",          "italic",          "underline",       "align-left",      "align-center",  "align-right",
    "rotate",        "flip-horizontal", "flip-vertical",   "resize",          "page-previous", "page-next",
    "window-minimize", "window-maximize", "window-restore", "window-close",   "app",           "color-management",
};

// Counts pixels with any opacity; fully transparent ones add nothing.
int inkedPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
  return count;
}

TEST(ProgramIconTest, EveryNameDrawsAtSmallAndLargeSizes) {
  test::qtApp();
  for (const QString& name : kIconNames) {
    SCOPED_TRACE(name.toStdString());
    const QIcon icon = programIcon(name);
    ASSERT_FALSE(icon.isNull());
    for (const int side : {16, 48}) {
      const QImage image = icon.pixmap(QSize(side, side), 1.0).toImage();
      ASSERT_EQ(image.size(), QSize(side, side));
      // More than side/2 inked pixels, e.g. over 8 at 16 pixels, rules out an empty drawing.
      EXPECT_GT(inkedPixels(image), side / 2);
      EXPECT_LT(inkedPixels(image), side * side);  // drawn shapes, not a filled square
    }
    // 24 logical pixels at ratio 2.0 give a 48-pixel image.
    EXPECT_EQ(icon.pixmap(QSize(24, 24), 2.0).size(), QSize(48, 48));  // sharp on high-density screens
  }
  EXPECT_TRUE(programIcon("no-such-icon").isNull());
}

TEST(ProgramIconTest, TheIconFolderHoldsExactlyTheNamedIcons) {
  QSet<QString> files;
  const QDir folder(QString::fromStdString((test::sourceDir() / "resources" / "icons").string()));
  // chopped(4) drops ".svg"; comparing sets ignores order, so only a missing or extra file fails.
  for (const QString& file : folder.entryList({"*.svg"}, QDir::Files)) files.insert(file.chopped(4));
  EXPECT_EQ(files, QSet<QString>(kIconNames.begin(), kIconNames.end()));
}

}  // namespace
}  // namespace vm
