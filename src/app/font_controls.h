// The font controls and the text being edited, both ways. Controls2Text writes the controls'
// font and alignment to the editor; Text2Controls shows the format at the editor's cursor.
// `changing` is set while either runs, so the control changes Text2Controls makes do not write
// back into the text.
#pragma once

#include <QObject>
#include <memory>

class QComboBox;

namespace vm {

class ColorSelector;
class GlowButton;
class TImageVect;
struct TIEMemoEditCharInfo;

class FontControls : public QObject {
  Q_OBJECT
 public:
  struct Controls {
    QComboBox *name, *size;
    ColorSelector* colour;
    GlowButton *bold, *italic, *underline, *alignLeft, *alignCenter, *alignRight;
  };
  FontControls(QObject* parent, TImageVect& view, Controls controls);
  ~FontControls() override;

  void Controls2Text();
  void Text2Controls();
  // Editing started: the controls show the text's format, and the view (which hands the
  // focus on to the editor) gets the focus back from whatever control had it.
  void ImageVect1ActivateTextEdit();

  bool changing = false;
  std::unique_ptr<TIEMemoEditCharInfo> CharInfo;  // held only while the controls and text sync

 private:
  friend class Synchronising;
  TImageVect& fView;
  Controls fControls;
};

}  // namespace vm
