// The viewer's command line: the file to open and the options.
#pragma once

#include <QString>
#include <QStringList>

namespace vm {

struct CommandLine {
  QString file;                 // the first argument that is not an option, trimmed
  bool firstFrameTime = false;  // --first-frame-time
  int browseSteps = 0;          // --browse-time N
};

// Characters with codes 0 to 32 are removed from both ends of the path; the path is kept
// otherwise as given (file systems here tell case apart).
QString trimmedCommandLinePath(const QString& argument);
CommandLine parseCommandLine(const QStringList& arguments);  // without the program's name

}  // namespace vm
