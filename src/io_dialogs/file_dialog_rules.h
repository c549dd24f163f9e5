// The rules of the open and save dialogs that need no window: which filter pair is selected at
// opening, the extension a typed name receives, and the format the dialog stands for.
#pragma once

#include <QString>
#include <QStringList>

#include "io/format_registry.h"

namespace vm {

// The 1-based pair selected at opening: the pair whose text first holds the initial name's
// extension ("." + lower case); then, with a file-type code above 0 that the name does not
// contradict, the pair of that code's first extension (in an open dialog the third place it
// occurs, past the all-formats list, when there is one). 1 when nothing matches.
int initialFilterIndex(const QString& filter, const QString& initialFileName, int defaultFileType, bool openDialog,
                       const FormatRegistry& registry);
// The first extension of a mask list without "*." ("*.jpg;*.jpeg" gives "jpg").
QString firstExtension(const QStringList& masks);
// A saved name: a name without an extension gets the selected entry's first one.
QString withDefaultExtension(const QString& name, const QStringList& selectedMasks);
// On a change of file type in the save dialog: a name whose extension belongs to a registered
// format (or to the video masks) takes the new entry's first extension; others stay.
QString withSwitchedExtension(const QString& name, const QStringList& newMasks, const FormatRegistry& registry);
// The format the dialog stands for: by the name's extension, else the default extension, else
// the selected entry's first extension; 0 when none is registered.
int dialogFileType(const QString& name, const QString& defaultExtension, const QStringList& selectedMasks,
                   const FormatRegistry& registry);

}  // namespace vm
