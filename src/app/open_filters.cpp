#include "app/open_filters.h"

#include <QStringList>

#include "app/file_list_box.h"
#include "io/format_registry.h"

namespace vm {

QString openDialogFilters() {
  QStringList all, perFormat;
  for (const TIEFileFormatInfo& row : IEFileFormats().rows()) {
    if (!isBrowsableFormat(row)) continue;
    QStringList patterns;
    for (const std::string& ext : row.extensionList()) patterns << "*." + QString::fromStdString(ext).toLower();
    if (patterns.isEmpty()) continue;
    all << patterns;
    perFormat << QStringLiteral("%1 (%2)").arg(QString::fromStdString(row.FullName), patterns.join(' '));
  }
  all.removeDuplicates();
  QStringList filters;
  filters << QStringLiteral("所有图像 (%1)").arg(all.join(' ')) << perFormat << QStringLiteral("所有文件 (*)");
  return filters.join(";;");
}

}  // namespace vm
