/*
 * Turns the arguments into a CommandLine: the two options must match exactly, and the first other
 * argument, trimmed, becomes the file, while later ones are ignored.
 */
#include "app/command_line.h"

#include <algorithm>

namespace vm {

QString trimmedCommandLinePath(const QString& argument) {
  qsizetype begin = 0, end = argument.size();
  while (begin < end && argument[begin].unicode() <= 32) ++begin;
  while (end > begin && argument[end - 1].unicode() <= 32) --end;
  return argument.mid(begin, end - begin);
}

CommandLine parseCommandLine(const QStringList& arguments) {
  CommandLine line;
  bool fileTaken = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QStringLiteral("--first-frame-time")) {
      line.firstFrameTime = true;
    } else if (argument == QStringLiteral("--browse-time") && i + 1 < arguments.size()) {
      // Unreadable numbers give 0 and negative ones are clamped to 0. A trailing --browse-time
      // with no number falls through and can become the file.
      line.browseSteps = std::max(0, arguments[++i].toInt());
    } else if (!fileTaken) {
      line.file = trimmedCommandLinePath(argument);
      fileTaken = true;
    }
  }
  return line;
}

}  // namespace vm
