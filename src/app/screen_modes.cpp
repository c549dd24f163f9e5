#include "app/screen_modes.h"

#include <QWidget>

#include "app/slideshow.h"
#include "document/browse_session.h"
#include "image/system_colors.h"
#include "vect/image_vect.h"

namespace vm {

ScreenModes::ScreenModes(QWidget& window, QWidget& ribbon, TImageVect& view, BrowseSession& session)
    : QObject(&window), fWindow(window), fRibbon(ribbon), fView(view), fSession(session), fSlideshow(new Slideshow(this)) {
  // Each picture has its full time on the screen, however long it took to read.
  connect(&session, &BrowseSession::shown, fSlideshow, [this](const auto&, ShowOrigin origin) {
    if (origin == ShowOrigin::Slideshow) fSlideshow->pictureShown();
  });
  connect(&session, &BrowseSession::failed, fSlideshow, [this](const auto&, const auto&, ShowOrigin origin) {
    if (origin == ShowOrigin::Slideshow) fSlideshow->pictureShown();
  });
}

void ScreenModes::saveBounds() {
  // Already full screen (or in a slideshow): the bounds saved then are the window's own.
  if (fWindow.isFullScreen() && fBoundsSaved) return;
  const QRect bounds = fWindow.isMaximized() && fWindow.normalGeometry().isValid() ? fWindow.normalGeometry()
                                                                                     : fWindow.geometry();
  Fleft = bounds.left();
  Ftop = bounds.top();
  Fwidth = bounds.width();
  Fheight = bounds.height();
  fBoundsSaved = true;
}

// A frameless window over the whole screen: here that is full-screen state.
void ScreenModes::fillScreen() {
  saveBounds();
  fRibbon.hide();
  fView.SetBackground(0);
  fWindow.showFullScreen();
  fView.setFocus();
}

void ScreenModes::enterFullScreen() { fillScreen(); }

void ScreenModes::restoreWindow() {
  fWindow.showNormal();
  // Without bounds saved by an earlier full screen the window keeps the bounds it has.
  if (fBoundsSaved) fWindow.setGeometry(Fleft, Ftop, Fwidth, Fheight);
  fView.SetBackground(clBtnFace);
  fRibbon.show();
}

void ScreenModes::toggleFullScreen() {
  if (!fWindow.isFullScreen()) return enterFullScreen();
  escape();
}

void ScreenModes::doubleClick() {
  if (fView.Tag != 0) {
    restoreWindow();
    fView.Tag = 0;
  } else {
    fView.Tag = 1;
    enterFullScreen();
  }
}

void ScreenModes::enterKey() {
  if (EnterFullScreen != 0) {
    restoreWindow();
    EnterFullScreen = 0;
  } else {
    EnterFullScreen = 1;
    enterFullScreen();
  }
}

void ScreenModes::escape() {
  restoreWindow();
  stopSlideshow();
}

void ScreenModes::stopSlideshow() {
  SlideshowStop = 1;
  fSlideshow->stop();  // at once, not after the picture's pause
}

// Each turn shows the next file from the one shown when the slideshow began; a file that
// cannot be read leaves the picture before it.
void ScreenModes::startSlideshow() {
  fillScreen();
  SlideshowStop = 0;
  const TIEFileListBox& files = fSession.Files();
  const int first = std::max(files.ItemIndex(), 0), count = files.Count();
  fSlideshow->start(
      count, [this, first, count](int turn) { fSession.showEntry((first + turn) % count, ShowOrigin::Slideshow); },
      [this] { return SlideshowStop == 1; }, [this] { restoreWindow(); });
}

void ScreenModes::setSlideshowDelay(int ms) { fSlideshow->setDelay(ms); }

bool ScreenModes::slideshowRunning() const { return fSlideshow->running(); }

}  // namespace vm
