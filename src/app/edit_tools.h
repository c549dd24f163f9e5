// The edit page's tools: drag browse and select area (the view's own mouse modes), the four
// drawing tools (arrow, box, ellipse, text), object selection and crop, and the colour and
// width that go to the template (the next object) and the selected objects. The drawing
// tools, select and crop form one group: a tool down releases the others.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "app/user_prompts.h"
#include "image/pixel_format.h"

namespace vm {

class ColorSelector;
class GlowButton;
class PenWidthSelector;
class TImageVect;

class EditTools : public QObject {
  Q_OBJECT
 public:
  struct Controls {
    GlowButton *dragBrowse, *selectArea;
    GlowButton *arrow, *box, *ellipse, *text, *select, *crop;
    ColorSelector* colour;
    PenWidthSelector* penWidth;
  };
  EditTools(QObject* parent, TImageVect& view, UserPrompts& prompts, Controls controls);

  void dragBrowse();
  void selectArea();
  void arrowTool();
  void boxTool();
  void ellipseTool();
  void textTool();
  void selectObjects();
  // Crops to the selection (a message without one); then no selection is left.
  void crop();
  void colourChosen(TColor colour);
  void widthChosen(int item);

  // Runs after a crop, for the size texts.
  std::function<void()> OnImageSizeChanged;

 private:
  // The tool group's other members are released; false (and object selection) when the
  // clicked tool came up instead.
  bool toolDown(GlowButton* clicked);
  void releaseGroupBut(GlowButton* kept);
  void prepareTemplateStroke();
  void prepareShapeTemplate();

  TImageVect& fView;
  UserPrompts& fPrompts;
  Controls fControls;
  std::vector<GlowButton*> fGroup;  // the drawing tools, select and crop
};

}  // namespace vm
