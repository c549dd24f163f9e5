/*
 * Keeps the view in step with its document and the widget. The document's engines are wired to
 * this view through callbacks that capture it. Every change funnels into Update, which feeds
 * ViewGeometry, clamps the scroll position, lays out the scroll bars and marks the back buffer
 * dirty, and into ImageChange, which marks the document modified, drops the display copy and
 * notifies listeners. Update is locked by a counter: UnlockUpdate runs the missed Update,
 * UnlockUpdateEx does not. The scroll bars only mirror the geometry; their actions go through
 * DoHorizScroll and DoVertScroll, and the bars are then set back to where the view went.
 */
#include "view/image_view.h"

#include <QResizeEvent>
#include <QScrollBar>

#include "platform/cursors.h"
#include "platform/platform_metrics.h"
#include "view/fill_value.h"
#include "view/selection_state.h"

namespace vm {

TImageView::TImageView(QWidget* parent) : TIEView(parent), fDocument(std::make_shared<Document>()) {
  // Paired with UnlockUpdateEx at the end, so construction never runs Update; the first full
  // update comes with the first resize or setter.
  LockUpdate();
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  image().Fill(ColorToRGB(fBackground));
  fDocument->IO().Params().SetDpiX(fDpiX);
  fDocument->IO().Params().SetDpiY(fDpiY);
  fSelMask.Allocate(1, 1);

  fHScroll = new QScrollBar(Qt::Horizontal, this);
  fVScroll = new QScrollBar(Qt::Vertical, this);
  fCorner = new QWidget(this);
  fCorner->setAutoFillBackground(true);
  for (QScrollBar* bar : {fHScroll, fVScroll}) {
    bar->hide();
    bar->setRange(0, 0);
    bar->setFocusPolicy(Qt::NoFocus);
    const bool horizontal = bar == fHScroll;
    connect(bar, &QScrollBar::actionTriggered, this, [this, horizontal](int action) { onScrollAction(horizontal, action); });
    connect(bar, &QScrollBar::sliderReleased, this, [this, horizontal] {
      // With tracking off, thumb moves are ignored in onScrollAction, and the release sends action
      // -1, which falls through to iescPosition and applies the final thumb position once.
      if (!(horizontal ? HScrollBarParams : VScrollBarParams).Tracking) onScrollAction(horizontal, -1);
    });
  }
  fCorner->hide();

  fAutoScrollTimer.setInterval(40);
  connect(&fAutoScrollTimer, &QTimer::timeout, this, [this] { autoScrollStep(); });
  fSelectionTimer.setInterval(210);
  connect(&fSelectionTimer, &QTimer::timeout, this, [this] { animateSelection(); });

  fGeometry.setScrollBarExtent(scrollBarExtent());
  applyGeometryInputs();
  SetPlayClock(nullptr);
  SetFrameSource(nullptr);
  QWidget::setCursor(cursorByNumber(fCursor));
  UnlockUpdateEx();
}

// Detaching clears the engine callbacks that capture this view, so a shared document outliving the
// view calls nothing on a destroyed object.
TImageView::~TImageView() {
  fPlayer.stop();
  if (fEnginesAttached) detachEngines();
}

TImageIO& TImageView::IO() {
  if (!fEnginesAttached) attachEngines();
  return fDocument->IO();
}

TImageProc& TImageView::Proc() {
  if (!fEnginesAttached) attachEngines();
  return fDocument->Proc();
}

// --- the document and its engines ---------------------------------------------------------

void TImageView::setDocument(std::shared_ptr<Document> document) {
  // Replacing null with a fresh document keeps fDocument non-null at all times; image() and the
  // engines rely on it.
  if (!document) document = std::make_shared<Document>();
  // Showing the same document again does nothing, so its selection and playback are not reset.
  if (document == fDocument) return;
  // The old document must stop reporting here before it is swapped out, or its callbacks would
  // keep calling this view.
  if (fEnginesAttached) detachEngines();
  // previous keeps the old document alive until DocumentChanged has seen it.
  const std::shared_ptr<Document> previous = std::exchange(fDocument, std::move(document));
  attachEngines();
  // Runs after attachEngines, so the engine's AttachedView already reaches this view when the
  // background is handed over.
  fDocument->IO().BackgroundToView();
  DocumentChanged(previous.get());
  // Nothing of the view's own state belongs to the new image: no selection, no frames of the
  // old file, no converted copy; the zoom and the scroll position stay and are clamped.
  fPlayer.stop();
  fileLoaded();
  fSelected = false;
  fVSel = TIEVectorizedSelection{};
  // Forces the size check in Update to run even when the new image has the old size, so the
  // selection mask and alpha plane are rebuilt.
  fLastWidth = fLastHeight = -1;
  fUpdateReason = ieurIO;
  Update();
  ImageChange(0);
  // ImageChange has just set fImageSet, since Update reset the reason to ieurDefault; this
  // overrides it so an empty document reads as empty.
  fImageSet = !IsEmpty();  // an empty document shows as an empty view
}

// The engines report to the view that shows their document, and to no other. They are
// attached on first use rather than in the constructor, so that a subclass's AttachIO runs.
void TImageView::attachEngines() {
  // Set first, so that an AttachIO calling IO() or Proc() does not attach again recursively.
  fEnginesAttached = true;
  TImageIO& io = fDocument->IO();
  io.OnProgress = fOnProgress;
  io.OnFinishWork = fOnFinishWork;
  // These callbacks capture this; detachEngines clears them before the document changes or the
  // view dies.
  io.AttachedView.Background = [this] { return fBackground; };
  io.AttachedView.SetBackground = [this](TColor c) { SetBackground(c); };
  // A load keeps the zoom and the scroll position; the update clamps it to the new image.
  io.OnImageLoaded = [this](void*) {
    fileLoaded();
    fUpdateReason = ieurIO;
    Update();
    ImageChange(0);
  };
  AttachIO(io);

  TImageProc& proc = fDocument->Proc();
  proc.OnProgress = fOnProgress;
  proc.OnFinishWork = fOnFinishWork;
  // Copied by value: SetBackground and Assign write it again whenever the view's background
  // changes.
  proc.Background = fBackground;
  proc.OnGetSelection = [this]() -> const TIEMask* {
    // Null when nothing is selected or the mask is empty.
    return fSelected && !fSelMask.IsEmpty() ? &fSelMask.mask() : nullptr;
  };
  proc.OnSaveUndo = [this](void* sender, TIEUndoSource source) {
    if (OnSaveUndo) OnSaveUndo(sender, source);
  };
  proc.OnUndoRedo = [this](void* sender, bool isUndo, TIEUndoSource source, const TIEUndoData* data, int index,
                           bool& handled) {
    if (OnUndoRedo) OnUndoRedo(sender, isUndo, source, data, index, handled);
  };
  proc.OnWriteUndoState = [this](TIEUndoSource source) { return WriteUndoState(source); };
  proc.OnReadUndoState = [this](TIEUndoSource source, const std::vector<uint8_t>& data) {
    ReadUndoState(source, data);
  };
  // An edit or a restore replaced the pixels (1): new size, scroll clamping, mask resized.
  // An undo or redo moved its states (2): the image is no longer the file's either way.
  proc.OnImageChange = [this](void*, int changeSource) {
    // Update runs before ImageChange so the new size, the clamped scroll position and the resized
    // mask are in place when listeners hear of the change.
    if (changeSource == 1) {
      fUpdateReason = ieurImageEdited;
      Update();
    } else if (changeSource == 2) {
      // ImageChange marks only source 1 as modified, so an undo or redo sets the flag here.
      fDocument->SetModified(true);
    }
    ImageChange(changeSource);
  };
}

void TImageView::detachEngines() {
  // Proc's Background is a plain value and stays as it was; only the callbacks are cleared.
  fEnginesAttached = false;
  TImageIO& io = fDocument->IO();
  io.OnProgress = nullptr;
  io.OnFinishWork = nullptr;
  io.OnImageLoaded = nullptr;
  io.AttachedView = {};
  TImageProc& proc = fDocument->Proc();
  proc.OnProgress = nullptr;
  proc.OnFinishWork = nullptr;
  proc.OnGetSelection = nullptr;
  proc.OnSaveUndo = nullptr;
  proc.OnUndoRedo = nullptr;
  proc.OnWriteUndoState = nullptr;
  proc.OnReadUndoState = nullptr;
  proc.OnImageChange = nullptr;
}

// The view has no objects or layers of its own to keep.
std::vector<uint8_t> TImageView::WriteUndoState(TIEUndoSource source) {
  // Every other source yields an empty state.
  return source == ieuSelection ? writeSelectionState(fVSel) : std::vector<uint8_t>{};
}

void TImageView::ReadUndoState(TIEUndoSource source, const std::vector<uint8_t>& data) {
  if (source == ieuSelection) restoreSelection(data);
}

void TImageView::SetOnProgress(TIEProgressEvent v) {
  fOnProgress = std::move(v);
  // The field is set before IO(), because IO() may attach the engines, and attaching copies
  // fOnProgress into them.
  IO().OnProgress = fOnProgress;
  Proc().OnProgress = fOnProgress;
}

void TImageView::SetOnFinishWork(TNotifyEvent v) {
  fOnFinishWork = std::move(v);
  IO().OnFinishWork = fOnFinishWork;
  Proc().OnFinishWork = fOnFinishWork;
}

void TImageView::ImageChange(int ChangeSource) {
  // Only edits mark the document modified here: a load (0) leaves it as read, and source 2 is
  // marked by its callers.
  if (ChangeSource == 1) fDocument->SetModified(true);
  // A load or an undo or redo lets AutoShrink and AutoStretch fit again; an edit leaves a
  // suspended fit suspended.
  if (ChangeSource == 0 || ChangeSource == 2) fAutoFitSuspended = false;
  if (OnImageChange) OnImageChange(this);
  if (fPlayer.Playing()) fPlayer.restart();
  // A reason left at ieurComponentStuffChanged by an Update skipped under the lock keeps the image
  // from counting as set.
  if (fUpdateReason != ieurComponentStuffChanged) fImageSet = true;
  fBackBufferDirty = true;
  fDisplayTransformStale = true;
  // The copy was made from the old pixels and can no longer be shown.
  fDisplayCopy.drop();
  // Under the paint lock only the flags are set; the repaint waits for UnlockPaint's Update.
  if (fLockPaint == 0) QWidget::update();
  CallBitmapChangeEvents(2);
}

void TImageView::Clear() {
  // The background is turned into the format's own value: its grey level on a grey image, the
  // nearest entry on a palette image.
  image().Fill(fillValueFor(image(), ColorToRGB(fBackground)));
  image().RemoveAlphaChannel(false);
  // Update before ImageChange, as in the engine callback, so listeners see the final layout.
  Update();
  ImageChange(2);
}

void TImageView::Blank() {
  // A 1 x 1 image is what IsEmpty reports as empty.
  image().Allocate(1, 1, ie24RGB);
  Clear();
  fPlayer.stop();  // after Clear, whose image change would restart it
  // Set after Clear, whose ImageChange set it to true.
  fImageSet = false;
}

void TImageView::ClearAll() {
  // Clear's Update is skipped under the lock, and UnlockUpdateEx releases it without one; Blank
  // then reallocates and runs the single Update.
  LockUpdate();
  Clear();
  UnlockUpdateEx();
  Blank();
}

void TImageView::Assign(const TImageView& Source) {
  LockUpdate();
  image().Assign(Source.image());
  fBackground = Source.fBackground;
  // Keeps the processing engine's copy of the background in step; this attaches the engines if
  // needed.
  Proc().Background = fBackground;
  fBackgroundStyle = Source.fBackgroundStyle;
  fEnableAlphaChannel = Source.fEnableAlphaChannel;
  fHorizAlignment = Source.fHorizAlignment;
  fVertAlignment = Source.fVertAlignment;
  MouseWheelParams = Source.MouseWheelParams;
  fDpiX = Source.fDpiX;
  fDpiY = Source.fDpiY;
  fGeometry.setScrollBars(Source.ScrollBars());
  // The scroll style and other inputs go in before the zoom, which is set without an update;
  // UnlockUpdate then runs one Update, but only if the view was not already locked before Assign.
  applyGeometryInputs();
  fGeometry.setZoomXNoUpdate(Source.ZoomX());
  fGeometry.setZoomYNoUpdate(Source.ZoomY());
  UnlockUpdate();
  ImageChange(2);
}

// Only an image smaller than 2 on both sides counts: 1 x 1 is empty, 1 x 5 is not.
bool TImageView::IsEmpty() const { return image().IsEmpty() || (image().Width() < 2 && image().Height() < 2); }

bool TImageView::IsEmpty2() const {
  if (image().IsEmpty()) return true;
  // Once an image was set, only a bitmap with no pixels counts as empty.
  if (fImageSet) return false;
  if (image().Width() <= 1 || image().Height() <= 1) return true;
  // An unset image of exactly the widget's size whose top-left pixel is the background colour also
  // reads as empty.
  return image().Width() == width() && image().Height() == height() &&
         rgbToColor(image().GetPixels(0, 0)) == ColorToRGB(fBackground);
}

void TImageView::SetDpiX(int v) { SetDPI(v, fDpiY); }
void TImageView::SetDpiY(int v) { SetDPI(fDpiX, v); }

void TImageView::SetDPI(int x, int y) {
  fDpiX = x;
  fDpiY = y;
  // Keeps the I/O engine's parameters in step with the view's; IO() attaches the engines if
  // needed.
  IO().Params().SetDpiX(x);
  IO().Params().SetDpiY(y);
}

// --- update -------------------------------------------------------------------------------

void TImageView::applyGeometryInputs() {
  fGeometry.setBorderWidth(FrameWidth());
  // The fitting zoom leaves the border free; only the styles with their own frame differ.
  int fit = FrameWidth();
  if (fBackgroundStyle == iebsCropped) fit = k3DEdgeSize;
  if (fBackgroundStyle == iebsCropShadow) fit = 5;
  if (fBackgroundStyle == iebsSoftShadow) fit = 9;
  fGeometry.setFitFrame(fit, fit);
  fGeometry.setAlignment(fHorizAlignment, fVertAlignment);
  fGeometry.setScrollBarsAlwaysVisible(fScrollBarsAlwaysVisible);
  fGeometry.setControlSize(width(), height());
  fGeometry.setImageSize(image().Width(), image().Height());
}

void TImageView::autoFit() {
  const double ideal = fGeometry.idealZoom();
  // A non-positive ideal zoom leaves the current zoom as it is.
  if (ideal <= 0) return;
  double z = 100;
  // For example an ideal of 40 gives 40 with AutoShrink, and an ideal of 250 stays 100 unless
  // AutoStretch is on.
  if (fAutoShrink && ideal < 100) z = ideal;
  if (fAutoStretch && ideal > 100) z = ideal;
  fGeometry.setZoomNoUpdate(z);
}

void TImageView::resizeSelectionMask() {
  // A live selection's mask is resized; without one the mask is allocated afresh at the image's
  // size.
  if (fSelected)
    fSelMask.Resize(image().Width(), image().Height());
  else
    fSelMask.Allocate(image().Width(), image().Height());
}

void TImageView::Update() {
  // A locked update returns before resetting fUpdateReason, so the reason set before it stays
  // until the next Update that runs.
  if (fUpdateLocked > 0) return;
  applyGeometryInputs();
  // Fitting comes before the geometry update so the new zoom is the one clamped and laid out.
  if ((fAutoShrink || fAutoStretch) && !fAutoFitSuspended) autoFit();
  if (image().Width() != fLastWidth || image().Height() != fLastHeight) {
    fLastWidth = image().Width();
    fLastHeight = image().Height();
    resizeSelectionMask();
    const TIEBitmap* alpha = image().AlphaChannelOpt();
    // An alpha plane of another size is replaced by a new one of the image's size; the old plane's
    // values are not kept.
    if (alpha && (alpha->Width() != image().Width() || alpha->Height() != image().Height()))
      image().ReplaceAlphaChannel(TIEBitmap::CreateAsAlphaChannel(image().Width(), image().Height(), image().Location()));
  }
  // Listeners hear of a clamped scroll position before it is applied.
  const ViewGeometry::UpdateReport report =
      fGeometry.update([this](int axis, int64_t position) { NotifyViewChanging(axis, double(position)); });
  // Listeners hear of the clamp as change 0 after the new position is in place.
  if (report.clampedX || report.clampedY) NotifyViewChange(0);
  layoutChildren();
  syncScrollBars();
  fBackBufferDirty = true;
  // Resizes and settings come here too; only another colour description needs a new lookup.
  if (!(image().ColorProfile() == fDisplayTransformSource)) fDisplayTransformStale = true;
  if (fLockPaint == 0) QWidget::update();
  // The reason holds for this Update only.
  fUpdateReason = ieurDefault;
}

void TImageView::UnlockUpdate() {
  if (fUpdateLocked > 0) --fUpdateLocked;
  // Only the unlock that reaches zero catches up on the updates skipped meanwhile.
  if (fUpdateLocked == 0) Update();
}

void TImageView::UnlockUpdateEx() {
  if (fUpdateLocked > 0) --fUpdateLocked;
}

void TImageView::FrameChanged() {
  // UpdateReason() reads ieurComponentStuffChanged during this Update only; Update resets it.
  fUpdateReason = ieurComponentStuffChanged;
  Update();
}

void TImageView::resizeEvent(QResizeEvent* event) {
  TIEView::resizeEvent(event);
  Update();
}

// --- scroll bars --------------------------------------------------------------------------

void TImageView::layoutChildren() {
  // The bars sit just outside the client area inside the frame, and the corner fills the square
  // where they meet; they are placed even when hidden.
  const int b = FrameWidth(), cw = fGeometry.clientWidth(), ch = fGeometry.clientHeight();
  const int extent = fGeometry.scrollBarExtent();
  const bool h = fGeometry.horizontalBar().visible, v = fGeometry.verticalBar().visible;
  fHScroll->setGeometry(b, b + ch, cw, extent);
  fVScroll->setGeometry(b + cw, b, extent, ch);
  fCorner->setGeometry(b + cw, b + ch, extent, extent);
  fHScroll->setVisible(h);
  fVScroll->setVisible(v);
  fCorner->setVisible(h && v);
}

void TImageView::syncScrollBars() {
  // The signal blocker stops the bars' own signals, and the flag makes onScrollAction ignore
  // anything that still arrives while values are set.
  fSyncingBars = true;
  for (QScrollBar* bar : {fHScroll, fVScroll}) {
    const ScrollBarSetup& setup = bar == fHScroll ? fGeometry.horizontalBar() : fGeometry.verticalBar();
    const QSignalBlocker block(bar);
    bar->setEnabled(setup.enabled);
    // Positions run over a fixed range of kRange: the maximum is kRange less the page so value
    // plus page never passes kRange, and a page larger than kRange gives 0.
    bar->setRange(0, std::max(ScrollBarSetup::kRange - setup.page, 0));
    bar->setPageStep(setup.page);
    // A line is a twentieth of the page, at least 1: a page of 100 steps by 5, a page of 10 by 1.
    bar->setSingleStep(std::max(setup.page / 20, 1));
    bar->setValue(setup.position);
  }
  fSyncingBars = false;
}

void TImageView::onScrollAction(bool horizontal, int action) {
  if (fSyncingBars) return;
  QScrollBar* bar = horizontal ? fHScroll : fVScroll;
  const TIEScrollBarParams& params = horizontal ? HScrollBarParams : VScrollBarParams;
  // iescPosition covers a tracked thumb move and the release sent with action -1.
  TIEScrollCommand command = iescPosition;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: command = iescLineDown; break;
    case QAbstractSlider::SliderSingleStepSub: command = iescLineUp; break;
    case QAbstractSlider::SliderPageStepAdd: command = iescPageDown; break;
    case QAbstractSlider::SliderPageStepSub: command = iescPageUp; break;
    case QAbstractSlider::SliderToMinimum: command = iescTop; break;
    case QAbstractSlider::SliderToMaximum: command = iescBottom; break;
    case QAbstractSlider::SliderMove:
      if (!params.Tracking) return;  // applied when the thumb is released
      break;
    default: break;
  }
  if (horizontal)
    DoHorizScroll(command, bar->sliderPosition());
  else
    DoVertScroll(command, bar->sliderPosition());
  // The bar shows where the view went, not where the bar's own step would have put it.
  const ScrollBarSetup& setup = horizontal ? fGeometry.horizontalBar() : fGeometry.verticalBar();
  // The position is written without the blocker, so the bar may emit again; fSyncingBars is not
  // set here.
  bar->setSliderPosition(setup.position);
}

// --- appearance and events ----------------------------------------------------------------

void TImageView::SetBackground(TColor v) {
  if (v == fBackground) return;
  fBackground = v;
  // Proc().Background is kept equal to the view's background; this attaches the engines if needed.
  Proc().Background = v;
  fUpdateReason = ieurComponentStuffChanged;
  Update();
}

void TImageView::SetBackgroundStyle(TIEBackgroundStyle v) {
  fBackgroundStyle = v;
  // The style changes the fitting frame in applyGeometryInputs as well as the pattern, so the
  // buffer is redrawn and the layout updated.
  fBackBufferDirty = true;
  QWidget::update();
  Update();
}

void TImageView::SetEnableAlphaChannel(bool v) {
  fEnableAlphaChannel = v;
  Update();
}

void TImageView::SetAutoShrink(bool v) {
  fAutoShrink = v;
  Update();
}

void TImageView::SetAutoStretch(bool v) {
  fAutoStretch = v;
  Update();
}

void TImageView::SetScrollBars(TScrollStyle v) {
  fGeometry.setScrollBars(v);
  Update();
}

void TImageView::SetScrollBarsAlwaysVisible(bool v) {
  fScrollBarsAlwaysVisible = v;
  Update();
}

void TImageView::SetImageHorizAlignment(TIEHAlign v) {
  fHorizAlignment = v;
  Update();
}

void TImageView::SetImageVertAlignment(TIEVAlign v) {
  fVertAlignment = v;
  Update();
}

void TImageView::SetCursor(int v) {
  // The handler runs before the change, so Cursor() still gives the old number there.
  if (OnSetCursor) OnSetCursor(this, v);
  fCursor = v;
  // A new cursor ends any temporary one.
  fTemporaryCursor = 0;
  QWidget::setCursor(cursorByNumber(v));
}

void TImageView::NotifyViewChange(int Change) {
  if (OnViewChange) OnViewChange(this, Change);
}

void TImageView::NotifyViewChanging(int Change, double newValue) {
  if (OnViewChanging) OnViewChanging(this, Change, newValue);
}

}  // namespace vm
