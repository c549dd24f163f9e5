// TIEFileListBox: the folder's image files, names only, sorted the way the user's locale sorts
// names without regard to case, with a current index: the entry browsing stands at (the shown
// file, or the one stepped to when that could not be read). The folder is watched: files added
// or removed there show in the list soon after, the current entry kept by its name.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace vm {

struct TIEFileFormatInfo;

// The names of the image files directly in folder: not folders, not hidden, with an
// extension of a format the engine reads (PostScript, PDF and SVG excluded; video never).
QStringList listFolderImages(const QString& folder);
// Whether the folder list and the open dialog offer files of this format.
bool isBrowsableFormat(const TIEFileFormatInfo& row);
// Whether a file name's extension makes it one of those images.
bool isListedImageName(const QString& fileName);

class TIEFileListBox : public QObject {
  Q_OBJECT
 public:
  explicit TIEFileListBox(QObject* parent = nullptr);

  // Lists folder; the same folder again does nothing (Refill reads it anew). A path that is
  // not an existing folder raises "Invalid Folder: " followed by the path.
  void SetFolder(const QString& folder);
  // Reads the folder again, keeping the current entry when its file is still there; when it
  // is gone the index stands at the entry before it, so that the next step shows the one after.
  void Refill();
  QString Folder() const { return fFolder; }

  // The folder with a trailing separator and the current entry's name; empty without one.
  QString GetFilename() const { return PathOf(fIndex); }
  // -1 when nothing is selected; an index outside the list selects nothing.
  int ItemIndex() const { return fIndex; }
  void SetItemIndex(int index);
  int Count() const { return int(fNames.size()); }
  QString Entry(int index) const;
  // The folder with a trailing separator and the entry's name; empty outside the list.
  QString PathOf(int index) const;
  // The entry of a file of the listed folder, -1 when it has none.
  int IndexOfPath(const QString& path) const;
  // The entry `direction` (+1 or -1) steps from the current one, wrapping at the ends; from no
  // entry, the first forwards and the last backwards; -1 for an empty list.
  int StepFrom(int direction) const;
  void Clear();
  void DeleteSelected();

 signals:
  // The folder's contents changed on disk and the list has been read again.
  void Changed();

 private:
  void watch();

  QString fFolder;
  QStringList fNames;
  int fIndex = -1;
  QFileSystemWatcher fWatcher;
  QTimer fRefillSoon;  // a burst of changes (a copy of many files) reads the folder once
};

}  // namespace vm
