// Full screen and the slideshow. Full screen hides the ribbon and shows the image over black on
// the whole screen; restoring brings back the ribbon and the bounds the window had before full
// screen or the slideshow began (entering again while in either keeps those bounds). Three
// toggles lead in and out: the view's double click (state in the view's Tag), the Enter key
// (EnterFullScreen) and F11; Esc restores and stops a slideshow. The slideshow starts at the
// shown file and shows every file of the folder once, in list order.
#pragma once

#include <QObject>

namespace vm {

class BrowseSession;
class Slideshow;
class TImageVect;

class ScreenModes : public QObject {
  Q_OBJECT
 public:
  ScreenModes(QWidget& window, QWidget& ribbon, TImageVect& view, BrowseSession& session);

  // 1: a running slideshow stops at its next picture.
  int SlideshowStop = 0;
  // The Enter key's full-screen toggle.
  int EnterFullScreen = 0;
  // The window's bounds before full screen or the slideshow.
  int Fleft = 0, Ftop = 0, Fwidth = 0, Fheight = 0;

  void enterFullScreen();
  void restoreWindow();
  void toggleFullScreen();  // F11
  void doubleClick();
  void enterKey();
  void escape();
  void stopSlideshow();
  void startSlideshow();
  void setSlideshowDelay(int ms);
  bool slideshowRunning() const;

 private:
  void saveBounds();
  void fillScreen();

  QWidget& fWindow;
  QWidget& fRibbon;
  TImageVect& fView;
  BrowseSession& fSession;
  Slideshow* fSlideshow;
  bool fBoundsSaved = false;
};

}  // namespace vm
