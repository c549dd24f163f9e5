/*
 * Runs the desktop commands through a ShellIntegration that OpenShellIntegration makes anew for
 * each call. Setting the wallpaper first checks that the current file is non-empty and is a
 * regular file, and errors and messages go through the prompts.
 */
#include "app/desktop_commands.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/status_texts.h"
#include "platform/desktop/shell_integration.h"

namespace vm {

DesktopCommands::DesktopCommands(QObject* parent, UserPrompts& prompts, QComboBox* wallpaperStyle,
                                 std::function<QString()> currentFile)
    : QObject(parent), fPrompts(prompts), fWallpaperStyle(wallpaperStyle), fCurrentFile(std::move(currentFile)) {
  // The default factory passes the executable's path and the bundled icon's bytes, or empty bytes
  // when the resource cannot be opened.
  OpenShellIntegration = [] {
    QFile icon(QStringLiteral(":/icons/app.svg"));
    return makeShellIntegration(QCoreApplication::applicationFilePath(),
                                icon.open(QIODevice::ReadOnly) ? icon.readAll() : QByteArray());
  };
}

void DesktopCommands::setWallpaper() {
  const QString file = fCurrentFile();
  // Without a file the desktop would be left with no picture at all.
  if (file.isEmpty()) {
    fPrompts.ShowError(kViewerCaption, QStringLiteral("没有打开图像，无法设置桌面背景"));
    return;
  }
  if (!QFileInfo(file).isFile()) {
    fPrompts.ShowError(kViewerCaption,
                       QStringLiteral("无法设置桌面背景：文件 \"%1\" 不存在").arg(QDir::toNativeSeparators(file)));
    return;
  }
  // The combo's current index is mapped to a style by wallpaperStyleOfItem.
  OpenShellIntegration()->setWallpaper(file, wallpaperStyleOfItem(fWallpaperStyle->currentIndex()));
}

void DesktopCommands::registerDefaultViewer() {
  OpenShellIntegration()->registerDefaultViewer();
  fPrompts.ShowMessage(QStringLiteral("设置成功!"));
}

void DesktopCommands::addContextMenu() { OpenShellIntegration()->registerContextMenu(); }

}  // namespace vm
