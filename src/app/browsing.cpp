// TForm18: stepping through the folder's images, the pages of a multi-page file, and
// deleting the shown file. The folder list's index points at the next file to show.
#include <QDir>
#include <QFileInfo>

#include "app/file_list_box.h"
#include "app/form18.h"
#include "app/slideshow.h"
#include "app/status_texts.h"
#include "platform/ribbon/status_bar.h"
#include "platform/trash.h"
#include "vect/image_vect.h"

namespace vm {

// Loads the list's current entry and, on success, fits it and names it in the caption. A
// file that cannot be read leaves the image, and the index still moves on so the next step
// goes past it.
void TForm18::stepImage(int direction) {
  const int i = IEFileListBox1->ItemIndex(), n = IEFileListBox1->Count();
  const bool ordinary = direction > 0 ? i < n - 1 : i > 0;
  const bool wraps = direction > 0 ? n == i + 1 : i == 0;
  if (!ordinary && !wraps) return;
  const QString entry = IEFileListBox1->GetFilename();
  const bool loaded = loadIntoView(entry, LoadMode::ByExtension);
  if (ordinary) {
    if (loaded) {
      fitToView();
      setCaption(captionForFile(entry));
    }
    IEFileListBox1->SetItemIndex(i + direction);
  } else {
    IEFileListBox1->SetItemIndex(direction > 0 ? 0 : n - 1);
  }
  decodeNeighboursAhead(direction);
}

void TForm18::AdvGlowButton7Click() { stepImage(+1); }
void TForm18::AdvGlowButton8Click() { stepImage(-1); }

void TForm18::AdvGlowButton27Click() {
  if (ShownFile.isEmpty()) return;
  const QString path = ShownFile;
  QString error;
  if (!moveFileToTrash(path, &error)) {
    ShowError(kViewerCaption, QStringLiteral("无法删除文件 \"%1\"：%2").arg(QDir::toNativeSeparators(path), error));
    return;
  }
  ShownFile.clear();
  const QString name = QFileInfo(path).fileName();
  if (QFileInfo(path).absolutePath() != IEFileListBox1->Folder()) return;
  for (int k = IEFileListBox1->Count() - 1; k >= 0; --k) {
    if (IEFileListBox1->Entry(k) != name) continue;
    IEFileListBox1->SetItemIndex(k);
    IEFileListBox1->DeleteSelected();
    IEFileListBox1->SetItemIndex(0);
    if (IEFileListBox1->Count() == 0) {
      // The folder has no image left: show none rather than the file that is gone.
      ImageVect1->ClearAll();
      setCaption(kViewerCaption);
      AdvOfficeStatusBar1->setPanelText(0, QString());
      continue;
    }
    const QString first = IEFileListBox1->GetFilename();
    if (loadIntoView(first, LoadMode::ByExtension)) {
      fitToView();
      setCaption(captionForFile(first));
    }
  }
  decodeNeighboursAhead(+1);
}

void TForm18::AdvShapeButton1Click() {
  const int index = ImageVect1->IO().Params().ImageIndex();
  loadIntoView(CurrentFile, LoadMode::ByExtension, index + 1);
  UpdateStatus();
}

void TForm18::AdvShapeButton4Click() {
  const int index = ImageVect1->IO().Params().ImageIndex();
  loadIntoView(CurrentFile, LoadMode::ByExtension, index - 1);
  UpdateStatus();
}

void TForm18::ImageVect1KeyDown(int& key) {
  switch (key) {
    case Qt::Key_Delete:
      // The selected annotations go, from the last selected down; the image stays.
      for (int k = ImageVect1->SelObjectsCount() - 1; k >= 0; --k) ImageVect1->RemoveObject(ImageVect1->SelObjects(k));
      break;
    case Qt::Key_Left: AdvGlowButton8Click(); break;
    case Qt::Key_Right: AdvGlowButton7Click(); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (EnterFullScreen != 0) {
        restoreWindow();
        EnterFullScreen = 0;
      } else {
        EnterFullScreen = 1;
        enterFullScreen();
      }
      break;
    case Qt::Key_Escape:
      restoreWindow();
      SlideshowStop = 1;
      if (fSlideshow) fSlideshow->stop();  // at once, not after the picture's pause
      break;
    default: break;
  }
}

}  // namespace vm
