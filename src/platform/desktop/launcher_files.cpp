/*
 * Builds the text of the launcher files that register the viewer with the desktop: an application
 * entry listing the image MIME types, a file manager service menu and a shell script. Each file's
 * command is the executable path, quoted for its own format. The results are UTF-8 bytes ready to
 * write to disk.
 */
#include "platform/desktop/launcher_files.h"

#include "platform/desktop/shell_integration.h"

namespace vm {

const QStringList& viewerMimeTypes() {
  // bmp, jpg/jpeg, gif, png, tif/tiff, emf, ico, wmf, pcx, cur; webp, avif, heif/heic, jxl, svg;
  // the camera raw formats CR2, CR3, NEF, ARW, DNG, RAF, ORF and RW2, as shared-mime-info
  // names them.
  static const QStringList types{
      "image/bmp",         "image/jpeg",        "image/gif",          "image/png",         "image/tiff",
      "image/emf",         "image/vnd.microsoft.icon", "image/wmf",   "image/vnd.zbrush.pcx", "image/x-win-bitmap",
      "image/webp",        "image/avif",        "image/heif",         "image/jxl",         "image/svg+xml",
      "image/x-canon-cr2", "image/x-canon-cr3", "image/x-nikon-nef",  "image/x-sony-arw",  "image/x-adobe-dng",
      "image/x-fuji-raf",  "image/x-olympus-orf", "image/x-panasonic-rw2"};
  return types;
}

// Desktop-entry Exec quoting: inside double quotes, a backslash goes before any of the characters
// " ` $ and \, and % is doubled so it cannot start a field code. For example, /opt/v$1 becomes
// "/opt/v\$1".
QString quoteExecArgument(const QString& argument) {
  QString quoted = QStringLiteral("\"");
  for (const QChar c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';
  }
  return quoted + '"';
}

// The general string escapes of desktop entries; backslashes added by the quoting above are
// doubled again here.
QString escapeDesktopValue(const QString& value) {
  QString escaped;
  for (const QChar c : value) {
    switch (c.unicode()) {
      case '\\': escaped += QStringLiteral("\\\\"); break;
      case '\n': escaped += QStringLiteral("\\n"); break;
      case '\t': escaped += QStringLiteral("\\t"); break;
      case '\r': escaped += QStringLiteral("\\r"); break;
      default: escaped += c;
    }
  }
  return escaped;
}

QString execValue(const QString& executable) {
  // For example, /opt/v$1 gives "/opt/v\\$1" %F, where %F asks for all selected files as separate
  // arguments.
  return escapeDesktopValue(quoteExecArgument(executable) + QStringLiteral(" %F"));
}

QString shellSingleQuote(const QString& word) {
  QString quoted = word;
  // Each single quote closes the quoted word, adds an escaped quote and reopens it, so it's
  // becomes 'it'\''s'.
  quoted.replace('\'', QStringLiteral("'\\''"));
  return '\'' + quoted + '\'';
}

QByteArray viewerDesktopEntry(const QString& executable) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=vuemark\n"
             "GenericName=图片查看器\n"
             "Comment=查看、编辑和注释图像\n"
             "Exec=%1\n"
             "Icon=%2\n"
             "Terminal=false\n"
             "Categories=Graphics;2DGraphics;RasterGraphics;Viewer;\n"
             "MimeType=%3;\n")
      .arg(execValue(executable), kDesktopEntryName, viewerMimeTypes().join(';'))
      .toUtf8();
}

QByteArray dolphinServiceMenu(const QString& executable) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Service\n"
             "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
             "MimeType=all/allfiles;\n"
             "Actions=openWithViewer;\n"
             "X-KDE-Priority=TopLevel\n"
             "\n"
             "[Desktop Action openWithViewer]\n"
             "Name=%1\n"
             "Icon=%2\n"
             "Exec=%3\n")
      .arg(kOpenWithMenuText, kDesktopEntryName, execValue(executable))
      .toUtf8();
}

QByteArray nautilusScript(const QString& executable) {
  // Nautilus passes the selected local files as the script's arguments.
  return QStringLiteral("#!/bin/sh\nexec %1 \"$@\"\n").arg(shellSingleQuote(executable)).toUtf8();
}

}  // namespace vm
