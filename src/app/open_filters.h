// The open dialog's file-type filters, from the format registry: all images first, then one
// filter per readable format, then all files.
#pragma once

#include <QString>

namespace vm {

QString openDialogFilters();

}  // namespace vm
