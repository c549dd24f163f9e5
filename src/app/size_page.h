// The size page. Its fields show the image's size when the page is opened; with the aspect
// ratio kept, typing in one field fills in the other (SizeFieldFocus names the field typed in,
// so the computed one does not compute back); the resize command resamples the image, the
// annotation objects following it.
#pragma once

#include <QObject>
#include <functional>

#include "app/edit_rules.h"
#include "app/user_prompts.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace vm {

class TImageVect;

class SizePage : public QObject {
  Q_OBJECT
 public:
  struct Controls {
    QLineEdit *width, *height;
    QRadioButton* pixels;
    QCheckBox* keepAspect;
  };
  SizePage(QObject* parent, TImageVect& view, UserPrompts& prompts, Controls controls);

  // 1: the width field was entered last, 2: the height field.
  int SizeFieldFocus = 0;

  // The fields show the image's size.
  void writeSizeFields();
  void pageOpened(int page);
  void widthEntered() { SizeFieldFocus = 1; }
  void heightEntered() { SizeFieldFocus = 2; }
  void widthChanged();
  void heightChanged();
  void resize();

  // Runs after a resize, for the resolution text.
  std::function<void()> OnImageSizeChanged;

 private:
  SizeUnit unit() const;

  TImageVect& fView;
  UserPrompts& fPrompts;
  Controls fControls;
};

}  // namespace vm
