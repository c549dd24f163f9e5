// File-type filters written as "title|masks|title|masks" (masks separated by ";") turned into
// Qt name filters. Qt matches names case-sensitively on Linux, so each mask is given in lower and
// in upper case ("*.jpg *.JPG"; the lower one first, as a save dialog takes its extension from
// the first). The masks ride in a last parenthesised group that a dialog with
// QFileDialog::HideNameFilterDetails does not show: it shows the title alone.
#pragma once

#include <QString>
#include <QStringList>

namespace vm {

struct FilterPair {
  QString title;
  QStringList masks;
};

// The pairs of a filter text; a trailing title without masks is dropped.
QList<FilterPair> filterPairs(const QString& filter);
// The mask in lower and in upper case (once when they are the same).
QStringList masksInBothCases(const QString& mask);
// One Qt name filter per pair: "title (masks in both cases)".
QStringList qtNameFilters(const QString& filter);

}  // namespace vm
