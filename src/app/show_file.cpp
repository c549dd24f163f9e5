// TForm18: the show-file steps. A document the session shows becomes the view's, and the
// window follows it as the way it was shown asks: the opened file becomes CurrentFile; every
// way but a page step fits the view (the slideshow keeps the zoom) and names the shown file in
// the caption; the page navigator and playback follow the document; opening sets the hand
// cursor, and a drop or the open command write the size texts.
#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QResizeEvent>

#include "app/browse_commands.h"
#include "app/form18.h"
#include "app/size_page.h"
#include "app/status_texts.h"
#include "platform/cursors.h"
#include "platform/ribbon/ribbon.h"
#include "platform/ribbon/status_bar.h"
#include "vect/image_vect.h"

namespace vm {
namespace {

bool opens(ShowOrigin origin) {
  return origin == ShowOrigin::StartUp || origin == ShowOrigin::Drop || origin == ShowOrigin::OpenCommand;
}

}  // namespace

void TForm18::documentShown(std::shared_ptr<Document> document, ShowOrigin origin) {
  ImageVect1->setDocument(document);
  Browse->showPagesOf(document.get());  // before the fit: the navigator takes room from the view
  if (!document) {  // the folder has no image left
    setCaption(kViewerCaption);
    AdvOfficeStatusBar1->setPanelText(0, QString());
    ImageVect1ViewChange();
    return;
  }
  const QString path = document->Path();
  if (opens(origin)) CurrentFile = path;
  if (origin != ShowOrigin::Page) {
    if (origin != ShowOrigin::Slideshow) fitToView();
    setCaption(captionForFile(path));
    ImageVect1->SetPlaying(document->Animates());
  }
  ImageVect1ViewChange();  // also when the fit left the zoom as it was
  if (opens(origin)) ImageVect1->SetCursor(crHand);
  if (origin == ShowOrigin::Drop || origin == ShowOrigin::OpenCommand) writeSizeTexts();
  if (origin == ShowOrigin::Slideshow) writeResolutionText();
  if (OnImageShown) OnImageShown(path);
}

// A file that cannot be read changes nothing; the user is told why (the slideshow goes on).
void TForm18::loadFailed(const QString& path, const QString& reason, ShowOrigin origin) {
  ImageVect1Progress(100);
  if (origin == ShowOrigin::StartUp) CurrentFile.clear();  // nothing is current
  if (origin == ShowOrigin::Slideshow) return;
  Prompts.ShowError(kViewerCaption,
                    QStringLiteral("无法打开图像文件 \"%1\"：%2").arg(QDir::toNativeSeparators(path), reason));
}

void TForm18::fitToView() {
  layout()->activate();
  // A window not shown yet (start-up) has laid the view out without telling it.
  if (!ImageVect1->isVisible()) {
    QResizeEvent viewSize(ImageVect1->size(), QSize());
    QApplication::sendEvent(ImageVect1, &viewSize);
  }
  ImageVect1->Fit(false);
}

void TForm18::writeSizeTexts() {
  Size->writeSizeFields();
  writeResolutionText();
}

void TForm18::writeResolutionText() {
  const TIEBitmap* bitmap = ImageVect1->IEBitmap();
  AdvOfficeStatusBar1->setPanelText(0, resolutionText(bitmap->Width(), bitmap->Height()));
}

}  // namespace vm
