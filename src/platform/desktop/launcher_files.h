// The files through which Linux desktops start the viewer: its desktop entry, the Dolphin
// service menu and the Nautilus script. File names never pass through a shell: the entries
// quote the program by the desktop-entry rules for Exec, the script by POSIX single quotes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vm {

// The viewer's desktop-entry id (also its icon's name, without ".desktop").
inline const QString kDesktopEntryName = QStringLiteral("io.vuemark.Viewer");
inline const QString kDesktopEntryId = kDesktopEntryName + QStringLiteral(".desktop");

// The shared-mime-info types of the registered extensions, without repeats.
const QStringList& viewerMimeTypes();

// One Exec argument quoted: in double quotes with ", `, $ and \ escaped by a backslash, and %
// doubled.
QString quoteExecArgument(const QString& argument);
// A string value of a desktop entry with \, newline, tab and carriage return escaped.
QString escapeDesktopValue(const QString& value);
// The Exec value that starts executable with the selected files.
QString execValue(const QString& executable);
// A word for a POSIX shell: in single quotes, each ' as '\''.
QString shellSingleQuote(const QString& word);

// The viewer's desktop entry, handling viewerMimeTypes().
QByteArray viewerDesktopEntry(const QString& executable);
// A Dolphin service menu offering the viewer for every file.
QByteArray dolphinServiceMenu(const QString& executable);
// A Nautilus script handing the selected files to the viewer, one argument each.
QByteArray nautilusScript(const QString& executable);

}  // namespace vm
