// The file dialogs' file-type filters, from the format registry.
#pragma once

#include <QString>
#include <QStringList>

namespace vm {

// All images first, then one filter per readable format, then all files.
QString openDialogFilters();
// One filter per writable format, in registry order.
QStringList saveDialogFilters();
// The filter of saveDialogFilters that a save dialog starts on (JPEG).
QString initialSaveFilter();
// The first extension a filter names ("JPEG (*.jpg *.jpeg)" gives "jpg"), empty for none.
QString firstExtensionOf(const QString& filter);

}  // namespace vm
