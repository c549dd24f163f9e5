/*
 * Binds the edit page's buttons and selectors to the view's mouse modes and to the template object
 * kTemplate, whose style the next drawn object takes. Each tool handler first goes through
 * toolDown. It releases the other group members, or it returns the view to object selection when
 * the clicked button came up. Colour and width reach the template and every selected object, and
 * crop edits geometry through the view before calling OnImageSizeChanged.
 */
#include "app/edit_tools.h"

#include "app/edit_rules.h"
#include "app/status_texts.h"
#include "platform/cursors.h"
#include "platform/ribbon/ribbon_buttons.h"
#include "platform/ribbon/selectors.h"
#include "vect/image_vect.h"

namespace vm {
namespace {

constexpr int kTemplate = TImageVect::kTemplate;
constexpr TColor kRed = 0x0000FF;

// The handles a colour or width choice applies to: the template, then every selected object.
std::vector<int> templateAndSelected(const TImageVect& view) {
  std::vector<int> handles{kTemplate};
  for (int i = 0; i < view.SelObjectsCount(); ++i) handles.push_back(view.SelObjects(i));
  return handles;
}

}  // namespace

EditTools::EditTools(QObject* parent, TImageVect& view, UserPrompts& prompts, Controls controls)
    : QObject(parent),
      fView(view),
      fPrompts(prompts),
      fControls(controls),
      fGroup{controls.arrow, controls.box, controls.ellipse, controls.text, controls.select, controls.crop} {}

// Drag browse and select area set opposite modes, and each one, when raised, puts the view in the
// other's mode and cursor.
void EditTools::dragBrowse() {
  if (fControls.dragBrowse->isChecked()) {
    fView.SetMouseInteractGeneral({miScroll});
    fView.SetCursor(crHand);
  } else {
    fView.SetMouseInteractGeneral({miSelect});
    fView.SetCursor(crCross);
  }
}

void EditTools::selectArea() {
  if (fControls.selectArea->isChecked()) {
    fView.SetCursor(crCross);
    fView.SetMouseInteractGeneral({miSelect});
  } else {
    fView.SetCursor(crHand);
    fView.SetMouseInteractGeneral({miScroll});
  }
}

void EditTools::releaseGroupBut(GlowButton* kept) {
  for (GlowButton* b : fGroup)
    if (b != kept) b->setChecked(false);
}

bool EditTools::toolDown(GlowButton* clicked) {
  if (!clicked->isChecked()) {
    fView.SetMouseInteractVt({miObjectSelect});
    return false;
  }
  // Releasing happens only after the check, so raising a tool leaves the other buttons as they
  // are.
  releaseGroupBut(clicked);
  return true;
}

// The chosen colour for pen and brush, the chosen width and an arrow at the end.
void EditTools::prepareTemplateStroke() {
  const TColor colour = fControls.colour->SelectedColor();
  fView.SetObjPenColor(kTemplate, colour);
  fView.SetObjBrushColor(kTemplate, colour);
  fView.SetObjPenWidth(kTemplate, fControls.penWidth->SelectedPenWidth());
  fView.SetObjEndShape(kTemplate, iesOutArrow);
}

void EditTools::prepareShapeTemplate() {
  prepareTemplateStroke();
  fView.SetObjBoxHighlight(kTemplate, false);
  fView.SetObjBrushStyle(kTemplate, bsClear);
  fView.SetObjMemoCharsBrushStyle(kTemplate, bsClear);
}

void EditTools::arrowTool() {
  if (!toolDown(fControls.arrow)) return;
  // prepareTemplateStroke does not touch brush style, so the arrow keeps this solid brush, while
  // box and ellipse clear it afterwards.
  fView.SetObjBrushStyle(kTemplate, bsSolid);  // fills the arrow head
  prepareTemplateStroke();
  fView.SetMouseInteractVt({miPutLine, miObjectSelect});
}

void EditTools::boxTool() {
  if (!toolDown(fControls.box)) return;
  prepareShapeTemplate();
  fView.SetMouseInteractVt({miPutBox});
}

void EditTools::ellipseTool() {
  if (!toolDown(fControls.ellipse)) return;
  prepareShapeTemplate();
  fView.SetMouseInteractVt({miPutEllipse});
}

// New text starts in red 14 pt Arial, whatever the font controls show.
void EditTools::textTool() {
  if (!toolDown(fControls.text)) return;
  fView.SetMouseInteractVt({miPutMemo});
  fView.SetObjFontLocked(kTemplate, false);
  fView.SetObjMemoBorderStyle(kTemplate, psClear);
  fView.SetObjMemoCharsBrushStyle(kTemplate, bsClear);
  // fontHeightOfPoints(14) gives -19, a 19 pixel logical height at 96 pixels per inch.
  fView.SetObjFont(kTemplate, TIEFont{QStringLiteral("Arial"), fontHeightOfPoints(14), {}, kRed});
}

void EditTools::selectObjects() {
  // Select releases the other group members, but its own checked state is left as the click set
  // it.
  releaseGroupBut(fControls.select);
  fView.SetMouseInteractVt({miObjectSelect});
}

void EditTools::crop() {
  releaseGroupBut(fControls.crop);
  if (fView.Selected()) {
    const TIERect box = fView.SelectedRect();
    // The selection's rectangle is recorded with the edit, and the engine's CropSel runs as its
    // action.
    fView.EditGeometry({ImageGeometryEdit::Crop, 0, box}, [this] { fView.Proc().CropSel(false); });
  } else {
    fPrompts.ShowMessage(QStringLiteral("请先用鼠标选择要裁剪的区域！"));
  }
  // The selection is dropped whether or not a crop happened, and the size callback runs in both
  // cases when it is set.
  fView.Deselect();
  if (OnImageSizeChanged) OnImageSizeChanged();
}

void EditTools::colourChosen(TColor colour) {
  for (int h : templateAndSelected(fView)) {
    fView.SetObjPenColor(h, colour);
    fView.SetObjBrushColor(h, colour);
  }
}

// The item's width in pixels, the same the tool buttons give a new object.
void EditTools::widthChosen(int item) {
  const int width = PenWidthSelector::penWidthOf(item);
  for (int h : templateAndSelected(fView)) fView.SetObjPenWidth(h, width);
}

}  // namespace vm
