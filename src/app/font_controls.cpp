/*
 * Copies character format between the ribbon's font controls and the text editor inside the image
 * view, in either direction. Each direction opens a Synchronising guard. The guard refuses to
 * start while another sync runs, fetches the editor's character info into CharInfo, and clears
 * both when it ends, so CharInfo exists only inside one sync. That refusal is what keeps the
 * control changes made by Text2Controls from reaching Controls2Text through the controls' signals.
 */
#include "app/font_controls.h"

#include <QComboBox>

#include "app/edit_rules.h"
#include "platform/ribbon/ribbon_buttons.h"
#include "platform/ribbon/selectors.h"
#include "vect/image_vect.h"

namespace vm {

// Holds `changing` and CharInfo for one synchronisation; false when another one runs.
class Synchronising {
 public:
  // fEntered is false when a sync is already running; then neither the flag nor CharInfo is
  // touched, and the destructor leaves the outer sync's state alone.
  explicit Synchronising(FontControls& owner) : fOwner(owner), fEntered(!owner.changing) {
    if (!fEntered) return;
    owner.changing = true;
    owner.CharInfo = owner.fView.MemoEditingGetCharInfo();
  }
  ~Synchronising() {
    if (!fEntered) return;
    fOwner.CharInfo.reset();
    fOwner.changing = false;
  }
  explicit operator bool() const { return fEntered; }

 private:
  FontControls& fOwner;
  bool fEntered;
};

namespace {

void includeIf(TFontStyles& styles, TFontStyle style, bool on) {
  if (on)
    styles.include(style);
  else
    styles.exclude(style);
}

}  // namespace

FontControls::FontControls(QObject* parent, TImageVect& view, Controls controls)
    : QObject(parent), fView(view), fControls(controls) {}

FontControls::~FontControls() = default;

void FontControls::Controls2Text() {
  Synchronising sync(*this);
  if (!sync) return;
  TIEFont& font = CharInfo->Font;
  includeIf(font.Style, fsBold, fControls.bold->isChecked());
  includeIf(font.Style, fsItalic, fControls.italic->isChecked());
  includeIf(font.Style, fsUnderline, fControls.underline->isChecked());
  font.Name = fControls.name->currentText();
  bool isNumber = false;
  const int points = fControls.size->currentText().toInt(&isNumber);
  // A size text that is not a whole number, such as "10.5" or an empty box, falls back to 8
  // points.
  font.Height = fontHeightOfPoints(isNumber ? points : 8);
  font.Color = fControls.colour->SelectedColor();
  // Only a checked button sets the alignment; with none checked, the editor's own alignment is
  // written back unchanged.
  if (fControls.alignLeft->isChecked()) CharInfo->Align = iejLeft;
  if (fControls.alignCenter->isChecked()) CharInfo->Align = iejCenter;
  if (fControls.alignRight->isChecked()) CharInfo->Align = iejRight;
  fView.MemoEditingSetCharInfo(*CharInfo);
}

void FontControls::Text2Controls() {
  Synchronising sync(*this);
  if (!sync) return;
  const TIEFont& font = CharInfo->Font;
  // A face missing from the list is still shown, so that writing back keeps it.
  fControls.name->setCurrentText(font.Name);
  fControls.size->setCurrentText(QString::number(pointsOfFontHeight(font.Height)));
  fControls.bold->setChecked(font.Style.contains(fsBold));
  fControls.italic->setChecked(font.Style.contains(fsItalic));
  fControls.underline->setChecked(font.Style.contains(fsUnderline));
  fControls.colour->SetSelectedColor(font.Color);
  // The buttons form an exclusive group: checking one releases the others.
  switch (CharInfo->Align) {
    case iejLeft: fControls.alignLeft->setChecked(true); break;
    case iejRight: fControls.alignRight->setChecked(true); break;
    case iejCenter: fControls.alignCenter->setChecked(true); break;
    // Justified text has no button, so the alignment buttons keep whatever state they had.
    case iejJustify: break;
  }
}

void FontControls::ImageVect1ActivateTextEdit() {
  Text2Controls();
  fView.setFocus();
}

}  // namespace vm
