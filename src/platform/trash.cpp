#include "platform/trash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace vm {

namespace {

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

bool fail(QString* error, const QString& reason) {
  if (error) *error = reason;
  return false;
}

// The home trash ($XDG_DATA_HOME/Trash) with its files/ and info/ folders, made private to
// the user when they are new.
bool makeHomeTrash(QDir* trash, QString* error) {
  const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
  for (const QString& dir : {root, root + "/files", root + "/info"}) {
    if (QFileInfo(dir).isDir()) continue;
    if (!QDir().mkpath(dir) || !QFile::setPermissions(dir, kOwnerOnly))
      return fail(error, QString("Cannot create the trash folder %1").arg(dir));
  }
  *trash = QDir(root);
  return true;
}

QString trashInfo(const QString& absolutePath) {
  return QString("[Trash Info]\nPath=%1\nDeletionDate=%2\n")
      .arg(QString::fromLatin1(QUrl::toPercentEncoding(absolutePath, "/")),
           QDateTime::currentDateTime().toString("yyyy-MM-ddThh:mm:ss"));
}

// The n-th name tried for a file in the trash: the name itself, then "name.2.ext", ...
QString candidateName(const QFileInfo& info, int n) {
  if (n == 1) return info.fileName();
  const QString suffix = info.suffix();
  const QString base = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
  return suffix.isEmpty() ? QString("%1.%2").arg(base).arg(n) : QString("%1.%2.%3").arg(base).arg(n).arg(suffix);
}

// Claims a name in the trash by creating its .trashinfo record exclusively (so two deletions
// never take the same name) and returns the name, or an empty string.
QString claimTrashName(const QDir& trash, const QFileInfo& info, QString* error) {
  const QByteArray record = trashInfo(info.absoluteFilePath()).toUtf8();
  for (int n = 1; n < 10000; ++n) {
    const QString name = candidateName(info, n);
    if (QFileInfo::exists(trash.filePath("files/" + name))) continue;
    QFile infoFile(trash.filePath("info/" + name + ".trashinfo"));
    if (!infoFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      if (infoFile.exists()) continue;
      fail(error, QString("Cannot write the trash record %1: %2").arg(infoFile.fileName(), infoFile.errorString()));
      return {};
    }
    if (infoFile.write(record) == record.size() && infoFile.flush()) return name;
    fail(error, QString("Cannot write the trash record %1: %2").arg(infoFile.fileName(), infoFile.errorString()));
    infoFile.remove();
    return {};
  }
  fail(error, QString("No free name in the trash for %1").arg(info.fileName()));
  return {};
}

}  // namespace

bool moveFileToTrash(const QString& path, QString* error) {
  const QFileInfo info(path);
  if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
    return fail(error, QString("The file does not exist: %1").arg(path));
  QDir trash;
  if (!makeHomeTrash(&trash, error)) return false;
  const QString name = claimTrashName(trash, info, error);
  if (name.isEmpty()) return false;
  const QString target = trash.filePath("files/" + name);
  const bool moved = info.isDir() && !info.isSymLink() ? QDir().rename(info.absoluteFilePath(), target)
                                                        : QFile::rename(info.absoluteFilePath(), target);
  if (!moved) {
    QFile::remove(trash.filePath("info/" + name + ".trashinfo"));
    return fail(error, QString("Cannot move %1 to the trash").arg(path));
  }
  return true;
}

}  // namespace vm
