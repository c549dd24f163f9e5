// The program's icons: SVG files of its own, compiled into the executable, drawn crisp at any
// scale.
#pragma once

#include <QIcon>
#include <QString>

namespace vm {

// The icon named name (":/icons/<name>.svg"); an empty icon for an unknown name.
QIcon programIcon(const QString& name);

}  // namespace vm
