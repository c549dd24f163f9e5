// The user's settings file: an INI file in the user's configuration folder
// (~/.config/vuemark/vuemark.conf, or under $XDG_CONFIG_HOME), read and written at once.
#pragma once

#include <QString>

namespace vm {

// Where the settings are kept.
QString userSettingsPath();

// Whether images with a colour profile are shown converted for the display (on by default).
bool colorManagementSetting();
void setColorManagementSetting(bool on);

}  // namespace vm
