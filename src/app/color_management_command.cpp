// TForm18: showing images converted from their colour profile to the display's, or as their
// raw values (for people who compare values).
#include "app/form18.h"
#include "platform/display_profile.h"
#include "platform/ribbon/ribbon_buttons.h"
#include "platform/user_settings.h"
#include "vect/image_vect.h"
#include "view/display_color.h"

namespace vm {

void TForm18::agb_ColorManagementClick() {
  setColorManagementSetting(agb_ColorManagement->isChecked());
  applyDisplayColor();
}

void TForm18::applyDisplayColor() {
  setDisplayColor({agb_ColorManagement->isChecked(), readDisplayProfile(screen())});
  ImageVect1->Paint();
}

}  // namespace vm
