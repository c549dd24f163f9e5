// The desktop commands of the view page: the opened file as the wallpaper, placed as the
// style list says; the viewer as the default program of the image types it reads; and an
// "open with" entry for every file.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "app/user_prompts.h"

class QComboBox;

namespace vm {

class ShellIntegration;

class DesktopCommands : public QObject {
  Q_OBJECT
 public:
  // currentFile gives the file the command line, the open command or a drop opened.
  DesktopCommands(QObject* parent, UserPrompts& prompts, QComboBox* wallpaperStyle,
                  std::function<QString()> currentFile);

  void setWallpaper();
  void registerDefaultViewer();
  void addContextMenu();

  // The desktop the commands change (this platform's by default; tests give their own).
  std::function<std::unique_ptr<ShellIntegration>()> OpenShellIntegration;

 private:
  UserPrompts& fPrompts;
  QComboBox* fWallpaperStyle;
  std::function<QString()> fCurrentFile;
};

}  // namespace vm
