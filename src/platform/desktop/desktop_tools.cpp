/*
 * Runs an external program without a shell and collects its standard output. A failure to start, a
 * run over 60 seconds, a crash or a non-zero exit code becomes a std::runtime_error whose message
 * names the program. The exit-code message also carries the trimmed standard error.
 */
#include "platform/desktop/desktop_tools.h"

#include <QProcess>
#include <QStandardPaths>
#include <stdexcept>

namespace vm {

namespace {

constexpr int kToolTimeoutMs = 60000;

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

}  // namespace

QByteArray runTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  // A tool that reads standard input gets end of file at once instead of waiting.
  process.setStandardInputFile(QProcess::nullDevice());
  process.start();
  if (!process.waitForStarted()) fail(QStringLiteral("无法运行程序 %1：%2").arg(program, process.errorString()));
  if (!process.waitForFinished(kToolTimeoutMs)) {
    process.kill();
    // The second wait collects the killed process before the error is raised.
    process.waitForFinished();
    fail(QStringLiteral("程序 %1 没有结束").arg(program));
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    const QString why = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    fail(QStringLiteral("程序 %1 失败（退出码 %2）%3").arg(program).arg(process.exitCode()).arg(why.isEmpty() ? QString() : "：" + why));
  }
  return process.readAllStandardOutput();
}

// The lookup searches PATH only, with the platform's executable rules.
bool toolExists(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

}  // namespace vm
