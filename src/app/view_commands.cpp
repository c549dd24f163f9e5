/*
 * Routes the view page's zoom and colour-management controls to the view. The toggle starts from
 * the user's setting. applyDisplayColor passes the toggle state and the window screen's profile to
 * the display colour, then repaints.
 */
#include "app/view_commands.h"

#include <QSlider>
#include <cmath>

#include "platform/display_profile.h"
#include "platform/ribbon/ribbon_buttons.h"
#include "platform/user_settings.h"
#include "vect/image_vect.h"
#include "view/display_color.h"

namespace vm {

ViewCommands::ViewCommands(QWidget& window, TImageVect& view, QSlider* zoomBar, GlowButton* colorManagement)
    : QObject(&window), fWindow(window), fView(view), fZoomBar(zoomBar), fColorManagement(colorManagement) {
  fColorManagement->setChecked(colorManagementSetting());
}

void ViewCommands::zoomIn() { fView.ZoomIn(); }
void ViewCommands::zoomOut() { fView.ZoomOut(); }
void ViewCommands::originalSize() { fView.SetZoom(100); }

void ViewCommands::zoomBarMoved() {
  // Only the whole part is compared. A zoom of 34.6 with the bar at 34 stays as it is, while the
  // bar at 35 sets the zoom to 35.
  if (std::trunc(fView.ZoomX()) != fZoomBar->value()) fView.SetZoom(fZoomBar->value());
}

void ViewCommands::colorManagementClicked() {
  setColorManagementSetting(fColorManagement->isChecked());
  applyDisplayColor();
}

void ViewCommands::applyDisplayColor() {
  setDisplayColor({fColorManagement->isChecked(), readDisplayProfile(fWindow.screen())});
  fView.Paint();
}

}  // namespace vm
