// TImageVect: the image view with a layer of vector objects over the image (lines with arrow
// ends, boxes, ellipses, text memos ...). The objects belong to the shown document
// (AnnotationObjects: records on a heap addressed by stable integer handles, the drawing order,
// the selection, the pictures); this class edits them through handles and the indexed Obj*
// properties, and keeps the template that the next object is made from.
//
// Handles: 0.. name heap entries; -1 the template; -2 the object added last (the last heap
// entry); -9 all selected objects where an operation says so. A handle that names no live
// object (a removed slot, a value past the heap, any other negative value) raises
// EIEException "Invalid object index" and changes nothing. Setters repaint the view, except
// on the template.
//
// Split by concern: image_vect.cpp (handles, properties), image_vect_store.cpp (adding,
// removing, drawing order), image_vect_selection.cpp (selection and groups),
// image_vect_paint.cpp (drawing over the view, grips, merging into a bitmap),
// image_vect_text.cpp (editing a memo in place).
#pragma once

#include <QTimer>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "vect/annotation_objects.h"
#include "vect/memo_editor.h"
#include "vect/object_placement.h"
#include "vect/vect_interaction.h"
#include "vect/vobject.h"
#include "view/image_view.h"

class QPainter;

namespace vm {

struct IevBlock;
struct ObjectMapping;
struct ObjectPaintOptions;
class TIETextControl;

// Raised before and after an object is drawn. destination is the bitmap drawn into (null on
// the view), destCanvas the painter, destRect the target pixels of the object's rectangle;
// drawingAlpha is always false (objects are composed in one pass). Setting handled before
// drawing skips the built-in drawing.
using TIEVObjectEvent = std::function<void(void* Sender, int hobj)>;
// Raised for each selected object before a drag moves or resizes it; the handler may change
// the offsets (bitmap pixels) that are then applied.
using TIEVMoveResizeEvent = std::function<void(void* Sender, int hobj, TIEVGripping Grip, int& OffsetX, int& OffsetY)>;

// Raised when editing of hobj's text starts, with the editor.
using TIETextEditEvent = std::function<void(void* Sender, int hobj, TIETextControl* editor)>;

using TIEDrawObjectEvent = std::function<void(void* Sender, int hobj, TIEBitmap* destination, QPainter* destCanvas,
                                              const QRect& destRect, bool drawingAlpha, bool& handled)>;

class TImageVect : public TImageView {
  Q_OBJECT

 public:
  explicit TImageVect(QWidget* parent = nullptr);
  ~TImageVect() override;

  // Object store (image_vect_store.cpp) -------------------------------------------------------
  // Adds a copy of the template; bDefaultProps then resets the template. Returns the handle.
  int AddNewObject(bool bDefaultProps = false);
  int AddNewObject(TIEVObjectKind Kind, const TRect& Rect, TColor Color, bool bDefaultProps = false);
  // hobj -9 removes every selected object, first selected first.
  void RemoveObject(int hobj);
  void RemoveAllObjects();
  int ObjectsCount() const { return int(objs().Order.size()); }
  // The handle at drawing position idx (0 is drawn first), -1 outside the range.
  int GetObjFromIndex(int idx) const;
  // The drawing position of hobj, -1 when it names no object.
  int GetIndexFromObj(int hobj) const;
  // Moves hobj (or all selected, -9) just above or just below refobj in the drawing order;
  // objects moved together keep their order among themselves.
  void SetObjFrontOf(int hobj, int refobj);
  void SetObjBackTo(int hobj, int refobj);
  // The record behind a handle (-1 the template, -2 the last added).
  const TIEVObject& Obj(int hobj) const { return object(hobj); }

  // Selection and groups (image_vect_selection.cpp) -------------------------------------------
  int SelObjectsCount() const { return int(objs().Selection.size()); }
  // The handle at selection position idx (in selection order), -1 outside the range.
  int SelObjects(int idx) const;
  bool IsSelObject(int hobj) const;
  // Selects hobj and the selectable objects of its group.
  void AddSelObject(int hobj);
  // Unselects hobj and its group.
  void UnSelObject(int hobj);
  void UnSelAllObjects();
  void SelAllObjects();
  // Gives the objects (all, or the selected) a group index of their own.
  void GroupObjects(bool bSelectedOnly = true);
  void UngroupObjects(bool bSelectedOnly = true);

  // Properties with behaviour of their own (image_vect.cpp) -----------------------------------
  TIEVObjectKind ObjKind(int hobj) const { return object(hobj).Kind; }
  void SetObjKind(int hobj, TIEVObjectKind v);
  // Takes the font's logical-font record and its colour as PenColor.
  void SetObjFont(int hobj, const TIEFont& font);
  QString ObjText(int hobj) const { return object(hobj).Text; }
  // Drops the text formatting and stores s without its carriage returns. A memo with
  // TextAutoSize then gets the height (y2) that holds the text with its margins.
  void SetObjText(int hobj, const QString& s);
  TRect GetObjRect(int hobj) const;
  void SetObjRect(int hobj, const TRect& rect);
  // The pixels the rectangle spans, whichever way it was drawn.
  int ObjWidth(int hobj) const;
  int ObjHeight(int hobj) const;
  void SetObjWidth(int hobj, int v);
  void SetObjHeight(int hobj, int v);
  // Font fields; an object without a font reads an empty name, height 0 and no styles, and
  // gets a font record when one is set.
  QString ObjFontName(int hobj) const;
  void SetObjFontName(int hobj, const QString& v);
  int ObjFontHeight(int hobj) const;
  void SetObjFontHeight(int hobj, int v);
  TFontStyles ObjFontStyles(int hobj) const;
  void SetObjFontStyles(int hobj, TFontStyles v);
  const std::vector<uint8_t>& ObjUserData(int hobj) const { return object(hobj).UserData; }
  void SetObjUserData(int hobj, std::vector<uint8_t> v);
  int ObjUserDataLength(int hobj) const { return int(object(hobj).UserData.size()); }
  // Grows (with zeros) or cuts the user data.
  void SetObjUserDataLength(int hobj, int v);

  // Plain field properties ------------------------------------------------------------------
#define VM_OBJ_PROPERTY(Name, Field)                                                          \
  auto Obj##Name(int hobj) const { return object(hobj).Field; }                               \
  void SetObj##Name(int hobj, decltype(TIEVObject::Field) v) { setField(hobj, &TIEVObject::Field, std::move(v)); }
  VM_OBJ_PROPERTY(PenColor, PenColor)
  VM_OBJ_PROPERTY(PenStyle, PenStyle)
  VM_OBJ_PROPERTY(PenWidth, PenWidth)
  VM_OBJ_PROPERTY(BrushColor, BrushColor)
  VM_OBJ_PROPERTY(BrushStyle, BrushStyle)
  VM_OBJ_PROPERTY(BoxHighlight, BoxHighlight)
  VM_OBJ_PROPERTY(BeginShape, BeginShape)
  VM_OBJ_PROPERTY(EndShape, EndShape)
  VM_OBJ_PROPERTY(ShapeWidth, ShapeWidth)
  VM_OBJ_PROPERTY(ShapeHeight, ShapeHeight)
  VM_OBJ_PROPERTY(LabelBrushColor, LabelBrushColor)
  VM_OBJ_PROPERTY(LabelBrushStyle, LabelBrushStyle)
  VM_OBJ_PROPERTY(LabelPosition, LabelPosition)
  VM_OBJ_PROPERTY(LabelBorder, LabelBorder)
  VM_OBJ_PROPERTY(Transparency, Transparency)
  VM_OBJ_PROPERTY(BlendOperation, BlendOperation)
  VM_OBJ_PROPERTY(Layer, Layer)
  VM_OBJ_PROPERTY(AspectRatio, AspectRatio)
  VM_OBJ_PROPERTY(Style, Style)
  VM_OBJ_PROPERTY(ID, ID)
  VM_OBJ_PROPERTY(Name, Name)
  VM_OBJ_PROPERTY(RulerUnit, RulerUnit)
  VM_OBJ_PROPERTY(RulerType, RulerType)
  VM_OBJ_PROPERTY(PolylineClosed, PolyClosed)
  VM_OBJ_PROPERTY(GroupIndex, GroupIndex)
  VM_OBJ_PROPERTY(FontLocked, FontLocked)
  VM_OBJ_PROPERTY(FontQuality, FontQuality)
  VM_OBJ_PROPERTY(BitmapBorder, BitmapBorder)
  VM_OBJ_PROPERTY(MemoBorderColor, MemoBorderColor)
  VM_OBJ_PROPERTY(MemoBorderStyle, MemoBorderStyle)
  VM_OBJ_PROPERTY(MemoFixedHeight, MemoFixedHeight)
  VM_OBJ_PROPERTY(MemoHasBitmap, MemoHasBitmap)
  VM_OBJ_PROPERTY(MemoCharsBrushStyle, MemoCharsBrushStyle)
  VM_OBJ_PROPERTY(MemoMarginLeft, MemoMarginLeft)
  VM_OBJ_PROPERTY(MemoMarginTop, MemoMarginTop)
  VM_OBJ_PROPERTY(MemoMarginRight, MemoMarginRight)
  VM_OBJ_PROPERTY(MemoMarginBottom, MemoMarginBottom)
  VM_OBJ_PROPERTY(MemoLineSpace, LineSpace)
  VM_OBJ_PROPERTY(TextAlign, TextAlign)
  VM_OBJ_PROPERTY(TextAutoSize, TextAutoSize)
  VM_OBJ_PROPERTY(TextEditable, TextEditable)
  VM_OBJ_PROPERTY(TextCurveCharRot, CurvedCharRot)
  VM_OBJ_PROPERTY(TextCurveStretch, CurvedStretch)
  VM_OBJ_PROPERTY(TextMaintainAlignmentOnRotate, MaintainTextAlignmentOnRotate)
  VM_OBJ_PROPERTY(ArcStartingAngle, a1)
  VM_OBJ_PROPERTY(ArcEndingAngle, a2)
  VM_OBJ_PROPERTY(Left, x1)
  VM_OBJ_PROPERTY(Top, y1)
  VM_OBJ_PROPERTY(Right, x2)
  VM_OBJ_PROPERTY(Bottom, y2)
#undef VM_OBJ_PROPERTY

  // Edits of the image's geometry ---------------------------------------------------------------
  // Runs `apply`, an edit that turns, flips, crops or resizes the image, and moves the objects
  // so that they stay over the same content (object_placement.h). With objects, the undo state
  // saved first keeps them with the image, so that an undo turns both back.
  void EditGeometry(const ImageGeometryEdit& edit, const std::function<void()>& apply);

  // Drawing and merging (image_vect_paint.cpp) -----------------------------------------------
  // Draws the objects into the view's bitmap (those of layer 0 when ObjAnchorToLayers), then
  // updates the view; the objects stay. AdaptBitmapPixelFormat first turns a bitmap of another
  // format into ie24RGB so that the annotations keep their colours. Drawing is antialiased by
  // ObjAntialias; Antialias is kept for callers and asks for nothing more.
  void CopyObjectsToBack(bool Antialias, bool AdaptBitmapPixelFormat);
  // The same for one object, all (-3) or the selected ones (-9, in selection order).
  void CopyObjectToBack(int hobj, bool Antialias, bool AdaptBitmapPixelFormat);
  // The same into a caller's bitmap. An empty target is first allocated (in its format, ie24RGB
  // when it has none, filled with black) to hold ObjectsExtents up to its last row and column.
  void DrawObjectsToBitmap(TIEBitmap& target, bool Antialias, bool AdaptBitmapPixelFormat);
  void DrawOneObjectToBitmap(int hobj, TIEBitmap& target, bool Antialias, bool AdaptBitmapPixelFormat);
  // The smallest rectangle holding every object, in bitmap pixels, right and bottom inclusive;
  // {0, 0, -1, -1} without objects.
  TRect ObjectsExtents() const;
  // Objects drawn by the last paint.
  int ObjDrawed() const { return fObjDrawed; }
  // While locked (a counter) the view paints no objects.
  void ObjLockPaint() { ++fObjLockPaint; }
  void ObjUnLockPaint();
  bool ObjGraphicRender() const { return fObjGraphicRender; }
  void SetObjGraphicRender(bool v);
  // Set when the view paints while the left button is held: objects are then drawn without
  // antialiasing (with ObjEnableFastDrawing) until 50 ms after the button is released, when
  // they are drawn again in full.
  bool FastDrawing() const { return fFastDrawing; }
  TIEDrawObjectEvent OnBeforeDrawObject;
  TIEDrawObjectEvent OnAfterDrawObject;

  // Pictures and object files (image_vect_files.cpp) ------------------------------------------
  // Picture objects and memos with MemoHasBitmap name a slot of the view's picture list by
  // BitmapIdx; a slot lives while an object (or the template) holds it.
  void SetObjBitmap(int hobj, const TIEBitmap& bitmap);
  // The object's picture, null when it has none.
  const TIEBitmap* ObjBitmap(int hobj) const;
  double ScaleFactor() const { return objs().ScaleFactor; }
  void SetScaleFactor(double v) { objs().ScaleFactor = v; }
  // Writes one objects block: hobj -3 all objects in drawing order, else that object. False
  // when a write failed.
  bool SaveToStreamIEV(TIEStream& Stream, int hobj = kAllObjects);
  // Reads one objects block and adds its objects above the current ones (AppendObjects) or in
  // their place. A block that is not one, of an unknown version, or damaged anywhere changes
  // nothing and gives false.
  bool LoadFromStreamIEV(TIEStream& Stream, bool AppendObjects = false);
  // The same on a file, which a save replaces only once complete (raises "Cannot create file"
  // and "Cannot open file"); a load sets IO's FileName and FileType.
  bool SaveToFileIEV(const std::filesystem::path& FileName, int hobj = kAllObjects);
  bool LoadFromFileIEV(const std::filesystem::path& FileName, bool AppendObjects = false);
  // Layers and objects: the image as the one layer, then all objects. imageCompression is the
  // layer's PNG compression level (0..9; -1 the engine's default). A load changes the image
  // and the objects only when both read.
  bool SaveToStreamAll(TIEStream& Stream, int imageCompression = -1);
  bool LoadFromStreamAll(TIEStream& Stream);
  bool SaveToFileAll(const std::filesystem::path& FileName, int imageCompression = -1);
  bool LoadFromFileAll(const std::filesystem::path& FileName);

  // Layer settings, read by drawing and mouse editing ------------------------------------------
  bool ObjAntialias = true;
  bool ZoomObjectsWidth = true;  // pen widths follow the zoom
  int ObjGripSize = 5;
  TIEGripShape ObjGripShape = iegsCircle;
  TIEPen ObjGripPen{0, psSolid, 1, pmCopy};
  TIEBrush ObjGripBrush{0xBAFFFF, bsSolid};
  TIEPen InsertingPen{0, psSolid, 1, pmNot};
  bool SelectOnMouseDown = true;
  int MaxSelectionDistance = -1;
  int MaxMovingDistance = 1;
  bool ObjEditOnNewText = true;
  bool CenterNewObjects = false;
  bool AllowOutOfBitmapMoving = true;
  bool EnableRangeObjectsSelection = true;
  bool ObjBoxInnerSelectable = false;
  bool UseCentralGrip = false;
  bool ObjAutoUndo = false;
  TIEVUndoMode ObjUndoMode = ieumSeparated;
  int ObjUndoLimit = 1;
  bool ObjAnchorToLayers = true;
  bool AllObjectsHidden = false;
  bool ObjEnableFastDrawing = true;
  int MaxTextLength = 0;  // memo editor, 0: no limit

  // The mouse (vect_interaction.cpp) -------------------------------------------------------
  TIEMouseInteractVt MouseInteractVt() const { return fMouseInteractVt; }
  // A tool change: cancels what is under way and keeps one newly asked tool; every tool but
  // the measuring ones switches off the view's own mouse interactions.
  void SetMouseInteractVt(TIEMouseInteractVt v);
  // The view's own interactions, when any are set, take the place of the tools.
  void SetMouseInteractGeneral(TIEMouseInteract v) override;
  void CancelInteracts();
  const VectInteraction& Interaction() const { return fInteraction; }

  // Events (Sender is the view) ---------------------------------------------------------------
  TNotifyEvent OnSelectObject;      // the selection changed
  TNotifyEvent OnVectorialChanged;  // objects were added, removed, reordered or changed by the mouse
  TNotifyEvent OnBeforeVectorialChanged;  // once before the mouse changes objects
  TIEVObjectEvent OnNewObject;
  TIEVObjectEvent OnUserSelectObject;    // the mouse selected an object
  TIEVObjectEvent OnUserDeselectObject;  // the mouse unselected an object
  TIEVObjectEvent OnObjectClick;
  TIEVObjectEvent OnObjectDblClick;
  TIEVMoveResizeEvent OnObjectMoveResize;

  // Text editing (image_vect_text.cpp) ---------------------------------------------------------
  // A memo is edited in place by the double click, F2, or right after it was placed (with
  // ObjEditOnNewText); a button press on the view, Esc, CancelInteracts or removing the memo
  // ends the editing.
  bool IsEditMode() const { return fTextEditing >= 0; }
  // The handle being edited, -1 when none.
  int TextEditing() const { return fTextEditing; }
  TIETextControl* TextEditor() const { return fTextControl; }
  // The format at the editing cursor; outside editing a default font and left alignment.
  std::unique_ptr<TIEMemoEditCharInfo> MemoEditingGetCharInfo() const;
  // While editing: the font to the selected characters and the current format, the alignment
  // (when it differs) to the paragraph at the cursor; the editor gets the focus.
  void MemoEditingSetCharInfo(const TIEMemoEditCharInfo& info);
  TNotifyEvent OnActivateTextEdit;
  TNotifyEvent OnDeactivateTextEdit;
  TIETextEditEvent OnTextEdit;
  TIEKeyEvent OnTextKeyDown;  // every key pressed in the editor; Esc then ends the editing
  TNotifyEvent OnTextEditCursorMoved;

  // Handle values with a meaning of their own.
  static constexpr int kTemplate = -1;
  static constexpr int kLastAdded = -2;
  static constexpr int kAllObjects = -3;
  static constexpr int kAllSelected = -9;

 protected:
  void LayerPainted(int layer, QImage& buffer, const QRect& updateRect) override;
  bool LayersInsideImage() const override;
  void paintEvent(QPaintEvent* event) override;
  // Object states (ieuObject, ieuObjectsAndLayers) besides the view's own.
  std::vector<uint8_t> WriteUndoState(TIEUndoSource source) override;
  void ReadUndoState(TIEUndoSource source, const std::vector<uint8_t>& data) override;
  void AttachIO(TImageIO& io) override;
  void DocumentChanged(Document* previous) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  friend class VectInteraction;

  // The objects of the shown document (made for it when it has none yet).
  AnnotationObjects& objs() const;
  // The record a handle names (-1 and -2 included); raises for anything else.
  TIEVObject& object(int hobj);
  const TIEVObject& object(int hobj) const;
  // The heap handle of a live object (-2 resolved), or -1.
  int liveHandle(int hobj) const;
  // Like liveHandle, but raises when there is none.
  int requireLive(int hobj) const;
  template <class T>
  void setField(int hobj, T TIEVObject::*field, T v) {
    object(hobj).*field = std::move(v);
    changed(hobj);
  }
  void changed(int hobj);
  void vectorialChanged();
  TIELogFont& fontOf(int hobj);
  // image_vect_store.cpp
  void removeOne(int hobj);
  void moveInOrder(int hobj, int refobj, bool front);
  // image_vect_selection.cpp
  std::vector<int> withGroup(int hobj) const;
  std::vector<int> chosen(bool bSelectedOnly) const;
  void selectionChanged();
  // image_vect_paint.cpp
  std::vector<int> handlesFor(int hobj) const;
  ObjectMapping viewMapping() const;
  ObjectPaintOptions viewPaintOptions(const ObjectMapping& m) const;
  void drawObjects(QPainter& painter, QImage& target, std::vector<int> handles, const ObjectMapping& m,
                   const ObjectPaintOptions& options, TIEBitmap* destination, std::optional<int> layer, const QRect& visible,
                   QPoint destOrigin);
  void drawGrips(QPainter& painter);
  void drawRubberBand(QPainter& painter) const;
  // image_vect_mouse.cpp
  void showHoverCursor(QPoint p);
  // The client pixels an object's rectangle covers.
  QRect objectScreenRect(int hobj) const;
  // Client points of an object's grips: (x1, y1), (x2, y2), (x2, y1), (x1, y2), the middles of
  // the left, right, upper and bottom sides, the centre.
  std::array<QPointF, 9> gripPoints(int hobj) const;
  void mergeInto(TIEBitmap& target, const std::vector<int>& handles, bool antialias, bool adaptPixelFormat,
                 std::optional<int> layer);
  void mouseStable();
  void moveTemplatePicture(AnnotationObjects& from, AnnotationObjects& to);
  // image_vect_files.cpp
  void clearObjects();
  void saveObjectUndo();
  void commitBlock(IevBlock block, bool append);
  void loadObjectFile(TIEStream& stream, int fileType, TIOParams& params, TProgressRec& progress);
  // image_vect_text.cpp. Starting edits only memos whose TextEditable is set; false otherwise.
  bool startTextEditing(int hobj);
  // Ends editing: the memo keeps the text, OnVectorialChanged is raised. False when none.
  bool endTextEditing();
  void createTextControl();
  void placeTextEditor();

  TIEVObject fNewObj;  // the template
  bool fObjGraphicRender = false;
  bool fFastDrawing = false;
  bool fLeftHeld = false;
  QTimer fMouseStableTimer;  // ends fast drawing once the button has been up for 50 ms
  TIEMouseInteractVt fMouseInteractVt;
  VectInteraction fInteraction{*this};
  int fObjDrawed = 0;
  int fObjLockPaint = 0;
  int fTextEditing = -1;
  TIETextControl* fTextControl = nullptr;  // a child widget, hidden while not editing; its
                                           // dialogs may be replaced
};

// Makes the I/O engine read vector-object and layers-and-objects files without an annotation
// view: the objects are drawn into the image through a temporary view (needs the program's
// QApplication and its main thread; elsewhere such a load fails). A decode for a document
// (decode_job.h) reads them on any thread instead, keeping the objects editable in the
// document's layer. Programs call it once.
void installObjectFileImport();

}  // namespace vm
