/*
 * Filters a folder's entries down to readable image files and keeps TIEFileListBox's sorted names
 * and current index in step with the disk. SetFolder and Clear retarget the watcher. Each change
 * on disk restarts a single-shot timer whose timeout runs Refill and emits Changed. Refill's
 * lower_bound relies on fNames staying sorted by the same NameOrder that listFolderImages uses.
 */
#include "document/folder_list.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "image/exception.h"
#include "io/file_types.h"
#include "io/format_registry.h"

namespace vm {
namespace {

// A quiet moment after the last change before the folder is read again.
constexpr int kRefillDelayMs = 150;

// Names in the order of the user's locale, without regard to case.
struct NameOrder {
  QCollator collator;
  NameOrder() { collator.setCaseSensitivity(Qt::CaseInsensitive); }
  bool operator()(const QString& a, const QString& b) const { return collator.compare(a, b) < 0; }
};

}  // namespace

bool isBrowsableFormat(const TIEFileFormatInfo& row) {
  if (!row.ReadFunction) return false;
  switch (row.FileType) {
    case ioPS:
    case ioPDF:
    case ioSVG:
    case ioAVI:
    case ioWMV:
    case ioMPEG: return false;
    default: return true;
  }
}

bool isListedImageName(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix();
  if (suffix.isEmpty()) return false;
  // Video extensions are refused by name before the registry lookup, whatever format the registry
  // would map them to.
  static const QStringList videos = {"AVI", "MPE", "MPG", "MPEG", "WMV"};
  const QString upper = suffix.toUpper();
  if (videos.contains(upper)) return false;
  const TIEFileFormatInfo* row = IEFileFormats().byExtension(upper.toStdString());
  return row && isBrowsableFormat(*row);
}

QStringList listFolderImages(const QString& folder) {
  QStringList names;
  const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries)
    if (!entry.isHidden() && isListedImageName(entry.fileName())) names << entry.fileName();
  // With stable_sort, names the collator ranks equal keep the order the directory listing gave
  // them.
  std::stable_sort(names.begin(), names.end(), NameOrder());
  return names;
}

TIEFileListBox::TIEFileListBox(QObject* parent) : QObject(parent) {
  setObjectName("IEFileListBox1");
  fRefillSoon.setSingleShot(true);
  fRefillSoon.setInterval(kRefillDelayMs);
  connect(&fRefillSoon, &QTimer::timeout, this, [this] {
    Refill();
    emit Changed();
  });
  // start() restarts a timer that is already running, so the refill waits for kRefillDelayMs of
  // quiet after the last change.
  connect(&fWatcher, &QFileSystemWatcher::directoryChanged, &fRefillSoon, qOverload<>(&QTimer::start));
}

void TIEFileListBox::SetFolder(const QString& folder) {
  if (!fFolder.isEmpty() && QDir(folder) == QDir(fFolder)) return;
  if (!QFileInfo(folder).isDir()) throw EIEException("Invalid Folder: " + folder.toStdString());
  fFolder = QDir(folder).absolutePath();
  fIndex = -1;
  watch();
  Refill();
}

void TIEFileListBox::watch() {
  if (!fWatcher.directories().isEmpty()) fWatcher.removePaths(fWatcher.directories());
  if (!fFolder.isEmpty()) fWatcher.addPath(fFolder);
}

void TIEFileListBox::Refill() {
  // Taken before fNames is replaced, because the old index means nothing in the new list.
  const QString current = Entry(fIndex);
  fNames = fFolder.isEmpty() ? QStringList() : listFolderImages(fFolder);
  if (current.isEmpty()) {
    fIndex = -1;
    return;
  }
  const auto at = std::lower_bound(fNames.begin(), fNames.end(), current, NameOrder());
  const int position = int(at - fNames.begin());
  // When the name is gone, the entry before the place where it would sort is taken. With a, c, d
  // and a removed b, lower_bound stops at c (position 1), so the index becomes 0 and a forward
  // step goes to c. A gone name that sorted first gives -1, and a forward step then gives entry 0.
  fIndex = at != fNames.end() && *at == current ? position : position - 1;
}

QString TIEFileListBox::PathOf(int index) const {
  return index >= 0 && index < Count() ? QDir(fFolder).filePath(fNames[index]) : QString();
}

int TIEFileListBox::IndexOfPath(const QString& path) const {
  // fFolder is absolute, as SetFolder stores it, so the two strings compare directly.
  if (fFolder.isEmpty() || QFileInfo(path).absolutePath() != fFolder) return -1;
  return int(fNames.indexOf(QFileInfo(path).fileName()));
}

int TIEFileListBox::StepFrom(int direction) const {
  const int n = Count();
  if (n == 0) return -1;
  if (fIndex < 0) return direction > 0 ? 0 : n - 1;
  // Adding n before the second modulo keeps the result non-negative: with n 5, fIndex 0 and
  // direction -1, (-1 % 5 + 5) % 5 gives 4.
  return ((fIndex + direction) % n + n) % n;
}

void TIEFileListBox::SetItemIndex(int index) { fIndex = index >= 0 && index < Count() ? index : -1; }

QString TIEFileListBox::Entry(int index) const { return index >= 0 && index < Count() ? fNames[index] : QString(); }

void TIEFileListBox::Clear() {
  fNames.clear();
  fFolder.clear();
  fIndex = -1;
  watch();
}

void TIEFileListBox::DeleteSelected() {
  if (fIndex >= 0) fNames.removeAt(fIndex);
  fIndex = -1;
}

}  // namespace vm
