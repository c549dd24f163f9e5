// The desktop commands of the view page: the shown file as the wallpaper, the viewer as the
// default program of the image types it reads, and an "open with" entry for every file.
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/form18.h"
#include "app/status_texts.h"
#include "platform/desktop/shell_integration.h"

namespace vm {

void TForm18::wireDesktopCommands() {
  OpenShellIntegration = [] {
    QFile icon(QStringLiteral(":/icons/app.svg"));
    return makeShellIntegration(QCoreApplication::applicationFilePath(),
                                icon.open(QIODevice::ReadOnly) ? icon.readAll() : QByteArray());
  };
}

void TForm18::AdvGlowButton21Click() {
  // Without a file the desktop would be left with no picture at all.
  if (CurrentFile.isEmpty()) {
    ShowError(kViewerCaption, QStringLiteral("没有打开图像，无法设置桌面背景"));
    return;
  }
  if (!QFileInfo(CurrentFile).isFile()) {
    ShowError(kViewerCaption,
              QStringLiteral("无法设置桌面背景：文件 \"%1\" 不存在").arg(QDir::toNativeSeparators(CurrentFile)));
    return;
  }
  OpenShellIntegration()->setWallpaper(CurrentFile, wallpaperStyleOfItem(ComboBox2->currentIndex()));
}

void TForm18::AdvGlowButton25Click() {
  OpenShellIntegration()->registerDefaultViewer();
  ShowMessage(QStringLiteral("设置成功!"));
}

void TForm18::AdvGlowButton28Click() { OpenShellIntegration()->registerContextMenu(); }

}  // namespace vm
