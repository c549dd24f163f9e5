// The three ways the viewer reaches into the desktop: the wallpaper, the default viewer of the
// image types it reads, and an "open with the viewer" entry for every file. Linux desktops
// and the Windows shell each implement the interface; failures raise std::runtime_error with
// a message for the user.
#pragma once

#include <QString>
#include <memory>

namespace vm {

// Wallpaper placement as the Windows shell numbers it.
enum TWallpaperStyle { wsCentre = 0, wsTile = 1, wsStretch = 2, wsKeepAspect = 3, wsCropToFit = 4, wsSpan = 5 };

// The placement of the wallpaper style list's item index ("居中", "平铺", "拉伸", "填充",
// "适应"); no selection (-1) or any other index is centred.
TWallpaperStyle wallpaperStyleOfItem(int itemIndex);

// The menu text of the "open with" entry for every file.
inline const QString kOpenWithMenuText = QStringLiteral("用图像浏览器打开");

class ShellIntegration {
 public:
  virtual ~ShellIntegration() = default;
  // Makes the image file the desktop's wallpaper, placed by style.
  virtual void setWallpaper(const QString& imageFile, TWallpaperStyle style) = 0;
  // Makes the viewer the default program of the twelve registered image extensions.
  virtual void registerDefaultViewer() = 0;
  // Offers the viewer for every file in the file managers' context menus.
  virtual void registerContextMenu() = 0;
};

// The integration of this platform for the viewer at executable; iconSvg is the program's
// icon where the desktop wants a file of it.
std::unique_ptr<ShellIntegration> makeShellIntegration(const QString& executable, const QByteArray& iconSvg);

}  // namespace vm
