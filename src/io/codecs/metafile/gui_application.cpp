/*
 * Makes sure a Qt GUI application exists before drawing, creating one on first call and reusing
 * any that already runs.
 */
#include "io/codecs/metafile/gui_application.h"

#include <QGuiApplication>

namespace vm {

void ensureGuiApplication() {
  if (QGuiApplication::instance()) return;
  // The offscreen platform is chosen only when QT_QPA_PLATFORM is unset.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Static, because QGuiApplication keeps referring to argc and argv while it lives.
  static int argc = 1;
  static char name[] = "vuemark";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* application = new QGuiApplication(argc, argv);
  (void)application;
}

}  // namespace vm
