/*
 * Builds the ordered list of registry writes without touching the registry. Each registered
 * extension gets its dotted key pointing to a file class "<ext>_Auto_File" with an open command
 * and an icon, written both under the classes root and under the user's Software\Classes, plus
 * entries under the application's own key. The context menu needs two writes under "*". Paths that
 * start with a backslash are named from their root.
 */
#include "platform/desktop/registry_records.h"

#include "platform/desktop/shell_integration.h"

namespace vm {

const QStringList& registeredExtensions() {
  static const QStringList extensions{"bmp", "jpg", "gif", "PNG", "tif", "emf", "ico", "wmf", "pcx", "jpeg", "tiff", "cur"};
  return extensions;
}

QString registryCommandLine(const QString& executable) {
  // Both placeholders are filled in one pass, so the inserted "%1" is left literal for the shell
  // to replace with the file. An executable C:\v.exe gives "C:\v.exe" "%1".
  return QStringLiteral("\"%1\" \"%2\"").arg(executable, QStringLiteral("%1"));
}

QString registryIconReference(const QString& executable) { return QStringLiteral("\"%1\",0").arg(executable); }

std::vector<RegistryWrite> defaultViewerWrites(const QString& executable) {
  const QString command = registryCommandLine(executable);
  const QString icon = registryIconReference(executable);
  const QString application = QStringLiteral("Applications\\vuemark.exe");
  const QString userClasses = QStringLiteral("\\Software\\Classes\\");
  const auto root = RegistryRoot::ClassesRoot;
  const auto user = RegistryRoot::CurrentUser;
  std::vector<RegistryWrite> writes;
  for (const QString& ext : registeredExtensions()) {
    const QString dotted = "." + ext;
    const QString fileClass = ext + "_Auto_File";
    writes.push_back({root, application + "\\shell\\open\\command", {}, command});
    // The dotted extension is the value's name, and its data is empty.
    writes.push_back({root, application + "\\SupportedTypes", dotted, {}});
    writes.push_back({root, dotted, {}, fileClass});
    writes.push_back({root, fileClass + "\\shell\\open\\command", {}, command});
    writes.push_back({root, fileClass + "\\DefaultIcon", {}, icon});
    // The same class is written again under the current user's classes, from the root.
    writes.push_back({user, userClasses + dotted, {}, fileClass});
    writes.push_back({user, userClasses + fileClass + "\\shell\\open\\command", {}, command});
    writes.push_back({user, userClasses + fileClass + "\\DefaultIcon", {}, icon});
  }
  return writes;
}

std::vector<RegistryWrite> contextMenuWrites(const QString& executable) {
  return {{RegistryRoot::ClassesRoot, QStringLiteral("*\\shell\\Vuemark"), {}, kOpenWithMenuText},
          {RegistryRoot::ClassesRoot, QStringLiteral("*\\shell\\Vuemark\\command"), {}, registryCommandLine(executable)}};
}

}  // namespace vm
