// The view page's zoom controls and the colour management toggle: images shown converted from
// their colour profile to the display's, or as their raw values (for people who compare values).
#pragma once

#include <QObject>

class QSlider;
class QWidget;

namespace vm {

class GlowButton;
class TImageVect;

class ViewCommands : public QObject {
  Q_OBJECT
 public:
  ViewCommands(QWidget& window, TImageVect& view, QSlider* zoomBar, GlowButton* colorManagement);

  void zoomIn();
  void zoomOut();
  void originalSize();
  // The zoom bar moved: the zoom follows when its whole part differs.
  void zoomBarMoved();
  // Remembers the choice in the user's settings and repaints.
  void colorManagementClicked();
  // Gives the view the setting and the profile of the window's screen.
  void applyDisplayColor();

 private:
  QWidget& fWindow;
  TImageVect& fView;
  QSlider* fZoomBar;
  GlowButton* fColorManagement;
};

}  // namespace vm
