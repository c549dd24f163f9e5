// The shell integration on Linux desktops, by the freedesktop rules: a desktop entry in the
// user's applications folder, defaults and associations in the user's mimeapps.list, a
// Dolphin service menu and a Nautilus script, and each desktop's wallpaper tool.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <optional>
#include <stdexcept>

#include "platform/desktop/desktop_tools.h"
#include "platform/desktop/launcher_files.h"
#include "platform/desktop/linux_wallpaper.h"
#include "platform/desktop/mime_apps_list.h"
#include "platform/desktop/shell_integration.h"

namespace vm {

namespace {

// Any file: every type other than folders derives from it, so the viewer is offered for
// files of all types while each type keeps its own default program.
const QString kAnyFileType = QStringLiteral("application/octet-stream");

constexpr QFile::Permissions kReadable =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions kExecutable =
    kReadable | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;

[[noreturn]] void failWriting(const QString& path, const QString& why) {
  throw std::runtime_error(QStringLiteral("无法写入文件 \"%1\"：%2").arg(path, why).toStdString());
}

// The file's bytes, empty when there is no file; one that cannot be read is not taken for empty
// (rewriting it would lose what it holds).
QByteArray readIfExists(const QString& path) {
  if (!QFileInfo::exists(path)) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(QStringLiteral("无法读取文件 \"%1\"：%2").arg(path, file.errorString()).toStdString());
  return file.readAll();
}

// Writes bytes to path (through a temporary file renamed over it, which keeps an existing
// file's permissions) and gives it permissions when there are any; an unchanged file is left
// alone.
void writeFile(const QString& path, const QByteArray& bytes, std::optional<QFile::Permissions> permissions) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) failWriting(path, QStringLiteral("无法创建文件夹"));
  if (readIfExists(path) != bytes || !QFileInfo::exists(path)) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
      failWriting(path, file.errorString());
  }
  if (permissions && QFile::permissions(path) != *permissions && !QFile::setPermissions(path, *permissions))
    failWriting(path, QStringLiteral("无法设置权限"));
}

QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }
QString applicationsFolder() { return dataHome() + "/applications"; }
QString mimeAppsPath() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/mimeapps.list"; }

class LinuxShellIntegration : public ShellIntegration {
 public:
  LinuxShellIntegration(QString executable, QByteArray iconSvg)
      : executable_(std::move(executable)), iconSvg_(std::move(iconSvg)) {}

  void setWallpaper(const QString& imageFile, TWallpaperStyle style) override {
    setLinuxWallpaper(detectDesktopFromEnvironment(), QFileInfo(imageFile).absoluteFilePath(), style);
  }

  void registerDefaultViewer() override {
    installDesktopEntry();
    MimeAppsList list(readIfExists(mimeAppsPath()));
    for (const QString& type : viewerMimeTypes()) {
      list.putFirst(kDefaultApplications, type, kDesktopEntryId);
      associate(list, type);
    }
    writeFile(mimeAppsPath(), list.text(), std::nullopt);
    refreshDesktopDatabase();
  }

  void registerContextMenu() override {
    installDesktopEntry();
    MimeAppsList list(readIfExists(mimeAppsPath()));
    associate(list, kAnyFileType);
    writeFile(mimeAppsPath(), list.text(), std::nullopt);
    // Dolphin runs service menus outside the system folders only when they are executable.
    writeFile(dataHome() + "/kio/servicemenus/" + kDesktopEntryId, dolphinServiceMenu(executable_), kExecutable);
    writeFile(dataHome() + "/nautilus/scripts/" + kOpenWithMenuText, nautilusScript(executable_), kExecutable);
    refreshDesktopDatabase();
  }

 private:
  void installDesktopEntry() {
    if (!iconSvg_.isEmpty())
      writeFile(dataHome() + "/icons/hicolor/scalable/apps/" + kDesktopEntryName + ".svg", iconSvg_, kReadable);
    writeFile(applicationsFolder() + '/' + kDesktopEntryId, viewerDesktopEntry(executable_), kReadable);
  }

  // Offers the viewer for type, also where the user once took it off the list.
  static void associate(MimeAppsList& list, const QString& type) {
    list.putFirst(kAddedAssociations, type, kDesktopEntryId);
    list.remove(kRemovedAssociations, type, kDesktopEntryId);
  }

  static void refreshDesktopDatabase() {
    const QString tool = QStringLiteral("update-desktop-database");
    if (!toolExists(tool)) return;
    try {
      runTool(tool, {applicationsFolder()});
    } catch (const std::runtime_error&) {
      // Only a cache: the desktops read the entry and mimeapps.list without it.
    }
  }

  QString executable_;
  QByteArray iconSvg_;
};

}  // namespace

std::unique_ptr<ShellIntegration> makeShellIntegration(const QString& executable, const QByteArray& iconSvg) {
  return std::make_unique<LinuxShellIntegration>(executable, iconSvg);
}

}  // namespace vm
