// The main window as the tests drive it: errors, messages and questions collected instead of
// shown, and a wait for the files being read.
#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include "app/form18.h"

namespace vm::test {

struct Window {
  explicit Window(const QString& file = {}, std::future<DecodeResult> decoding = {})
      : form(file, std::move(decoding)) {
    collectPrompts();
    settle();
  }
  TForm18 form;
  QStringList errors;
  QStringList messages;
  QStringList shown;
  QStringList asked;  // the files the unsaved-changes question named
  UnsavedAnswer answer = UnsavedAnswer::Cancel;
  // From here on the images shown are collected too.
  void watch() {
    collectPrompts();
    form.OnImageShown = [this](const QString& path) { shown << QFileInfo(path).fileName(); };
  }
  void collectPrompts() {
    form.Prompts.ShowError = [this](const QString&, const QString& text) { errors << text; };
    form.Prompts.ShowMessage = [this](const QString& text) { messages << text; };
    form.Prompts.AskToSave = [this](const QString& name) {
      asked << name;
      return answer;
    };
  }
  // Runs the event loop until no file is being read.
  void settle() {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form.loading(); }, 60000)) << "still reading";
    QCoreApplication::processEvents();
  }
  // The name of the file shown; empty when none.
  QString shownName() const {
    const auto& document = form.Session->Shown();
    return document ? QFileInfo(document->Path()).fileName() : QString();
  }
};

}  // namespace vm::test
