// TForm18: the show-file steps by which a path becomes the shown image, and the open
// command. The file is read first; only when that succeeds do the window's texts, history
// and folder list follow it, so a file that cannot be read leaves everything as it was and
// the user is told why.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QResizeEvent>
#include <QLineEdit>
#include <algorithm>
#include <vector>

#include "app/decode_job.h"
#include "app/file_list_box.h"
#include "app/form18.h"
#include "app/preloader.h"
#include "app/status_texts.h"
#include "platform/cursors.h"
#include "platform/ribbon/ribbon.h"
#include "platform/ribbon/ribbon_buttons.h"
#include "platform/ribbon/status_bar.h"
#include "vect/image_vect.h"

namespace vm {
namespace {

std::filesystem::path fileSystemPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

DecodeMode decodeModeOf(TForm18::LoadMode mode) {
  return mode == TForm18::LoadMode::Auto ? DecodeMode::Auto : DecodeMode::ByExtension;
}

bool isAnimated(const QString& path) { return QFileInfo(path).suffix().toUpper() == "GIF"; }

// Files that have pages: ".TIF", and ".TIFF" the same.
bool isPaged(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toUpper();
  return suffix == "TIF" || suffix == "TIFF";
}

}  // namespace

// The neighbours decoded ahead keep their result for this; any other file is decoded here,
// apart from the shown image, which changes only when the decode worked.
bool TForm18::loadIntoView(const QString& path, LoadMode mode, int imageIndex, bool reportFailure) {
  if (path.isEmpty()) return false;
  TImageIO& io = ImageVect1->IO();
  const std::filesystem::path file = fileSystemPath(path);
  TIEBitmap decoded;
  TIOParams params;
  if (imageIndex > 0 || !fPreloader->take(file, decoded, params)) {
    DecodeResult result;
    if (fDecodingAtStart.valid()) {
      result = fDecodingAtStart.get();
    } else {
      DecodeRequest request{file, io.Params(), decodeModeOf(mode), resolvedRGB(ImageVect1->Background())};
      request.params.SetImageIndex(std::max(imageIndex, 0));
      AdvProgressBar1->setValue(0);
      result = decodeFile(request, nullptr, [this](int per) { ImageVect1Progress(per); });
    }
    if (!result.ok) {
      if (reportFailure) reportLoadFailure(path, QString::fromStdString(result.error));
      return false;
    }
    decoded.Swap(*result.bitmap);
    params = result.params;
  }
  io.LoadFromDecoded(decoded, params);
  ShownFile = path;
  if (OnImageShown) OnImageShown(path);
  return true;
}

// Decodes ahead what the next step will show: the list's current entry (both "next" and
// "previous" show it), and the one after it in the direction the user last went.
void TForm18::decodeNeighboursAhead(int direction) {
  const int i = IEFileListBox1->ItemIndex(), n = IEFileListBox1->Count();
  std::vector<std::filesystem::path> paths;
  if (i >= 0 && n > 0) {
    for (int k : {i, ((i + direction) % n + n) % n}) {
      const QString entry = IEFileListBox1->PathOf(k);
      if (QFileInfo(entry) != QFileInfo(ShownFile)) paths.push_back(fileSystemPath(entry));
    }
  }
  TIOParams base = ImageVect1->IO().Params();
  base.SetImageIndex(0);
  fPreloader->setNeighbours(std::move(paths), base, DecodeMode::ByExtension, resolvedRGB(ImageVect1->Background()));
}

void TForm18::reportLoadFailure(const QString& path, const QString& reason) {
  ShowError(kViewerCaption, QStringLiteral("无法打开图像文件 \"%1\"：%2").arg(QDir::toNativeSeparators(path), reason));
}

bool TForm18::showFile(const QString& path, ShowFrom from) {
  if (!loadIntoView(path, LoadMode::Auto, 0)) return false;  // steps 2 and 3
  CurrentFile = path;  // step 1
  // The page navigator takes room from the view: it is shown or hidden before the fit, so
  // the fit sees the view's final size.
  updatePageNavigator(path);
  fitToView();
  setCaption(captionForFile(path));
  ImageVect1->SetPlaying(isAnimated(path));
  // Listing the folder and clearing the history do not see each other, so one order serves
  // every caller.
  ImageVect1->Proc().ClearAllUndo();
  ImageVect1->Proc().ClearAllRedo();
  fillFolderList(path);
  ImageVect1->SetCursor(crHand);
  if (from != ShowFrom::StartUp) writeSizeTexts();
  decodeNeighboursAhead(+1);
  return true;
}

void TForm18::fitToView() {
  layout()->activate();
  // A window not shown yet (start-up) has laid the view out without telling it.
  if (!ImageVect1->isVisible()) {
    QResizeEvent viewSize(ImageVect1->size(), QSize());
    QApplication::sendEvent(ImageVect1, &viewSize);
  }
  ImageVect1->Fit(false);
  ImageVect1ViewChange();  // also when the fit left the zoom as it was
}

void TForm18::updatePageNavigator(const QString& path) {
  if (isPaged(path)) {
    Panel1->show();
    UpdateStatus();
  } else {
    Panel1->hide();
  }
}

void TForm18::fillFolderList(const QString& path) {
  IEFileListBox1->Clear();
  IEFileListBox1->SetFolder(QFileInfo(path).absolutePath());
  IEFileListBox1->SetItemIndex(0);
}

void TForm18::writeSizeTexts() {
  writeSizeFields();
  writeResolutionText();
}

// The image's size: right after a load the size the file's parameters give, after an edit
// (which leaves the parameters as read) the edited size.
void TForm18::writeSizeFields() {
  const TIEBitmap* bitmap = ImageVect1->IEBitmap();
  Edit2->setText(QString::number(bitmap->Width()));
  Edit3->setText(QString::number(bitmap->Height()));
}

void TForm18::writeResolutionText() {
  const TIEBitmap* bitmap = ImageVect1->IEBitmap();
  AdvOfficeStatusBar1->setPanelText(0, resolutionText(bitmap->Width(), bitmap->Height()));
}

void TForm18::UpdateStatus() {
  ImageVect1->LockUpdate();
  const TIOParams& params = ImageVect1->IO().Params();
  Label3->setText(pageCounterText(params.ImageIndex(), params.ImageCount()));
  Label3->setAccessibleName(Label3->text());
  AdvShapeButton4->setEnabled(!CurrentFile.isEmpty() && params.ImageIndex() > 0);
  AdvShapeButton1->setEnabled(!CurrentFile.isEmpty() && params.ImageIndex() < params.ImageCount() - 1);
  ImageVect1->UnlockUpdate();
}

void TForm18::AdvBadgeGlowButton1Click() {
  const QString path = ExecuteOpenDialog();
  if (path.isEmpty()) return;
  showFile(path, ShowFrom::OpenCommand);
}

}  // namespace vm
