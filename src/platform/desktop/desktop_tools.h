// Running the desktop's command-line tools: a program found on PATH with a list of
// arguments, never through a shell.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vm {

// Runs program with arguments and returns its standard output; raises std::runtime_error
// when it cannot start, does not finish or exits with a failure.
QByteArray runTool(const QString& program, const QStringList& arguments);

// Whether program is on PATH.
bool toolExists(const QString& program);

}  // namespace vm
