/*
 * Implements the dialogs' rules on filter texts and file names. A filter text is a run of
 * "title|masks" pairs joined by '|', so the pair holding a character is found by counting the
 * separators before it. Extensions are compared in lower case against the registry; when nothing
 * matches, these functions fall back to pair 1, to the name unchanged or to type 0.
 */
#include "io_dialogs/file_dialog_rules.h"

#include <QFileInfo>

namespace vm {

namespace {

// The pair (1-based) holding position pos of the filter text: one more than the pairs before.
int pairAt(const QString& filter, qsizetype pos) { return int(filter.left(pos).count('|') / 2) + 1; }

QString suffixOf(const QString& name) { return QFileInfo(name).suffix(); }

bool isVideoExtension(const QString& ext) {
  static const QStringList kVideo{"mpe", "mpg", "mpeg", "wmv"};
  return kVideo.contains(ext.toLower());
}

}  // namespace

int initialFilterIndex(const QString& filter, const QString& initialFileName, int defaultFileType, bool openDialog,
                       const FormatRegistry& registry) {
  int index = 0;
  const QString ext = suffixOf(initialFileName).toLower();
  if (!ext.isEmpty()) {
    // A plain text search: for filter "JPEG|*.jpg|PNG|*.png" and ext "png", ".png" is found at 16,
    // the 3 separators before it give pair 3/2+1 = 2. An extension absent from the filter gives
    // pair 1.
    const qsizetype at = filter.indexOf("." + ext);
    index = at < 0 ? 1 : pairAt(filter, at);
  }
  const TIEFileFormatInfo* byName = registry.byExtension(ext.toStdString());
  // The default type applies when the name has no extension or its extension is registered to that
  // same type; a name of another type keeps its own pair.
  if (defaultFileType > 0 && (ext.isEmpty() || (byName && byName->FileType == defaultFileType))) {
    const QString wanted = "." + QString::fromStdString(registry.extension(defaultFileType, 0));
    qsizetype at = filter.indexOf(wanted);
    // The open dialog lists it in the all-formats pair first: its own entry comes later.
    for (int skip = 0; openDialog && skip < 2 && at >= 0; ++skip) {
      const qsizetype next = filter.indexOf(wanted, at + 1);
      if (next < 0) break;
      at = next;
    }
    if (at >= 0) index = pairAt(filter, at);
  }
  // index stays 0 only when the name has no extension and the default type is not found; that also
  // means pair 1.
  return index == 0 ? 1 : index;
}

QString firstExtension(const QStringList& masks) {
  if (masks.isEmpty()) return {};
  QString first = masks.first();
  if (first.startsWith("*.")) first = first.mid(2);
  // Both "*" and "*.*" end as "*" and give no extension.
  return first == "*" ? QString() : first;
}

QString withDefaultExtension(const QString& name, const QStringList& selectedMasks) {
  const QString ext = firstExtension(selectedMasks);
  if (name.isEmpty() || !suffixOf(name).isEmpty() || ext.isEmpty()) return name;
  return name + "." + ext;
}

QString withSwitchedExtension(const QString& name, const QStringList& newMasks, const FormatRegistry& registry) {
  const QString ext = suffixOf(name);
  const QString next = firstExtension(newMasks);
  if (ext.isEmpty() || next.isEmpty()) return name;
  // Only extensions known to the registry or to the video list are switched: "a.jpg" with masks
  // "*.png" becomes "a.png" when jpg is registered.
  if (!registry.byExtension(ext.toStdString()) && !isVideoExtension(ext)) return name;
  return name.left(name.size() - ext.size()) + next;
}

int dialogFileType(const QString& name, const QString& defaultExtension, const QStringList& selectedMasks,
                   const FormatRegistry& registry) {
  // Only the first non-empty candidate is looked at: an unregistered extension on the name returns
  // 0 without trying the default suffix or the masks.
  for (const QString& ext : {suffixOf(name), defaultExtension, firstExtension(selectedMasks)}) {
    if (ext.isEmpty()) continue;
    if (const TIEFileFormatInfo* row = registry.byExtension(ext.toStdString())) return row->FileType;
    return 0;
  }
  return 0;
}

}  // namespace vm
