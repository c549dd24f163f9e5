/*
 * Splits the "title|masks" text into pairs and rebuilds each pair as a Qt name filter listing
 * every mask in lower and upper case.
 */
#include "platform/file_dialog_filters.h"

namespace vm {

QList<FilterPair> filterPairs(const QString& filter) {
  const QStringList fields = filter.split('|');
  QList<FilterPair> pairs;
  // Steps two fields at a time: "Images|*.png|Odd" gives one pair, and "Odd" is dropped.
  for (qsizetype i = 0; i + 1 < fields.size(); i += 2)
    pairs.append({fields[i], fields[i + 1].split(';', Qt::SkipEmptyParts)});
  return pairs;
}

QStringList masksInBothCases(const QString& mask) {
  const QString lower = mask.toLower(), upper = mask.toUpper();
  // A mask without letters, such as "*.*", appears once.
  return lower == upper ? QStringList{lower} : QStringList{lower, upper};
}

QStringList qtNameFilters(const QString& filter) {
  QStringList filters;
  for (const FilterPair& pair : filterPairs(filter)) {
    QStringList masks;
    for (const QString& mask : pair.masks) masks << masksInBothCases(mask.trimmed());
    filters << QStringLiteral("%1 (%2)").arg(pair.title, masks.join(' '));
  }
  return filters;
}

}  // namespace vm
