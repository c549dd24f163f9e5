/*
 * Finds the running desktop from the XDG session variables and sets the wallpaper through that
 * desktop's own command-line tool: gsettings for GNOME, plasma-apply-wallpaperimage for Plasma and
 * xfconf-query for Xfce. setLinuxWallpaper dispatches on the detected desktop, and each setter
 * turns the Windows-numbered style into that desktop's placement name or number before writing the
 * picture. Nothing here catches, so whatever runTool raises reaches the caller, and only the final
 * step of any setter is the picture itself.
 */
#include "platform/desktop/linux_wallpaper.h"

#include <QUrl>
#include <stdexcept>

#include "platform/desktop/desktop_tools.h"

namespace vm {

namespace {

const QString kGnomeSchema = QStringLiteral("org.gnome.desktop.background");
const QString kXfceChannel = QStringLiteral("xfce4-desktop");
const QString kXfceImage = QStringLiteral("last-image");

// Matches the lowered name, mostly by substring, so "KDE" and "plasmawayland" both give Kde. Unity
// and Ubuntu are exact names mapped to GNOME. The tests run in order, so a name containing both
// "gnome" and "kde" gives Gnome.
LinuxDesktop desktopNamed(const QString& name) {
  const QString n = name.toLower();
  if (n.contains("gnome") || n == "unity" || n == "ubuntu") return LinuxDesktop::Gnome;
  if (n.contains("kde") || n.contains("plasma")) return LinuxDesktop::Kde;
  if (n.contains("xfce") || n == "xubuntu") return LinuxDesktop::Xfce;
  return LinuxDesktop::Unknown;
}

void setGnomeWallpaper(const QString& imageFile, TWallpaperStyle style) {
  const QString uri = QString::fromLatin1(QUrl::fromLocalFile(imageFile).toEncoded());
  // Older schemas have no picture for the dark style.
  const QStringList keys = QString::fromUtf8(runTool("gsettings", {"list-keys", kGnomeSchema})).split('\n');
  runTool("gsettings", {"set", kGnomeSchema, "picture-options", gvariantString(gnomePictureOption(style))});
  runTool("gsettings", {"set", kGnomeSchema, "picture-uri", gvariantString(uri)});
  // list-keys prints one key per line, so an exact line match decides whether the dark key exists.
  // Setting it gives the same picture in dark mode.
  if (keys.contains("picture-uri-dark")) runTool("gsettings", {"set", kGnomeSchema, "picture-uri-dark", gvariantString(uri)});
}

void setPlasmaWallpaper(const QString& imageFile, TWallpaperStyle style) {
  const QString tool = QStringLiteral("plasma-apply-wallpaperimage");
  // Only newer releases place the picture; older ones take the file alone.
  const bool hasFillMode = runTool(tool, {"--help"}).contains("--fill-mode");
  // With the older tool only the file is passed, so the style has no effect there.
  runTool(tool, hasFillMode ? QStringList{"--fill-mode", plasmaFillMode(style), imageFile} : QStringList{imageFile});
}

void setXfceWallpaper(const QString& imageFile, TWallpaperStyle style) {
  const QString tool = QStringLiteral("xfconf-query");
  // One picture per monitor and workspace, each with its own style beside it.
  QStringList images;
  // The -l option lists every property path of the channel. Those ending in "/last-image" are the
  // image keys to change.
  for (const QString& property : QString::fromUtf8(runTool(tool, {"-c", kXfceChannel, "-l"})).split('\n'))
    if (property.trimmed().endsWith('/' + kXfceImage)) images << property.trimmed();
  // Without any image property there is nothing to write, so this raises instead of reporting
  // success.
  if (images.isEmpty()) throw std::runtime_error("无法设置桌面背景：Xfce 桌面没有背景图片设置");
  const QString styleValue = QString::number(xfceImageStyle(style));
  for (const QString& image : images) {
    // Swaps the "last-image" tail for "image-style" on the same path: ".../workspace0/last-image"
    // becomes ".../workspace0/image-style".
    const QString styleProperty = image.chopped(kXfceImage.size()) + "image-style";
    // -n with -t int creates the style property when it is missing. The style is written before
    // the image.
    runTool(tool, {"-c", kXfceChannel, "-p", styleProperty, "-n", "-t", "int", "-s", styleValue});
    runTool(tool, {"-c", kXfceChannel, "-p", image, "-s", imageFile});
  }
}

}  // namespace

LinuxDesktop detectDesktop(const QString& currentDesktop, const QString& sessionDesktop, const QString& desktopSession) {
  // XDG_CURRENT_DESKTOP's parts come first, then the two session names, and the first name that
  // maps to a known desktop wins. For example "ubuntu:GNOME" gives Gnome from its first part,
  // while "X-Cinnamon" with session "cinnamon" gives Unknown.
  QStringList names = currentDesktop.split(':', Qt::SkipEmptyParts);
  names << sessionDesktop << desktopSession;
  for (const QString& name : names)
    if (const LinuxDesktop desktop = desktopNamed(name); desktop != LinuxDesktop::Unknown) return desktop;
  return LinuxDesktop::Unknown;
}

LinuxDesktop detectDesktopFromEnvironment() {
  return detectDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), qEnvironmentVariable("XDG_SESSION_DESKTOP"),
                       qEnvironmentVariable("DESKTOP_SESSION"));
}

QString gnomePictureOption(TWallpaperStyle style) {
  switch (style) {
    case wsTile: return "wallpaper";
    case wsStretch: return "stretched";
    case wsKeepAspect: return "scaled";
    case wsCropToFit: return "zoom";
    case wsSpan: return "spanned";
    // wsCentre and any value without its own case give "centered".
    default: return "centered";
  }
}

QString plasmaFillMode(TWallpaperStyle style) {
  switch (style) {
    case wsTile: return "tile";
    case wsStretch: return "stretch";
    case wsKeepAspect: return "preserveAspectFit";
    case wsCropToFit:
    case wsSpan: return "preserveAspectCrop";  // Plasma places a picture per screen
    default: return "pad";
  }
}

// Numbers written to Xfce's image-style property. wsCentre and any unlisted value give 1.
int xfceImageStyle(TWallpaperStyle style) {
  switch (style) {
    case wsTile: return 2;
    case wsStretch: return 3;
    case wsKeepAspect: return 4;
    case wsCropToFit: return 5;
    case wsSpan: return 6;
    default: return 1;
  }
}

QString gvariantString(const QString& text) {
  QString quoted = text;
  // Backslashes are doubled before quotes are escaped, so the backslash added before a quote is
  // not doubled again. For example, it's becomes 'it\'s'.
  quoted.replace('\\', QStringLiteral("\\\\")).replace('\'', QStringLiteral("\\'"));
  return '\'' + quoted + '\'';
}

void setLinuxWallpaper(LinuxDesktop desktop, const QString& imageFile, TWallpaperStyle style) {
  switch (desktop) {
    case LinuxDesktop::Gnome: return setGnomeWallpaper(imageFile, style);
    case LinuxDesktop::Kde: return setPlasmaWallpaper(imageFile, style);
    case LinuxDesktop::Xfce: return setXfceWallpaper(imageFile, style);
    case LinuxDesktop::Unknown: break;
  }
  // The message names XDG_CURRENT_DESKTOP as set, or a placeholder when it is empty.
  const QString name = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
  throw std::runtime_error(QStringLiteral("无法设置桌面背景：不支持当前的桌面环境（%1）。支持的桌面环境：GNOME、KDE Plasma 和 Xfce。")
                               .arg(name.isEmpty() ? QStringLiteral("未知") : name)
                               .toStdString());
}

}  // namespace vm
