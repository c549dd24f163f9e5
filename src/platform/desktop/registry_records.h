// The registry writes that register the viewer with the Windows shell, as a plain list so
// they can be checked anywhere; the Windows integration performs them in order.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vm {

enum class RegistryRoot { ClassesRoot, CurrentUser };

struct RegistryWrite {
  RegistryRoot root;
  QString key;
  QString valueName;  // empty: the key's default value
  QString data;       // a string value
  bool operator==(const RegistryWrite&) const = default;
};

// The extensions the default-viewer command registers, in order and case as registered.
const QStringList& registeredExtensions();

// "\"<exe>\" \"%1\"": the command line the shell runs with the file.
QString registryCommandLine(const QString& executable);
// "\"<exe>\",0": the program's first icon.
QString registryIconReference(const QString& executable);

// Eight writes per registered extension, extension after extension.
std::vector<RegistryWrite> defaultViewerWrites(const QString& executable);
// The "open with" entry on the context menu of every file.
std::vector<RegistryWrite> contextMenuWrites(const QString& executable);

}  // namespace vm
