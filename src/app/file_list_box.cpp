/*
 * Lists a folder's image files for browsing and keeps one current entry among them.
 * listFolderImages keeps the folder's plain, visible files that isListedImageName accepts, then
 * sorts them with a case-insensitive collator. isListedImageName looks up the upper-cased
 * extension in the format registry and checks the row with isBrowsableFormat. TIEFileListBox
 * stores only the names and the absolute folder, so PathOf and GetFilename rebuild full paths by
 * joining the two. The list has entries only after a SetFolder call succeeds, and Clear forgets
 * the folder as well as the names.
 */
#include "app/file_list_box.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "image/exception.h"
#include "io/file_types.h"
#include "io/format_registry.h"

namespace vm {
// A format counts only when the registry gives it a reader, and page-description, vector and video
// types are refused even then.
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
  // Video extensions are refused before the registry is asked, whatever row it holds for them.
  static const QStringList videos = {"AVI", "MPE", "MPG", "MPEG", "WMV"};
  const QString upper = suffix.toUpper();
  if (videos.contains(upper)) return false;
  // The lookup uses the upper-cased suffix, so "a.jpg" and "A.JPG" get the same answer; an unknown
  // extension gives no row and is not listed.
  const TIEFileFormatInfo* row = IEFileFormats().byExtension(upper.toStdString());
  return row && isBrowsableFormat(*row);
}

QStringList listFolderImages(const QString& folder) {
  QStringList names;
  const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries)
    if (!entry.isHidden() && isListedImageName(entry.fileName())) names << entry.fileName();
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // A stable sort keeps directory order among names the collator ranks equal.
  std::stable_sort(names.begin(), names.end(),
                   [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  return names;
}

TIEFileListBox::TIEFileListBox(QWidget* parent) : QListWidget(parent) {
  setObjectName("IEFileListBox1");
  setAccessibleName(QStringLiteral("文件列表"));
  setSelectionMode(QAbstractItemView::SingleSelection);
}

void TIEFileListBox::SetFolder(const QString& folder) {
  // The same folder given again returns before rereading, so the list and its current entry stay
  // as they were; the empty check lets the first call through.
  if (!fFolder.isEmpty() && QDir(folder) == QDir(fFolder)) return;
  if (!QFileInfo(folder).isDir()) throw EIEException("Invalid Folder: " + folder.toStdString());
  // Stored absolute, so PathOf produces full paths even when folder was given relative.
  fFolder = QDir(folder).absolutePath();
  Refill();
}

void TIEFileListBox::Refill() {
  clear();
  if (!fFolder.isEmpty()) addItems(listFolderImages(fFolder));
}

QString TIEFileListBox::GetFilename() const { return PathOf(ItemIndex()); }

QString TIEFileListBox::PathOf(int index) const {
  return index >= 0 && index < count() ? QDir(fFolder).filePath(item(index)->text()) : QString();
}

int TIEFileListBox::ItemIndex() const {
  const int row = currentRow();
  // A current row that is not selected counts as none, so after clearSelection this returns -1
  // even if Qt still keeps a current row.
  return row >= 0 && row < count() && item(row)->isSelected() ? row : -1;
}

void TIEFileListBox::SetItemIndex(int index) {
  // Signals are blocked, so a selection set from code does not reach the list's listeners.
  const QSignalBlocker quiet(this);
  if (index >= 0 && index < count()) {
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  } else {
    clearSelection();
    setCurrentRow(-1);
  }
}

QString TIEFileListBox::Entry(int index) const { return index >= 0 && index < count() ? item(index)->text() : QString(); }

void TIEFileListBox::Clear() {
  clear();
  fFolder.clear();
}

void TIEFileListBox::DeleteSelected() {
  const int index = ItemIndex();
  // takeItem hands the removed item's ownership to the caller, which is why it is deleted here;
  // afterwards nothing is selected.
  if (index >= 0) delete takeItem(index);
  SetItemIndex(-1);
}

}  // namespace vm
