// TForm18: the font controls and the text being edited, both ways. Controls2Text writes the
// controls' font and alignment to the editor; Text2Controls shows the format at the editor's
// cursor. `changing` is set while either runs, so the control changes Text2Controls makes do
// not write back into the text.
#include "app/edit_rules.h"
#include "app/form18.h"
#include "platform/ribbon/ribbon_buttons.h"
#include "platform/ribbon/selectors.h"
#include "vect/image_vect.h"

namespace vm {
namespace {

// Holds `changing` and CharInfo for one synchronisation; false when another one runs.
class Synchronising {
 public:
  explicit Synchronising(TForm18& form) : fForm(form), fEntered(!form.changing) {
    if (!fEntered) return;
    form.changing = true;
    form.CharInfo = form.ImageVect1->MemoEditingGetCharInfo();
  }
  ~Synchronising() {
    if (!fEntered) return;
    fForm.CharInfo.reset();
    fForm.changing = false;
  }
  explicit operator bool() const { return fEntered; }

 private:
  TForm18& fForm;
  bool fEntered;
};

void includeIf(TFontStyles& styles, TFontStyle style, bool on) {
  if (on)
    styles.include(style);
  else
    styles.exclude(style);
}

}  // namespace

void TForm18::Controls2Text() {
  Synchronising sync(*this);
  if (!sync) return;
  TIEFont& font = CharInfo->Font;
  includeIf(font.Style, fsBold, agb_Bold->isChecked());
  includeIf(font.Style, fsItalic, agb_Italic->isChecked());
  includeIf(font.Style, fsUnderline, agb_Underline->isChecked());
  font.Name = AdvOfficeFontSelector2->currentText();
  bool isNumber = false;
  const int points = AdvOfficeFontSizeSelector1->currentText().toInt(&isNumber);
  font.Height = fontHeightOfPoints(isNumber ? points : 8);
  font.Color = AdvOfficeColorSelector2->SelectedColor();
  if (agb_AlignLeft->isChecked()) CharInfo->Align = iejLeft;
  if (agb_AlignCenter->isChecked()) CharInfo->Align = iejCenter;
  if (agb_AlignRight->isChecked()) CharInfo->Align = iejRight;
  ImageVect1->MemoEditingSetCharInfo(*CharInfo);
}

void TForm18::Text2Controls() {
  Synchronising sync(*this);
  if (!sync) return;
  const TIEFont& font = CharInfo->Font;
  // A face missing from the list is still shown, so that writing back keeps it.
  AdvOfficeFontSelector2->setCurrentText(font.Name);
  AdvOfficeFontSizeSelector1->setCurrentText(QString::number(pointsOfFontHeight(font.Height)));
  agb_Bold->setChecked(font.Style.contains(fsBold));
  agb_Italic->setChecked(font.Style.contains(fsItalic));
  agb_Underline->setChecked(font.Style.contains(fsUnderline));
  AdvOfficeColorSelector2->SetSelectedColor(font.Color);
  // The buttons form an exclusive group: checking one releases the others.
  switch (CharInfo->Align) {
    case iejLeft: agb_AlignLeft->setChecked(true); break;
    case iejRight: agb_AlignRight->setChecked(true); break;
    case iejCenter: agb_AlignCenter->setChecked(true); break;
    case iejJustify: break;
  }
}

// Editing started: the controls show the text's format, and the view (which hands the focus
// on to the editor) gets the focus back from whatever control had it.
void TForm18::ImageVect1ActivateTextEdit() {
  Text2Controls();
  ImageVect1->setFocus();
}

void TForm18::wireFontControls() {
  const auto controlsChanged = [this] { runGuarded([this] { Controls2Text(); }); };
  connect(AdvOfficeFontSelector2, &QComboBox::currentTextChanged, this, controlsChanged);
  connect(AdvOfficeFontSizeSelector1, &QComboBox::currentTextChanged, this, controlsChanged);
  for (GlowButton* b : {agb_Bold, agb_Italic, agb_Underline, agb_AlignLeft, agb_AlignCenter, agb_AlignRight})
    connect(b, &QAbstractButton::clicked, this, controlsChanged);
  connect(AdvOfficeColorSelector2, &ColorSelector::selectColor, this, controlsChanged);

  const auto textChanged = [this] { runGuarded([this] { Text2Controls(); }); };
  ImageVect1->OnActivateTextEdit = [this](void*) { runGuarded([this] { ImageVect1ActivateTextEdit(); }); };
  ImageVect1->OnTextEditCursorMoved = [textChanged](void*) { textChanged(); };
  ImageVect1->OnTextKeyDown = [textChanged](void*, int&, Qt::KeyboardModifiers) { textChanged(); };
}

}  // namespace vm
