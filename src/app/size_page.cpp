/*
 * Keeps the size page's width and height fields tied to the view's image. Focus-in watchers record
 * in SizeFieldFocus which field the user entered. The change handlers recompute the other field
 * only when keep-aspect is checked and the changed field is the entered one, so the text they
 * write does not trigger a computation back. resize lets decideResize choose between resampling
 * through the view's geometry edit and showing its refusal.
 */
#include "app/size_page.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QRadioButton>

#include "vect/image_vect.h"

namespace vm {
namespace {

// The page index that pageOpened compares with.
constexpr int kSizePage = 3;

// Runs a call when its widget takes the focus.
class FocusInWatcher : public QObject {
 public:
  FocusInWatcher(QObject* watched, std::function<void()> onFocusIn)
      : QObject(watched), fOnFocusIn(std::move(onFocusIn)) {
    // The watcher is a child of the watched widget, so it is deleted with it, and the constructor
    // keeps no pointer to it.
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) fOnFocusIn();
    // Returning false still lets the widget receive its focus event.
    return false;
  }

 private:
  std::function<void()> fOnFocusIn;
};

// Writes into target the value proportional to source's, when there is one.
void keepInProportion(SizeUnit unit, const QLineEdit* source, QLineEdit* target, int sourceSide, int targetSide) {
  // Text that does not parse counts as 0; proportionalField decides whether that yields a value.
  const int64_t typed = sizeFieldNumber(source->text()).value_or(0);
  if (const auto other = proportionalField(unit, typed, sourceSide, targetSide))
    target->setText(QString::number(*other));
}

// The shown image's size; nothing while the view shows no image (only its blank bitmap).
QSize imageSize(TImageVect& view) {
  // Zero sides let the proportion and resize helpers see that there is no image.
  if (view.IsEmpty2()) return {0, 0};
  const TIEBitmap* bitmap = view.IEBitmap();
  return {bitmap->Width(), bitmap->Height()};
}

}  // namespace

SizePage::SizePage(QObject* parent, TImageVect& view, UserPrompts& prompts, Controls controls)
    : QObject(parent), fView(view), fPrompts(prompts), fControls(controls) {
  new FocusInWatcher(controls.width, [this] { widthEntered(); });
  new FocusInWatcher(controls.height, [this] { heightEntered(); });
}

// Any state other than pixels checked means percent.
SizeUnit SizePage::unit() const { return fControls.pixels->isChecked() ? SizeUnit::Pixels : SizeUnit::Percent; }

// The edited size: the parameters keep the size the file was read at.
void SizePage::writeSizeFields() {
  const TIEBitmap* bitmap = fView.IEBitmap();
  fControls.width->setText(QString::number(bitmap->Width()));
  fControls.height->setText(QString::number(bitmap->Height()));
}

void SizePage::pageOpened(int page) {
  if (page == kSizePage) writeSizeFields();
}

void SizePage::widthChanged() {
  if (!fControls.keepAspect->isChecked() || SizeFieldFocus != 1) return;
  const QSize image = imageSize(fView);
  keepInProportion(unit(), fControls.width, fControls.height, image.width(), image.height());
}

void SizePage::heightChanged() {
  if (!fControls.keepAspect->isChecked() || SizeFieldFocus != 2) return;
  const QSize image = imageSize(fView);
  keepInProportion(unit(), fControls.height, fControls.width, image.height(), image.width());
}

void SizePage::resize() {
  const QSize image = imageSize(fView);
  const ResizeDecision d =
      decideResize(unit(), fControls.width->text(), fControls.height->text(), image.width(), image.height());
  // The resample runs inside EditGeometry, so the annotation objects follow it.
  if (d.resample)
    fView.EditGeometry({ImageGeometryEdit::Resize, 0, {}},
                       [this, d] { fView.Proc().Resample(d.width, d.height, rfNone, false); });
  else if (!d.refusal.isEmpty())
    fPrompts.ShowMessage(d.refusal);
  // This runs after every resize command, including a refused one.
  if (OnImageSizeChanged) OnImageSizeChanged();
}

}  // namespace vm
