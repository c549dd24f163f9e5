// TIEFileListBox: the folder's image files, names only, sorted the way the user's locale
// sorts names without regard to case, with a current index. The main window keeps it hidden
// and browses with it.
#pragma once

#include <QListWidget>
#include <QString>
#include <QStringList>

namespace vm {

struct TIEFileFormatInfo;

// The names of the image files directly in folder: not folders, not hidden, with an
// extension of a format the engine reads (PostScript, PDF and SVG excluded; video never).
QStringList listFolderImages(const QString& folder);
// Whether the folder list and the open dialog offer files of this format.
bool isBrowsableFormat(const TIEFileFormatInfo& row);
// Whether a file name's extension makes it one of those images.
bool isListedImageName(const QString& fileName);

class TIEFileListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TIEFileListBox(QWidget* parent = nullptr);

  // Lists folder; the same folder again does nothing (Refill reads it anew). A path that is
  // not an existing folder raises "Invalid Folder: " followed by the path.
  void SetFolder(const QString& folder);
  void Refill();
  QString Folder() const { return fFolder; }

  // The folder with a trailing separator and the current entry's name; empty without one.
  QString GetFilename() const;
  // -1 when nothing is selected; an index outside the list selects nothing.
  int ItemIndex() const;
  void SetItemIndex(int index);
  int Count() const { return count(); }
  QString Entry(int index) const;
  // The folder with a trailing separator and the entry's name; empty outside the list.
  QString PathOf(int index) const;
  void Clear();
  void DeleteSelected();

 private:
  QString fFolder;
};

}  // namespace vm
