#include "platform/user_settings.h"

#include <QSettings>
#include <QStandardPaths>

namespace vm {
namespace {

constexpr char kColorManagementKey[] = "display/colorManagement";

}  // namespace

// The folder is named after the program, not after the running executable, so that every
// program of the project (and its tests) finds the same file.
QString userSettingsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/vuemark/vuemark.conf");
}

bool colorManagementSetting() {
  const QSettings settings(userSettingsPath(), QSettings::IniFormat);
  return settings.value(kColorManagementKey, true).toBool();
}

void setColorManagementSetting(bool on) {
  QSettings settings(userSettingsPath(), QSettings::IniFormat);
  settings.setValue(kColorManagementKey, on);
  settings.sync();
}

}  // namespace vm
