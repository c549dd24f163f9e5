// The main window as the tests drive it: errors and messages collected instead of shown.
#pragma once

#include <QFileInfo>
#include <QStringList>

#include "app/form18.h"

namespace vm::test {

struct Window {
  explicit Window(const QString& file = {}, std::future<DecodeResult> decoding = {})
      : form(file, std::move(decoding)) {}
  TForm18 form;
  QStringList errors;
  QStringList messages;
  QStringList shown;
  void watch() {
    form.ShowError = [this](const QString&, const QString& text) { errors << text; };
    form.ShowMessage = [this](const QString& text) { messages << text; };
    form.OnImageShown = [this](const QString& path) { shown << QFileInfo(path).fileName(); };
  }
};

}  // namespace vm::test
