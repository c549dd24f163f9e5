// The edit page's turns and flips, and undo and redo. The annotation objects turn and flip
// with the image, and an undo turns both back.
#pragma once

#include <QObject>
#include <functional>

#include "app/user_prompts.h"

class QComboBox;
class QRadioButton;

namespace vm {

class TImageVect;

class ImageTransforms : public QObject {
  Q_OBJECT
 public:
  struct Controls {
    QRadioButton* clockwise;
    QComboBox* angle;
  };
  ImageTransforms(QObject* parent, TImageVect& view, UserPrompts& prompts, Controls controls);

  // Turns by the angle box's whole number of degrees, in the chosen direction.
  void rotate();
  void flipHorizontal();
  void flipVertical();
  void undo();
  void redo();

  // Runs after every command here, for the size texts.
  std::function<void()> OnImageSizeChanged;

 private:
  void changed();

  TImageVect& fView;
  UserPrompts& fPrompts;
  Controls fControls;
};

}  // namespace vm
