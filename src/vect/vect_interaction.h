// The mouse on the annotation layer: placing objects by dragging, selecting them (click, Shift,
// rubber band), moving and resizing them by their grips. The state machine holds no widget:
// the view forwards its button and move events here as client points with the keyboard
// modifiers, and tests drive it the same way.
#pragma once

#include <QPoint>
#include <Qt>
#include <QRect>
#include <optional>
#include <vector>

#include "vect/vobject.h"

namespace vm {

class TImageVect;

enum TIEMouseInteractVtItems {
  miArea,
  miLineLen,
  miPutLine,
  miPutBox,
  miPutEllipse,
  miPutBitmap,
  miPutText,
  miObjectSelect,
  miDragLen,
  miPutRuler,
  miPutPolyLine,
  miPutAngle,
  miPutMemo,
  miPutLineLabel,
  miEditPolyline,
  miUnStampMode,
  miPutExtendedObject,
};
using TIEMouseInteractVt = TIESet<TIEMouseInteractVtItems>;

enum TIEVGripping {
  iegrNone,
  iegrTopLeft,
  iegrBottomRight,
  iegrTranslation,
  iegrTopRight,
  iegrBottomLeft,
  iegrLeft,
  iegrRight,
  iegrUpper,
  iegrBottom,
  iegrAngle0,
  iegrAngle1,
  iegrAngle2,
};

// What a tool change keeps of the set asked for, given the current one: the first newly asked
// item (by priority) alone, plus miUnStampMode when asked. clearsGeneral tells whether the
// view's own mouse interactions (scrolling, selecting, zooming) are to be switched off.
struct ToolChange {
  TIEMouseInteractVt tools;
  bool clearsGeneral = false;
};
ToolChange resolveToolChange(TIEMouseInteractVt current, TIEMouseInteractVt asked);

// The outline shown while an object is being placed or a range selected, in client pixels.
struct RubberBand {
  TIEVObjectKind shape = iekNONE;  // iekLINE from `from` to `to`; iekBOX or iekELLIPSE in the rectangle
  QPoint from, to;
};

class VectInteraction {
 public:
  explicit VectInteraction(TImageVect& view) : fView(view) {}

  // Points are client pixels of the view.
  void buttonDown(QPoint p, Qt::KeyboardModifiers mods, bool doubleClick);
  void move(QPoint p, Qt::KeyboardModifiers mods);
  void buttonUp(QPoint p, Qt::KeyboardModifiers mods);
  // Forgets what is under way: placing, gripping, a range.
  void cancel();

  // The object nearest to a client point (selectable ones only when asked), -1 for none.
  int objectAt(QPoint p, bool selectableOnly) const;
  // The grip of a selected object under a client point; hobj receives its object.
  TIEVGripping gripAt(QPoint p, int* hobj = nullptr) const;

  TIEVObjectKind inserting() const { return fInserting; }
  TIEVGripping gripping() const { return fGripping; }
  std::optional<RubberBand> rubberBand() const { return fBand; }

 private:
  // Selects at a client point by the rules of a click (Shift adds and toggles).
  // onPress: a click on an object already selected waits for the release (a drag moves the
  // whole selection).
  void selectAt(QPoint p, bool shift, bool onPress);
  void deselectAllBut(int keep);
  // A double click inside a text: the object alone selected, then edited.
  void editAlone(int hobj);
  double distanceAt(int hobj, QPoint p) const;
  void insertingMove(QPoint p, Qt::KeyboardModifiers mods);
  void grippingMove(QPoint p, Qt::KeyboardModifiers mods);
  void rangeMove(QPoint p, bool shift);
  void finishInserting();
  QRect bitmapRect(QPoint a, QPoint b) const;

  TImageVect& fView;
  TIEVObjectKind fInserting = iekNONE;
  TIEVGripping fGripping = iegrNone;
  QPoint fPress;       // where the button went down
  QPoint fEnd;         // the current end point
  int flx = 0, fly = 0;  // drag offset already applied, bitmap pixels
  bool fDoubleClicking = false;
  bool fMoved = false;
  bool fWasSelected = false;  // the clicked object was selected before the press
  bool fSavedUndo = false;
  bool fVectorialChanged = false;
  std::vector<std::pair<int, TRect>> fStartRects;  // selected objects' rectangles at the press
  std::optional<RubberBand> fBand;
};

}  // namespace vm
