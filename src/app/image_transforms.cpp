/*
 * Turns the angle box and direction button into a rotation and forwards flips, undo and redo to
 * the view. Rotations and flips go through EditGeometry with a description and the pixel work to
 * run, and every command ends by calling OnImageSizeChanged.
 */
#include "app/image_transforms.h"

#include <QComboBox>
#include <QRadioButton>

#include "app/status_texts.h"
#include "vect/image_vect.h"

namespace vm {

ImageTransforms::ImageTransforms(QObject* parent, TImageVect& view, UserPrompts& prompts, Controls controls)
    : QObject(parent), fView(view), fPrompts(prompts), fControls(controls) {}

void ImageTransforms::changed() {
  // The callback may be left unset, in which case nothing runs.
  if (OnImageSizeChanged) OnImageSizeChanged();
}

// A negative angle turns clockwise.
void ImageTransforms::rotate() {
  bool isNumber = false;
  const QString text = fControls.angle->currentText();
  // Trimming accepts text like " 90 "; text such as 90.5, 1e2 or an empty box fails, an error
  // naming the untrimmed text is shown, and nothing changes.
  const int a = text.trimmed().toInt(&isNumber);
  if (!isNumber) {
    fPrompts.ShowError(kViewerCaption, QStringLiteral("\"%1\" 不是有效的整数角度").arg(text));
    return;
  }
  // For example, 90 with clockwise checked becomes -90, and 90 with counterclockwise checked stays
  // 90.
  const double angle = fControls.clockwise->isChecked() ? -double(a) : double(a);
  // The lambda captures the already signed angle by value, so it turns the pixels by the same
  // amount the description records.
  fView.EditGeometry({ImageGeometryEdit::Rotate, angle, {}},
                     [this, angle] { fView.Proc().Rotate(angle, ierFast, kEngineBackground); });
  changed();
}

void ImageTransforms::flipHorizontal() {
  fView.EditGeometry({ImageGeometryEdit::FlipHorizontal, 0, {}}, [this] { fView.Proc().Flip(fdHorizontal); });
  changed();
}

void ImageTransforms::flipVertical() {
  fView.EditGeometry({ImageGeometryEdit::FlipVertical, 0, {}}, [this] { fView.Proc().Flip(fdVertical); });
  changed();
}

void ImageTransforms::undo() {
  fView.Proc().Undo(true);
  changed();
}

void ImageTransforms::redo() {
  fView.Proc().Redo(true);
  changed();
}

}  // namespace vm
