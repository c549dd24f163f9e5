// The wallpaper on Linux desktops: which desktop runs, and each one's own way and placement
// names for the styles.
#pragma once

#include <QString>

#include "platform/desktop/shell_integration.h"

namespace vm {

enum class LinuxDesktop { Unknown, Gnome, Kde, Xfce };

// The desktop that XDG_CURRENT_DESKTOP (a ':'-separated list) names, else the session's name
// (XDG_SESSION_DESKTOP, then DESKTOP_SESSION).
LinuxDesktop detectDesktop(const QString& currentDesktop, const QString& sessionDesktop, const QString& desktopSession);
LinuxDesktop detectDesktopFromEnvironment();

// The placement names of each desktop.
QString gnomePictureOption(TWallpaperStyle style);  // org.gnome.desktop.background picture-options
QString plasmaFillMode(TWallpaperStyle style);      // plasma-apply-wallpaperimage --fill-mode
int xfceImageStyle(TWallpaperStyle style);          // xfce4-desktop .../image-style

// A GVariant text of a string (for gsettings set).
QString gvariantString(const QString& text);

// Sets the absolute imageFile as the wallpaper of desktop; raises std::runtime_error with a
// message for the user on an unknown desktop or a failing tool.
void setLinuxWallpaper(LinuxDesktop desktop, const QString& imageFile, TWallpaperStyle style);

}  // namespace vm
