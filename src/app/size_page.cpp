// TForm18: the size page. Its fields show the image's size when the page is opened; with the
// aspect ratio kept, typing in one field fills in the other (SizeFieldFocus names the field
// typed in, so the computed one does not compute back); the resize command resamples.
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QRadioButton>

#include "app/edit_rules.h"
#include "app/form18.h"
#include "platform/ribbon/ribbon.h"
#include "platform/ribbon/ribbon_buttons.h"
#include "vect/image_vect.h"

namespace vm {
namespace {

constexpr int kSizePage = 3;

// Runs a call when its widget takes the focus.
class FocusInWatcher : public QObject {
 public:
  FocusInWatcher(QObject* watched, std::function<void()> onFocusIn)
      : QObject(watched), fOnFocusIn(std::move(onFocusIn)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) fOnFocusIn();
    return false;
  }

 private:
  std::function<void()> fOnFocusIn;
};

// Writes into target the value proportional to source's, when there is one.
void keepInProportion(SizeUnit unit, const QLineEdit* source, QLineEdit* target, int sourceSide, int targetSide) {
  const int64_t typed = sizeFieldNumber(source->text()).value_or(0);
  if (const auto other = proportionalField(unit, typed, sourceSide, targetSide))
    target->setText(QString::number(*other));
}

// The shown image's size; nothing while the view shows no image (only its blank bitmap).
QSize imageSize(TImageVect& view) {
  if (view.IsEmpty2()) return {0, 0};
  const TIEBitmap* bitmap = view.IEBitmap();
  return {bitmap->Width(), bitmap->Height()};
}

}  // namespace

SizeUnit TForm18::sizeUnit() const { return RadioButton3->isChecked() ? SizeUnit::Pixels : SizeUnit::Percent; }

void TForm18::AdvToolBarPager1TabClick(int page) {
  if (page == kSizePage) writeSizeFields();
}

void TForm18::Edit2Enter() { SizeFieldFocus = 1; }
void TForm18::Edit3Enter() { SizeFieldFocus = 2; }

void TForm18::Edit2Change() {
  if (!CheckBox1->isChecked() || SizeFieldFocus != 1) return;
  const QSize image = imageSize(*ImageVect1);
  keepInProportion(sizeUnit(), Edit2, Edit3, image.width(), image.height());
}

void TForm18::Edit3Change() {
  if (!CheckBox1->isChecked() || SizeFieldFocus != 2) return;
  const QSize image = imageSize(*ImageVect1);
  keepInProportion(sizeUnit(), Edit3, Edit2, image.height(), image.width());
}

void TForm18::AdvGlowButton19Click() {
  const QSize image = imageSize(*ImageVect1);
  const ResizeDecision d = decideResize(sizeUnit(), Edit2->text(), Edit3->text(), image.width(), image.height());
  if (d.resample)
    ImageVect1->Proc().Resample(d.width, d.height, rfNone, false);
  else if (!d.refusal.isEmpty())
    ShowMessage(d.refusal);
  writeResolutionText();
}

void TForm18::wireSizePage() {
  // A page may also be opened from the keyboard, without a click on its tab.
  for (auto signal : {&Ribbon::tabClicked, &Ribbon::activePageChanged})
    connect(AdvToolBarPager1, signal, this,
            [this](int page) { runGuarded([this, page] { AdvToolBarPager1TabClick(page); }); });
  new FocusInWatcher(Edit2, [this] { Edit2Enter(); });
  new FocusInWatcher(Edit3, [this] { Edit3Enter(); });
  connect(Edit2, &QLineEdit::textChanged, this, [this] { runGuarded([this] { Edit2Change(); }); });
  connect(Edit3, &QLineEdit::textChanged, this, [this] { runGuarded([this] { Edit3Change(); }); });
  onClicked(AdvGlowButton19, &TForm18::AdvGlowButton19Click);
}

}  // namespace vm
