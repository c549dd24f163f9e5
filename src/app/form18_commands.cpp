// TForm18: the commands by the names they are known by, forwarded to the objects that own
// them, and the keys of the view.
#include "app/browse_commands.h"
#include "app/desktop_commands.h"
#include "app/edit_tools.h"
#include "app/file_commands.h"
#include "app/form18.h"
#include "app/image_transforms.h"
#include "app/screen_modes.h"
#include "app/size_page.h"
#include "app/view_commands.h"
#include "vect/image_vect.h"

namespace vm {

// Each handler here forwards one control's event to the object that owns that command, so the form
// itself keeps no state for these commands; the button names match the fields made in buildRibbon.
void TForm18::AdvBadgeGlowButton1Click() { Files->open(); }
void TForm18::AdvBadgeGlowButton2Click() { Files->saveAs(); }
void TForm18::AdvGlowButton22Click() { Files->properties(); }
void TForm18::AdvGlowButton6Click() { Files->printWhole(); }
void TForm18::AdvGlowButton5Click() { Files->printSelection(); }
// When several files are dropped at once, only the first path is opened; an empty list does
// nothing.
void TForm18::TFfile(const QStringList& paths) {
  if (!paths.isEmpty()) Files->openFile(paths.first(), ShowOrigin::Drop);
}

void TForm18::AdvGlowButton7Click() { Browse->next(); }
void TForm18::AdvGlowButton8Click() { Browse->previous(); }
void TForm18::AdvGlowButton27Click() { Browse->deleteShown(); }
void TForm18::AdvShapeButton1Click() { Browse->nextPage(); }
void TForm18::AdvShapeButton4Click() { Browse->previousPage(); }
void TForm18::UpdateStatus() { Browse->UpdateStatus(); }

void TForm18::AdvGlowButton4Click() { Screen->startSlideshow(); }
void TForm18::AdvGlowButton24Click() { Screen->enterFullScreen(); }
void TForm18::ImageVect1DblClick() { Screen->doubleClick(); }

void TForm18::AdvGlowButton10Click() { ViewPage->zoomIn(); }
void TForm18::AdvGlowButton11Click() { ViewPage->zoomOut(); }
void TForm18::AdvGlowButton12Click() { ViewPage->originalSize(); }
// The slider's range, 0 to 500, and its start value of 100 are set in buildRibbon; reading the
// value is left to the view page.
void TForm18::TrackBar1Change() { ViewPage->zoomBarMoved(); }
void TForm18::agb_ColorManagementClick() { ViewPage->colorManagementClicked(); }

void TForm18::AdvGlowButton21Click() { Desktop->setWallpaper(); }
void TForm18::AdvGlowButton25Click() { Desktop->registerDefaultViewer(); }
void TForm18::AdvGlowButton28Click() { Desktop->addContextMenu(); }

void TForm18::AdvGlowButton26Click() { Tools->dragBrowse(); }
void TForm18::AdvGlowButton20Click() { Tools->selectArea(); }
void TForm18::AdvGlowButton16Click() { Tools->crop(); }
void TForm18::AdvGlowButton18Click() { Tools->selectObjects(); }
void TForm18::AdvGlowButton9Click() { Tools->arrowTool(); }
void TForm18::AdvGlowButton2Click() { Tools->boxTool(); }
void TForm18::AdvGlowButton14Click() { Tools->ellipseTool(); }
void TForm18::AdvGlowButton15Click() { Tools->textTool(); }
// The selector passes the chosen colour itself, and the edit tools keep it for the next
// annotation.
void TForm18::AdvOfficeColorSelector1SelectColor(TColor color) { Tools->colourChosen(color); }
// The selector passes an index into its list of widths, not a width, and the edit tools turn it
// into a width.
void TForm18::AdvOfficePenWidthSelector1Select(int index) { Tools->widthChosen(index); }

void TForm18::AdvGlowButton17Click() { Transforms->undo(); }
void TForm18::AdvGlowButton23Click() { Transforms->redo(); }
void TForm18::AdvGlowButton3Click() { Transforms->flipHorizontal(); }
void TForm18::AdvGlowButton13Click() { Transforms->flipVertical(); }
// AdvGlowButton1 is the rotate button on the edit page, not the open button, which is
// AdvBadgeGlowButton1.
void TForm18::AdvGlowButton1Click() { Transforms->rotate(); }

void TForm18::AdvToolBarPager1TabClick(int page) { Size->pageOpened(page); }
void TForm18::AdvGlowButton19Click() { Size->resize(); }

// The key is taken by reference, but no case changes it; keys other than the six below are
// ignored.
void TForm18::ImageVect1KeyDown(int& key) {
  switch (key) {
    case Qt::Key_Delete:
      // The selected annotations go, from the last selected down; the image stays.
      for (int k = ImageVect1->SelObjectsCount() - 1; k >= 0; --k) ImageVect1->RemoveObject(ImageVect1->SelObjects(k));
      break;
    // The arrow keys go through the same handlers as the previous and next buttons, so keys and
    // buttons browse alike.
    case Qt::Key_Left: AdvGlowButton8Click(); break;
    case Qt::Key_Right: AdvGlowButton7Click(); break;
    // The main Return key and the keypad Enter key lead to the same action.
    case Qt::Key_Return:
    case Qt::Key_Enter: Screen->enterKey(); break;
    case Qt::Key_Escape: Screen->escape(); break;
    default: break;
  }
}

}  // namespace vm
