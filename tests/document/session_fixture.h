// A browse session over a folder of small images made by ImageMagick, with what it showed and
// what failed logged in order, and a wait for the next answer.
#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/browse_session.h"
#include "fixture_images.h"

namespace vm::test {

inline QCoreApplication& coreApp() {
  static int argc = 1;
  static char name[] = "vuemark-tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

inline QString qpath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    coreApp();
    QObject::connect(&session, &BrowseSession::shown, [this](std::shared_ptr<Document> d, ShowOrigin) {
      shown.push_back(d ? QFileInfo(d->Path()).fileName().toStdString() : std::string("(none)"));
    });
    QObject::connect(&session, &BrowseSession::failed,
                     [this](QString path, QString, ShowOrigin) { failed.push_back(QFileInfo(path).fileName().toStdString()); });
  }
  QString path(const std::string& name) const { return qpath(dir / name); }
  // Runs the event loop until the session answered `count` requests in all.
  void waitForAnswers(size_t count) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() + failed.size() >= count && !session.Busy(); }, 60000))
        << shown.size() << " shown, " << failed.size() << " failed";
  }
  // Opens a file and waits for it.
  void openAndWait(const std::string& name) {
    const size_t before = shown.size() + failed.size();
    session.open(path(name), ShowOrigin::OpenCommand);
    waitForAnswers(before + 1);
  }
  void stepAndWait(int direction) {
    const size_t before = shown.size() + failed.size();
    session.step(direction);
    waitForAnswers(before + 1);
  }
  std::string shownName() const {
    return session.Shown() ? QFileInfo(session.Shown()->Path()).fileName().toStdString() : std::string();
  }

  ScratchDir dir;
  BrowseSession session;
  std::vector<std::string> shown, failed;
};

}  // namespace vm::test
