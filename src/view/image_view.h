// TImageView: the control that shows an image. The image is a document's (document.h): its
// bitmap, its I/O engine (IO) and its processing engine (Proc) with the history are the
// document's, and the view only shows them, zoomed, scrolled and centred over a background
// pattern, through a back buffer of the client's size. A view given no document shows one of
// its own. The arithmetic lives in
// ViewGeometry (pure, tested without a widget); this class feeds it the widget's events and
// paints what it computes.
//
// The widget is split by concern: image_view.cpp (bitmap, engines, update, locks, events),
// image_view_zoom.cpp (zoom, fit, wheel, scrolling), image_view_paint.cpp (painting),
// image_view_mouse.cpp (mouse and selection), image_view_keys.cpp (keyboard, clipboard) and
// image_view_play.cpp (animation playback).
#pragma once

#include <QImage>
#include <QTimer>
#include <memory>

#include "document/document.h"
#include "io/image_io.h"
#include "proc/image_proc.h"
#include "view/display_color.h"
#include "view/display_copy.h"
#include "view/ie_view.h"
#include "view/playback.h"
#include "view/selection.h"
#include "view/view_geometry.h"
#include "view/view_renderer.h"
#include "view/zoom_steps.h"

class QScrollBar;

namespace vm {

using TIEMouseEvent = std::function<void(void* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TIEMouseMoveEvent = std::function<void(void* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;
// Key is a Qt::Key value; a handler may set it to 0 to consume the key.
using TIEKeyEvent = std::function<void(void* Sender, int& Key, Qt::KeyboardModifiers Shift)>;

class TImageView : public TIEView {
  Q_OBJECT

 public:
  explicit TImageView(QWidget* parent = nullptr);
  ~TImageView() override;

  // The document and its engines -------------------------------------------------------------
  // Shows another document (null: a new empty one of the view's own). The view's selection,
  // playback and display copy end; zoom and scroll position stay, clamped to the new image.
  void setDocument(std::shared_ptr<Document> document);
  const std::shared_ptr<Document>& document() const { return fDocument; }
  TIEBitmap* IEBitmap() override { return &fDocument->Bitmap(); }
  const TIEBitmap& Bitmap() const { return fDocument->Bitmap(); }
  // The document's I/O engine, reporting to this view while it shows the document.
  TImageIO& IO();
  // The document's processing engine: its edits work on the bitmap, crop to the view's
  // selection, and update the view afterwards.
  TImageProc& Proc();
  // Given to Proc's events of the same names: after an undo state was saved, and before one is
  // restored (a handler may restore it itself and set bHandled).
  TIESaveUndoEvent OnSaveUndo;
  TIEUndoRedoEvent OnUndoRedo;
  void ImageChange(int ChangeSource = 0) override;
  // Fills the bitmap with Background, drops its alpha; Blank also makes it 1 x 1 (empty view).
  void Clear();
  void Blank();
  void ClearAll();
  // Copies another view's image and settings.
  virtual void Assign(const TImageView& Source);
  bool IsEmpty() const;
  bool IsEmpty2() const;
  int DpiX() const { return fDpiX; }
  int DpiY() const { return fDpiY; }
  void SetDpiX(int v);
  void SetDpiY(int v);
  virtual void SetDPI(int x, int y);

  // Zoom --------------------------------------------------------------------------------------
  double Zoom() const { return fGeometry.zoomX(); }
  void SetZoom(double v);
  double ZoomX() const { return fGeometry.zoomX(); }
  void SetZoomX(double v);
  double ZoomY() const { return fGeometry.zoomY(); }
  void SetZoomY(double v);
  void ZoomIn();
  void ZoomOut();
  void Fit(bool StretchSmall = true);
  double GetIdealZoom() const { return fGeometry.idealZoom(); }
  void GetIdealZoom(double& x, double& y) const { fGeometry.idealZoom(x, y); }
  // Zooms keeping the bitmap point under client point (x, y) in place, or moving it to the
  // client's centre.
  void ZoomAt(int x, int y, double ZoomVal, bool Center = false);
  virtual void SetZoomNoUpdate(double v) { fGeometry.setZoomNoUpdate(v); }
  virtual void SetZoomXNoUpdate(double v) { fGeometry.setZoomXNoUpdate(v); }
  virtual void SetZoomYNoUpdate(double v) { fGeometry.setZoomYNoUpdate(v); }
  TIEZoomEvent OnZoomIn;
  TIEZoomEvent OnZoomOut;
  TIEMouseWheelParams MouseWheelParams;

  // Scrolling ---------------------------------------------------------------------------------
  // Positions beyond the int range (zoomed images past 2^31 pixels) read as INT_MAX; the other
  // axis keeps its full position when one is set.
  int ViewX() const;
  int ViewY() const;
  // Each raises OnViewChanging for its own axis only.
  void SetViewX(int v);
  void SetViewY(int v);
  void SetViewXY(int64_t x, int64_t y);
  void GetMaxViewXY(int& mx, int& my) const;
  void GetMinViewXY(int& mx, int& my) const { mx = my = 0; }
  int OffsetX() const { return fGeometry.offsetX(); }
  int OffsetY() const { return fGeometry.offsetY(); }
  int ExtentX() const { return fGeometry.extentX(); }
  int ExtentY() const { return fGeometry.extentY(); }
  bool DoHorizScroll(TIEScrollCommand command, int Position = 0);
  bool DoVertScroll(TIEScrollCommand command, int Position = 0);
  TScrollStyle ScrollBars() const { return fGeometry.scrollBars(); }
  virtual void SetScrollBars(TScrollStyle v);
  bool ScrollBarsAlwaysVisible() const { return fScrollBarsAlwaysVisible; }
  void SetScrollBarsAlwaysVisible(bool v);
  TIEScrollBarParams HScrollBarParams, VScrollBarParams;
  TIEHAlign ImageHorizAlignment() const { return fHorizAlignment; }
  TIEVAlign ImageVertAlignment() const { return fVertAlignment; }
  void SetImageHorizAlignment(TIEHAlign v);
  void SetImageVertAlignment(TIEVAlign v);
  int ClientWidth() const { return fGeometry.clientWidth(); }
  int ClientHeight() const { return fGeometry.clientHeight(); }
  const ViewGeometry& Geometry() const { return fGeometry; }

  // Coordinate mapping (client <-> bitmap, not clamped to the bitmap) -------------------------
  int XScr2Bmp(int x, bool CurrentLayer = false) const;
  int YScr2Bmp(int y, bool CurrentLayer = false) const;
  int XBmp2Scr(int x, bool CurrentLayer = false) const;
  int YBmp2Scr(int y, bool CurrentLayer = false) const;

  // Refresh and locks -------------------------------------------------------------------------
  void Update() override;
  void LockUpdate() { ++fUpdateLocked; }
  void UnlockUpdate();
  void UnlockUpdateEx();
  TIEUpdateReason UpdateReason() const { return fUpdateReason; }
  void SetUpdateReason(TIEUpdateReason v) { fUpdateReason = v; }
  void Paint();
  void PaintRect(const QRect& rc);
  // What the screen shows the bitmap through (display_color.h): looked up again after the
  // bitmap changed (ImageChange, or Update with another colour profile record) or the
  // program's display setting did; null when none.
  const DisplayTransform* DisplayTransformInUse();
  // Whether paints read the image's converted copy (display_copy.h), made on worker threads
  // after a profiled image is first painted; and whether it is being made.
  bool DisplayCopyReady() const { return fDisplayCopy.ready(); }
  bool DisplayCopyBusy() const { return fDisplayCopy.busy(); }
  // Renders the view into ABitmap (made ie24RGB of the client's size unless it is ie24RGB or
  // ie32RGB of that size already); UpdRect limits the part drawn. The image keeps its own
  // values there: only the screen shows it converted for the display.
  virtual void PaintToEx(TIEBitmap& ABitmap, const TIERect* UpdRect, bool drawBackground, bool drawGadgets);
  // Called after the image is drawn into the back buffer; the annotation layer draws here.
  virtual void LayerPainted(int layer, QImage& buffer, const QRect& updateRect) {}
  // Whether everything LayerPainted draws lies over the image, so that a scroll may move it
  // with the image; otherwise a scroll draws the whole view again.
  virtual bool LayersInsideImage() const { return true; }

  // Appearance --------------------------------------------------------------------------------
  void SetBackground(TColor v) override;
  TIEBackgroundStyle BackgroundStyle() const { return fBackgroundStyle; }
  void SetBackgroundStyle(TIEBackgroundStyle v);
  bool EnableAlphaChannel() const { return fEnableAlphaChannel; }
  void SetEnableAlphaChannel(bool v);
  TIEDisplayOptions DisplayOptions{iedoMaintainAROnZoomSelect};
  bool AutoShrink() const { return fAutoShrink; }
  void SetAutoShrink(bool v);
  bool AutoStretch() const { return fAutoStretch; }
  void SetAutoStretch(bool v);
  int Cursor() const { return fCursor; }
  void SetCursor(int v);
  TIESetCursorEvent OnSetCursor;

  // Events ------------------------------------------------------------------------------------
  TViewChangeEvent OnViewChange;
  TViewChangingEvent OnViewChanging;
  const TIEProgressEvent& OnProgress() const { return fOnProgress; }
  void SetOnProgress(TIEProgressEvent v);
  const TNotifyEvent& OnFinishWork() const { return fOnFinishWork; }
  void SetOnFinishWork(TNotifyEvent v);
  TNotifyEvent OnImageChange;
  TNotifyEvent OnPaint;
  TIEMouseEvent OnMouseDown;
  TIEMouseEvent OnMouseUp;
  TIEMouseMoveEvent OnMouseMove;
  TNotifyEvent OnDblClick;
  TIEKeyEvent OnKeyDown;
  TIEKeyEvent OnKeyUp;
  TNotifyEvent OnSelectionChange;
  TNotifyEvent OnSelectionChanging;
  virtual void NotifyViewChange(int Change);
  virtual void NotifyViewChanging(int Change, double newValue);
  // Moves the stored mouse reference points after the view scrolled by (dx, dy) screen pixels.
  virtual void ShiftMouseReference(int dx, int dy);

  // Mouse modes and selection (image_view_mouse.cpp) ------------------------------------------
  TIEMouseInteract MouseInteractGeneral() const { return fMouseInteract; }
  virtual void SetMouseInteractGeneral(TIEMouseInteract v);
  TIESelectionOptions SelectionOptions{iesoAnimated, iesoSizeable,           iesoMoveable,
                                       iesoCanScroll, iesoAllowMoveByKeyboard, iesoCircleSizeable};
  TColor SelColor1 = clBlack, SelColor2 = clWhite;
  double SelectionAspectRatio = -1;
  int SelectionAbsWidth = 100, SelectionAbsHeight = 100;
  double MouseScrollRate = 1.0;
  bool Selected() const { return fSelected; }
  // Selects a rectangle given by two client points.
  virtual void Select(int x1, int y1, int x2, int y2, TIESelOp Op = iespReplace);
  void Deselect();
  virtual void EndSelect();
  int SelX1() const;
  int SelY1() const;
  int SelX2() const;
  int SelY2() const;
  TIERect SelectedRect() const;
  bool IsPointInsideSelection(int x, int y) const;
  // The selected pixels as a bitmap of the selection's box; outside the mask Background (or
  // transparent without FillBackground). An empty selection leaves DestBitmap unchanged.
  void CopySelectionToBitmap(TIEBitmap& DestBitmap, bool FillBackground = true);
  // The same from another bitmap of the image's size (a copy with annotations drawn in).
  void CopySelectionToBitmap(const TIEBitmap& Source, TIEBitmap& DestBitmap, bool FillBackground);
  const SelectionMask& SelectionMaskOf() const { return fSelMask; }
  const TIEVectorizedSelection& VectorizedSelection() const { return fVSel; }

  // Clipboard (image_view_keys.cpp) -----------------------------------------------------------
  void CopyToClipboard();
  void CutToClipboard();
  bool PasteFromClipboard();

  // Playback (image_view_play.cpp) ------------------------------------------------------------
  bool Playing() const { return fPlayer.Playing(); }
  void SetPlaying(bool v) { fPlayer.SetPlaying(v); }
  bool PlayLoop() const { return fPlayer.PlayLoop; }
  void SetPlayLoop(bool v) { fPlayer.PlayLoop = v; }
  // The frames played; by default the frames of the file IO last read.
  void SetFrameSource(TIEFrameSource* source);
  // The clock the playback waits on; tests pass one they advance themselves.
  void SetPlayClock(PlayClock* clock);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  void FrameChanged() override;
  // The undo history's states other than images. The view keeps its selection (ieuSelection);
  // a subclass with more to keep adds its own sources.
  virtual std::vector<uint8_t> WriteUndoState(TIEUndoSource source);
  virtual void ReadUndoState(TIEUndoSource source, const std::vector<uint8_t>& data);
  // Called when the view attaches to a document's I/O engine: a subclass tells the engine
  // what it handles.
  virtual void AttachIO(TImageIO& io) {}
  // Called when another document is shown (previous: the one shown before), before the view
  // updates for it.
  virtual void DocumentChanged(Document* previous) {}
  // A subclass drawing over the image in LayerPainted sets this: it gets the back buffer in
  // client row order (scrolls then move pixels instead of rotating the rows).
  bool fDrawsOverImage = false;
  // Client coordinates of a widget point; the part of the client the image covers; a point
  // clamped to it (one past its right and bottom edges included).
  QPoint toClient(const QPointF& p) const;
  QRect imageScreenRect() const;
  QPoint clampToImage(QPoint p) const;
  // Where the client's (0, 0) lies in the widget (inside the frame).
  QPoint clientOrigin() const;
  // A cursor shown while the mouse is over something (a grip), and back to the view's own.
  void setTemporaryCursor(int number);
  void restoreCursor();

 private:
  // image_view.cpp
  TIEBitmap& image() { return fDocument->Bitmap(); }
  const TIEBitmap& image() const { return fDocument->Bitmap(); }
  void attachEngines();
  void detachEngines();
  void layoutChildren();
  void syncScrollBars();
  void onScrollAction(bool horizontal, int action);
  void applyGeometryInputs();
  void autoFit();
  void resizeSelectionMask();
  void restoreSelection(const std::vector<uint8_t>& state);
  bool hasGrips() const;
  // image_view_zoom.cpp
  void applyZoom(double x, double y, bool xAxis, bool yAxis);
  void scrollTo(int64_t x, int64_t y);
  // image_view_paint.cpp
  void renderBackBuffer();
  void drawSelection(QPainter& painter);
  void drawGrips(QPainter& painter, const SelRect& box);
  RenderOptions renderOptions() const;
  // The bitmap a paint reads and how: the converted copy when it is ready, else the bitmap
  // through the display transform (and a copy is asked for).
  const TIEBitmap& paintSource(RenderOptions& options);
  // image_view_selection.cpp
  bool selectionInProgress() const;
  // image_view_mouse.cpp
  SelRect selectionScreenBox() const;
  TIEGrip gripAt(QPoint p) const;
  void rebuildRectangle(QPoint current, Qt::KeyboardModifiers mods);
  void resizeWithGrip(QPoint current, bool keepRatio);
  void moveSelectionBy(QPoint current);
  void shiftSelection(int dx, int dy);
  void updateHoverCursor(QPoint p, Qt::KeyboardModifiers mods);
  void autoScrollStep();
  bool autoScrollWanted(QPoint p) const;
  void finishSelectionGesture(QPoint p, Qt::KeyboardModifiers mods);
  void animateSelection();
  // image_view_play.cpp
  void fileLoaded();
  // image_view_keys.cpp
  bool handleArrowKey(int key, Qt::KeyboardModifiers mods);
  void handleShortcut(int key, Qt::KeyboardModifiers mods);
  void pasteInto(const TIEBitmap& pasted);
  void saveUndoFor(const char* caption, int operation);

  std::shared_ptr<Document> fDocument;
  bool fEnginesAttached = false;
  ViewGeometry fGeometry;
  QScrollBar* fHScroll = nullptr;
  QScrollBar* fVScroll = nullptr;
  QWidget* fCorner = nullptr;
  bool fSyncingBars = false;

  // Update state
  int fUpdateLocked = 0;
  bool fInUpdate = false;
  TIEUpdateReason fUpdateReason = ieurDefault;
  int fLastWidth = -1, fLastHeight = -1;
  bool fImageSet = false;
  bool fAutoShrink = false, fAutoStretch = false;
  bool fAutoFitSuspended = false;
  int fDpiX = 300, fDpiY = 300;

  // Painting: the back buffer and the layout it was drawn for. A later paint with the same
  // layout at another scroll position shifts it instead of drawing it all again.
  struct BufferKey {
    double zoomX = 0, zoomY = 0;
    int offsetX = 0, offsetY = 0, clientWidth = 0, clientHeight = 0;
    size_t spanX = 0, spanY = 0;
    int64_t viewX = 0, viewY = 0;
    bool sameLayout(const BufferKey& o) const {
      return zoomX == o.zoomX && zoomY == o.zoomY && offsetX == o.offsetX && offsetY == o.offsetY &&
             clientWidth == o.clientWidth && clientHeight == o.clientHeight && spanX == o.spanX && spanY == o.spanY;
    }
    bool operator==(const BufferKey& o) const { return sameLayout(o) && viewX == o.viewX && viewY == o.viewY; }
  };
  BufferKey currentBufferKey() const;
  QImage fBackBuffer;
  QPoint fBackBufferOrigin;  // where client pixel (0, 0) is stored (scrolls rotate the buffer)
  bool fBackBufferDirty = true;
  BufferKey fBufferKey;
  std::shared_ptr<const DisplayTransform> fDisplayTransform;
  TIEICC fDisplayTransformSource;  // the profile record the transform was looked up for
  bool fDisplayTransformStale = true;
  uint64_t fDisplayColorGeneration = 0;
  DisplayCopy fDisplayCopy{[this] {
    fBackBufferDirty = true;
    Paint();
  }};
  bool fDisplayCopyAsked = false;  // a start is queued
  TIEBackgroundStyle fBackgroundStyle = iebsSolid;
  bool fEnableAlphaChannel = true;
  TIEHAlign fHorizAlignment = iehCenter;
  TIEVAlign fVertAlignment = ievCenter;
  bool fScrollBarsAlwaysVisible = false;

  // Cursors and events
  int fCursor = 1785;
  int fTemporaryCursor = 0;  // 0: none
  TIEProgressEvent fOnProgress;
  TNotifyEvent fOnFinishWork;
  WheelNotchAccumulator fWheel;

  // Mouse and selection
  TIEMouseInteract fMouseInteract{};
  bool fSelected = false;
  TIEVectorizedSelection fVSel;
  SelectionMask fSelMask;
  QPoint fMouseDown;
  QPoint fAnchor;        // fHSX1, fHSY1: the press point clamped to the image
  int64_t fHSVX1 = 0, fHSVY1 = 0;
  QPoint fPred;          // previous mouse point of a selection move
  QPoint fLastMouse;     // last mouse point while a button is held
  Qt::KeyboardModifiers fLastMods;
  bool fLeftDown = false;
  bool fScrollDragging = false;
  bool fRectSelecting = false;
  TIEGrip fSelectResizing = ieNone;
  bool fSelectMoving = false;
  int fStartingPolyCount = 0;
  SelRect fResizeStart;
  // The mask's outline on the screen, kept while neither the mask nor the layout changes.
  struct OutlineKey {
    BufferKey layout;
    int maskVersion = -1;
    bool operator==(const OutlineKey& o) const { return layout == o.layout && maskVersion == o.maskVersion; }
  };
  std::vector<TPoint> fOutline;
  OutlineKey fOutlineKey;
  int fMaskVersion = 0;
  QTimer fAutoScrollTimer;
  QTimer fSelectionTimer;
  int fAniCounter = 0;

  // Playback
  std::unique_ptr<TIEFrameSource> fIOFrames;
  std::unique_ptr<PlayClock> fOwnClock;
  Player fPlayer;
};

}  // namespace vm
