// TForm18: full screen and the slideshow. Full screen hides the ribbon and shows the image
// over black on the whole screen; restoring brings back the ribbon and the bounds the window
// had when full screen or the slideshow began.
#include <QTimer>

#include "app/file_list_box.h"
#include "app/form18.h"
#include "app/slideshow.h"
#include "app/status_texts.h"
#include "platform/ribbon/ribbon.h"
#include "platform/ribbon/status_bar.h"
#include "vect/image_vect.h"

namespace vm {

void TForm18::saveBounds() {
  const QRect bounds = normalGeometry().isValid() && isMaximized() ? normalGeometry() : geometry();
  Fleft = bounds.left();
  Ftop = bounds.top();
  Fwidth = bounds.width();
  Fheight = bounds.height();
  fBoundsSaved = true;
}

// A frameless maximised window covers the whole screen; here that is full-screen state.
void TForm18::enterFullScreen() {
  saveBounds();
  AdvToolBarPager1->hide();
  ImageVect1->SetBackground(0);
  showFullScreen();
  ImageVect1->setFocus();
}

void TForm18::restoreWindow() {
  showNormal();
  // Without bounds saved by an earlier full screen the window keeps the bounds it has.
  if (fBoundsSaved) setGeometry(Fleft, Ftop, Fwidth, Fheight);
  ImageVect1->SetBackground(clBtnFace);
  AdvToolBarPager1->show();
}

void TForm18::AdvGlowButton24Click() { enterFullScreen(); }

void TForm18::ImageVect1DblClick() {
  if (ImageVect1->Tag != 0) {
    restoreWindow();
    ImageVect1->Tag = 0;
  } else {
    ImageVect1->Tag = 1;
    AdvGlowButton24Click();
  }
}

// The first picture is the entry the index points at; then every entry in list order, each
// for the slideshow's delay; a file that cannot be read keeps the previous picture.
void TForm18::AdvGlowButton4Click() {
  saveBounds();
  AdvToolBarPager1->hide();
  showFullScreen();
  ImageVect1->SetBackground(0);
  ImageVect1->setFocus();
  SlideshowStop = 0;
  if (!fSlideshow) fSlideshow = new Slideshow(this);
  fSlideshow->start(
      IEFileListBox1->Count() + 1,
      [this](int turn) {
        loadIntoView(IEFileListBox1->GetFilename(), LoadMode::Auto, -1, false);
        const TIEBitmap* bitmap = ImageVect1->IEBitmap();
        AdvOfficeStatusBar1->setPanelText(0, resolutionText(bitmap->Width(), bitmap->Height()));
        IEFileListBox1->SetItemIndex(turn);
        decodeNeighboursAhead(+1);
      },
      [this] { return SlideshowStop == 1; }, [this] { restoreWindow(); });
}

void TForm18::setSlideshowDelay(int ms) {
  if (!fSlideshow) fSlideshow = new Slideshow(this);
  fSlideshow->setDelay(ms);
}

bool TForm18::slideshowRunning() const { return fSlideshow && fSlideshow->running(); }

}  // namespace vm
