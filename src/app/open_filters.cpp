/*
 * Builds the Qt file-dialog filter strings from the format registry's rows. Each row's extensions
 * become lower-case "*.ext" patterns, and a filter is the row's full name followed by those
 * patterns in parentheses. The open dialog uses the browsable rows and the save dialog uses the
 * rows that can write. firstExtensionOf reads a pattern back out of a filter.
 */
#include "app/open_filters.h"

#include <QRegularExpression>
#include <QStringList>

#include "app/file_list_box.h"
#include "io/file_types.h"
#include "io/format_registry.h"

namespace vm {

namespace {

QStringList patternsOf(const TIEFileFormatInfo& row) {
  QStringList patterns;
  // For example, an extension list of "JPG" and "JPEG" gives the patterns "*.jpg" and "*.jpeg".
  for (const std::string& ext : row.extensionList()) patterns << "*." + QString::fromStdString(ext).toLower();
  return patterns;
}

QString filterOf(const TIEFileFormatInfo& row, const QStringList& patterns) {
  return QStringLiteral("%1 (%2)").arg(QString::fromStdString(row.FullName), patterns.join(' '));
}

}  // namespace

QString openDialogFilters() {
  QStringList all, perFormat;
  for (const TIEFileFormatInfo& row : IEFileFormats().rows()) {
    if (!isBrowsableFormat(row)) continue;
    const QStringList patterns = patternsOf(row);
    // A row with no extensions would make a filter that matches nothing, so it gets no filter and
    // adds nothing to the all-images list.
    if (patterns.isEmpty()) continue;
    all << patterns;
    perFormat << filterOf(row, patterns);
  }
  // An extension shared by two formats is kept only where it first appears, so the all-images list
  // stays in registry order.
  all.removeDuplicates();
  QStringList filters;
  filters << QStringLiteral("所有图像 (%1)").arg(all.join(' ')) << perFormat << QStringLiteral("所有文件 (*)");
  return filters.join(";;");
}

QStringList saveDialogFilters() {
  QStringList filters;
  for (const TIEFileFormatInfo& row : IEFileFormats().rows()) {
    const QStringList patterns = patternsOf(row);
    if (row.WriteFunction && !patterns.isEmpty()) filters << filterOf(row, patterns);
  }
  return filters;
}

QString initialSaveFilter() {
  const TIEFileFormatInfo* jpeg = IEFileFormats().byCode(ioJPEG);
  // Empty when the registry has no JPEG row.
  return jpeg ? filterOf(*jpeg, patternsOf(*jpeg)) : QString();
}

QString firstExtensionOf(const QString& filter) {
  const qsizetype star = filter.indexOf(QStringLiteral("*."));
  if (star < 0) return {};
  // For "JPEG (*.jpg *.jpeg)" the star is at 6 and the first blank after it is at 11, so mid(8, 11
  // - 6 - 2) gives "jpg". With no blank or ')' the rest of the string is taken.
  const qsizetype end = filter.indexOf(QRegularExpression(QStringLiteral("[ )]")), star);
  return filter.mid(star + 2, end < 0 ? -1 : end - star - 2);
}

}  // namespace vm
