// The one QApplication the widget tests share, with the program's fixed look.
#pragma once

#include <QApplication>

#include "platform/app_style.h"

namespace vm::test {

inline QApplication& qtApp() {
  static int argc = 1;
  static char name[] = "vuemark-tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    applyAppStyle(*a);
    return a;
  }();
  return *app;
}

}  // namespace vm::test
