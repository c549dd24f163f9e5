// A configuration folder of the test's own (XDG_CONFIG_HOME) for as long as the object lives,
// so that settings a test writes never reach the user's file nor another test.
#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

namespace vm::test {

class PrivateConfigHome {
 public:
  PrivateConfigHome() : hadValue_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")), saved_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
  }
  ~PrivateConfigHome() {
    if (hadValue_)
      qputenv("XDG_CONFIG_HOME", saved_);
    else
      qunsetenv("XDG_CONFIG_HOME");
  }
  PrivateConfigHome(const PrivateConfigHome&) = delete;
  PrivateConfigHome& operator=(const PrivateConfigHome&) = delete;

  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  bool hadValue_;
  QByteArray saved_;
};

}  // namespace vm::test
