// TForm18: the edit page's commands. Drag browse and select area set the view's own mouse
// mode; the four drawing tools exclude one another and prepare the template (handle -1) the
// next object is made from; colour and width go to the template and the selected objects;
// crop, flips, rotate, undo and redo go to the view's processing engine.
#include <QComboBox>
#include <QRadioButton>

#include "app/form18.h"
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

void releaseButtons(std::initializer_list<GlowButton*> buttons) {
  for (GlowButton* b : buttons) b->setChecked(false);
}

// The handles a colour or width choice applies to: the template, then every selected object.
std::vector<int> templateAndSelected(const TImageVect& view) {
  std::vector<int> handles{kTemplate};
  for (int i = 0; i < view.SelObjectsCount(); ++i) handles.push_back(view.SelObjects(i));
  return handles;
}

}  // namespace

void TForm18::AdvGlowButton26Click() {
  if (AdvGlowButton26->isChecked()) {
    ImageVect1->SetMouseInteractGeneral({miScroll});
    ImageVect1->SetCursor(crHand);
  } else {
    ImageVect1->SetMouseInteractGeneral({miSelect});
    ImageVect1->SetCursor(crCross);
  }
}

void TForm18::AdvGlowButton20Click() {
  if (AdvGlowButton20->isChecked()) {
    ImageVect1->SetCursor(crCross);
    ImageVect1->SetMouseInteractGeneral({miSelect});
  } else {
    ImageVect1->SetCursor(crHand);
    ImageVect1->SetMouseInteractGeneral({miScroll});
  }
}

bool TForm18::toolDown(GlowButton* clicked) {
  if (!clicked->isChecked()) {
    ImageVect1->SetMouseInteractVt({miObjectSelect});
    return false;
  }
  for (GlowButton* b : {AdvGlowButton9, AdvGlowButton2, AdvGlowButton14, AdvGlowButton15, AdvGlowButton16, AdvGlowButton18})
    if (b != clicked) b->setChecked(false);
  return true;
}

// The chosen colour for pen and brush, the chosen width and an arrow at the end.
void TForm18::prepareTemplateStroke() {
  const TColor colour = AdvOfficeColorSelector1->SelectedColor();
  ImageVect1->SetObjPenColor(kTemplate, colour);
  ImageVect1->SetObjBrushColor(kTemplate, colour);
  ImageVect1->SetObjPenWidth(kTemplate, AdvOfficePenWidthSelector1->SelectedPenWidth());
  ImageVect1->SetObjEndShape(kTemplate, iesOutArrow);
}

void TForm18::prepareShapeTemplate() {
  prepareTemplateStroke();
  ImageVect1->SetObjBoxHighlight(kTemplate, false);
  ImageVect1->SetObjBrushStyle(kTemplate, bsClear);
  ImageVect1->SetObjMemoCharsBrushStyle(kTemplate, bsClear);
}

void TForm18::AdvGlowButton9Click() {
  if (!toolDown(AdvGlowButton9)) return;
  ImageVect1->SetObjBrushStyle(kTemplate, bsSolid);  // fills the arrow head
  prepareTemplateStroke();
  ImageVect1->SetMouseInteractVt({miPutLine, miObjectSelect});
}

void TForm18::AdvGlowButton2Click() {
  if (!toolDown(AdvGlowButton2)) return;
  prepareShapeTemplate();
  ImageVect1->SetMouseInteractVt({miPutBox});
}

void TForm18::AdvGlowButton14Click() {
  if (!toolDown(AdvGlowButton14)) return;
  prepareShapeTemplate();
  ImageVect1->SetMouseInteractVt({miPutEllipse});
}

// New text starts in red 14 pt Arial, whatever the font controls show.
void TForm18::AdvGlowButton15Click() {
  if (!toolDown(AdvGlowButton15)) return;
  ImageVect1->SetMouseInteractVt({miPutMemo});
  ImageVect1->SetObjFontLocked(kTemplate, false);
  ImageVect1->SetObjMemoBorderStyle(kTemplate, psClear);
  ImageVect1->SetObjMemoCharsBrushStyle(kTemplate, bsClear);
  ImageVect1->SetObjFont(kTemplate, TIEFont{QStringLiteral("Arial"), fontHeightOfPoints(14), {}, kRed});
}

void TForm18::AdvGlowButton18Click() {
  releaseButtons({AdvGlowButton9, AdvGlowButton2, AdvGlowButton15, AdvGlowButton16, AdvGlowButton14});
  ImageVect1->SetMouseInteractVt({miObjectSelect});
}

void TForm18::AdvGlowButton16Click() {
  releaseButtons({AdvGlowButton9, AdvGlowButton2, AdvGlowButton15, AdvGlowButton14, AdvGlowButton18});
  if (ImageVect1->Selected())
    ImageVect1->Proc().CropSel(false);
  else
    ShowMessage(QStringLiteral("请先用鼠标选择要裁剪的区域！"));
  ImageVect1->Deselect();
  writeSizeTexts();
}

void TForm18::AdvOfficeColorSelector1SelectColor(TColor color) {
  for (int h : templateAndSelected(*ImageVect1)) {
    ImageVect1->SetObjPenColor(h, color);
    ImageVect1->SetObjBrushColor(h, color);
  }
}

// The item's width in pixels, the same the tool buttons give a new object.
void TForm18::AdvOfficePenWidthSelector1Select(int index) {
  const int width = PenWidthSelector::penWidthOf(index);
  for (int h : templateAndSelected(*ImageVect1)) ImageVect1->SetObjPenWidth(h, width);
}

void TForm18::AdvGlowButton17Click() { ImageVect1->Proc().Undo(true); }
void TForm18::AdvGlowButton23Click() { ImageVect1->Proc().Redo(true); }
void TForm18::AdvGlowButton3Click() { ImageVect1->Proc().Flip(fdHorizontal); }
void TForm18::AdvGlowButton13Click() { ImageVect1->Proc().Flip(fdVertical); }

// A negative angle turns clockwise.
void TForm18::AdvGlowButton1Click() {
  bool isNumber = false;
  const QString text = ComboBox1->currentText();
  const int a = text.trimmed().toInt(&isNumber);
  if (!isNumber) {
    ShowError(kViewerCaption, QStringLiteral("\"%1\" 不是有效的整数角度").arg(text));
    return;
  }
  ImageVect1->Proc().Rotate(RadioButton1->isChecked() ? -double(a) : double(a), ierFast, kEngineBackground);
}

void TForm18::wireEditCommands() {
  onClicked(AdvGlowButton26, &TForm18::AdvGlowButton26Click);
  onClicked(AdvGlowButton20, &TForm18::AdvGlowButton20Click);
  onClicked(AdvGlowButton16, &TForm18::AdvGlowButton16Click);
  onClicked(AdvGlowButton18, &TForm18::AdvGlowButton18Click);
  onClicked(AdvGlowButton9, &TForm18::AdvGlowButton9Click);
  onClicked(AdvGlowButton2, &TForm18::AdvGlowButton2Click);
  onClicked(AdvGlowButton14, &TForm18::AdvGlowButton14Click);
  onClicked(AdvGlowButton15, &TForm18::AdvGlowButton15Click);
  onClicked(AdvGlowButton17, &TForm18::AdvGlowButton17Click);
  onClicked(AdvGlowButton23, &TForm18::AdvGlowButton23Click);
  onClicked(AdvGlowButton3, &TForm18::AdvGlowButton3Click);
  onClicked(AdvGlowButton13, &TForm18::AdvGlowButton13Click);
  onClicked(AdvGlowButton1, &TForm18::AdvGlowButton1Click);
  connect(AdvOfficeColorSelector1, &ColorSelector::selectColor, this,
          [this](TColor c) { runGuarded([this, c] { AdvOfficeColorSelector1SelectColor(c); }); });
  connect(AdvOfficePenWidthSelector1, &PenWidthSelector::selectPenWidth, this,
          [this](int k) { runGuarded([this, k] { AdvOfficePenWidthSelector1Select(k); }); });
  // While a text is edited its editor takes these keys for itself.
  onKeys(QKeySequence(Qt::CTRL | Qt::Key_Z), &TForm18::AdvGlowButton17Click);
  onKeys(QKeySequence(Qt::CTRL | Qt::Key_Y), &TForm18::AdvGlowButton23Click);
  onKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TForm18::AdvGlowButton23Click);
}

}  // namespace vm
