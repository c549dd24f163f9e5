// Moving a file to the desktop's trash (the freedesktop trash: the file under files/ and its
// .trashinfo record under info/), so a deletion can be undone from the file manager.
#pragma once

#include <QString>

namespace vm {

// True when the file was moved; otherwise false with the reason in error.
bool moveFileToTrash(const QString& path, QString* error);

}  // namespace vm
