// TImageView: the selection's operations (Select, Deselect, EndSelect, the box, copying the
// selected pixels) and its drawing: the running dashes while the user works, the marching
// outline of the mask afterwards, and the resize grips.
#include <QElapsedTimer>
#include <QPainter>

#include "image/exception.h"
#include "view/fill_value.h"
#include "platform/qt_color.h"
#include "view/image_view.h"
#include "view/selection_outline.h"
#include "view/selection_state.h"

namespace vm {
namespace {

// Draws each point as a single 1-pixel dot. An empty list returns early without changing the pen.
void drawPoints(QPainter& painter, const std::vector<TPoint>& points, const QColor& color) {
  if (points.empty()) return;
  QPolygon polygon;
  polygon.reserve(qsizetype(points.size()));
  for (const TPoint& p : points) polygon.append(QPoint(p.x, p.y));
  painter.setPen(QPen(color, 1));
  painter.drawPoints(polygon);
}

// Radius of each grip ellipse. animateSelection also uses it to size the repaint margin around the
// outline.
constexpr int kGripSize = 5;

}  // namespace

// --- operations ---------------------------------------------------------------------------

bool TImageView::selectionInProgress() const {
  // Any of these three states means a rectangle drag, move or resize is under way.
  return fRectSelecting || fSelectResizing != ieNone || fSelectMoving;
}

// Corners are converted from screen to bitmap coordinates. A rectangle with zero width or height
// adds nothing, but EndSelect still runs, so a replace with such a rectangle leaves no selection.
void TImageView::Select(int x1, int y1, int x2, int y2, TIESelOp Op) {
  if (Op == iespReplace) {
    fSelMask.Empty();
    fVSel.Clear();
  }
  if (x1 != x2 && y1 != y2) {
    const SelRect r = buildSelectionRect(XScr2Bmp(x1), YScr2Bmp(y1), XScr2Bmp(x2), YScr2Bmp(y2), false,
                                         SelectionAspectRatio, image().Width(), image().Height());
    fSelected = true;
    // Subtract polygons get value 0 and every other operation gets 1. EndSelect writes that value
    // into the mask.
    fVSel.AddRectangle(r, Op == iespSubtract ? 0 : 1);
    fVSel.Enabled = true;
    fVSel.Layout = TIEVectorizedSelection::LayoutRectangle;
  }
  EndSelect();
  fUpdateReason = ieurSelectionChanged;
  Update();
}

void TImageView::EndSelect() {
  // Every polygon's box is written into the mask in list order, so a later subtract box clears
  // bits set by earlier ones. The mask is not emptied here; a replace does that in Select.
  for (int i = 0; i < fVSel.PolygonCount(); ++i) fSelMask.FillRect(fVSel.PolygonBox(i), fVSel.Values[size_t(i)] != 0);
  // Bumping the version invalidates the outline cached by drawSelection.
  ++fMaskVersion;
  if (fSelMask.IsEmpty()) {
    fSelected = false;
    fVSel.Clear();
  }
  // The marching timer runs only while a selection exists and the animated option is set.
  if (fSelected && SelectionOptions.contains(iesoAnimated))
    fSelectionTimer.start();
  else
    fSelectionTimer.stop();
  QWidget::update();
}

void TImageView::Deselect() {
  if (fSelected) {
    fSelected = false;
    fVSel.Enabled = false;
  }
  fVSel.Clear();
  fSelMask.Empty();
  ++fMaskVersion;
  fRectSelecting = fSelectMoving = false;
  fSelectResizing = ieNone;
  fSelectionTimer.stop();
  restoreCursor();
  fUpdateReason = ieurSelectionChanged;
  Update();
}

// A selection kept by the undo history, laid on the image as it is now.
void TImageView::restoreSelection(const std::vector<uint8_t>& state) {
  // The stored state is read against the current image size, and an unreadable or empty state
  // becomes a plain deselect.
  const std::optional<TIEVectorizedSelection> kept = readSelectionState(state, image().Width(), image().Height());
  if (!kept || kept->PolygonCount() == 0) {
    Deselect();
    return;
  }
  fRectSelecting = fSelectMoving = false;
  fSelectResizing = ieNone;
  // The mask is allocated at the current image size before EndSelect rasterizes the restored
  // rectangles into it.
  fSelMask.Allocate(image().Width(), image().Height());
  fVSel.Points = kept->Points;
  fVSel.Values = kept->Values;
  fVSel.UpdateBox();
  fVSel.Enabled = true;
  fVSel.Layout = TIEVectorizedSelection::LayoutRectangle;
  fSelected = true;
  EndSelect();
  fUpdateReason = ieurSelectionChanged;
  Update();
}

// During a drag the vectorized box is read, whose right and bottom edges are exclusive, hence the
// -1. The mask bounds are already inclusive.
int TImageView::SelX1() const { return selectionInProgress() ? fVSel.RX1 : fSelMask.X1; }
int TImageView::SelY1() const { return selectionInProgress() ? fVSel.RY1 : fSelMask.Y1; }
int TImageView::SelX2() const { return selectionInProgress() ? fVSel.RX2 - 1 : fSelMask.X2; }
int TImageView::SelY2() const { return selectionInProgress() ? fVSel.RY2 - 1 : fSelMask.Y2; }

// With no selection, the whole image is returned. Otherwise the rectangle's right and bottom edges
// are exclusive.
TIERect TImageView::SelectedRect() const {
  if (!fSelected) return TIERect{0, 0, image().Width(), image().Height()};
  return TIERect{SelX1(), SelY1(), SelX2() + 1, SelY2() + 1};
}

bool TImageView::IsPointInsideSelection(int x, int y) const {
  // Points off the image read as outside, because the mask bounds-checks its coordinates.
  return fSelMask.GetPixel(XScr2Bmp(x), YScr2Bmp(y));
}

void TImageView::CopySelectionToBitmap(TIEBitmap& DestBitmap, bool FillBackground) {
  CopySelectionToBitmap(image(), DestBitmap, FillBackground);
}

void TImageView::CopySelectionToBitmap(const TIEBitmap& Source, TIEBitmap& DestBitmap, bool FillBackground) {
  if (Source.IsEmpty()) throw EIEException("Method only supported for image layers");
  if (Source.Width() != image().Width() || Source.Height() != image().Height())
    throw EIEException("The bitmap is not of the image's size");
  // A pending drag is ended first: the mask is rebuilt from the polygons and the drag states are
  // cleared.
  if (selectionInProgress()) {
    fSelMask.Empty();
    EndSelect();
    fRectSelecting = fSelectMoving = false;
    fSelectResizing = ieNone;
  }
  if (fSelMask.IsEmpty()) return;
  const int x1 = fSelMask.X1, y1 = fSelMask.Y1;
  // Inclusive bounds give the size; for example, X1=10 and X2=19 give w=10.
  const int w = fSelMask.X2 - x1 + 1, h = fSelMask.Y2 - y1 + 1;
  TIEBitmap result(w, h, Source.PixelFormat());
  if (result.IsEmpty()) return;
  Source.CopyPaletteTo(result);
  Source.CopyRectTo(result, x1, y1, 0, 0, w, h, true);
  // Pixels of the box outside the mask: the background, or transparent.
  const double background = fillValueFor(result, ColorToRGB(fBackground));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (fSelMask.GetPixel(x1 + x, y1 + y)) continue;
      if (FillBackground)
        result.FillRect(x, y, x, y, background);
      else
        result.AlphaChannel()->SetPixels_ie8(x, y, 0);
    }
  DestBitmap.Assign(std::move(result));
}

// --- drawing ------------------------------------------------------------------------------

void TImageView::drawSelection(QPainter& painter) {
  if (!fSelected && !selectionInProgress()) return;
  QElapsedTimer timer;
  timer.start();
  const int cw = fGeometry.clientWidth(), ch = fGeometry.clientHeight();
  std::vector<TPoint> first, second;
  // Rectangle dashes are drawn while dragging or when the mask is empty; otherwise the mask's
  // outline is drawn.
  const bool dashes = selectionInProgress() || fSelMask.IsEmpty();
  if (dashes) {
    for (int i = 0; i < fVSel.PolygonCount(); ++i) {
      const SelRect r = fVSel.PolygonBox(i);
      // Screen coordinates are clamped to ±2^24, which keeps them within int and within what
      // QPainter handles at extreme zoom.
      const auto clampScreen = [](int64_t v) { return int(std::clamp<int64_t>(v, -(1 << 24), 1 << 24)); };
      // The box's right and bottom edges are exclusive, so 1 is taken off to land on the last
      // pixel.
      dashedRectangle(clampScreen(fGeometry.xBmp2Scr(r.x1)), clampScreen(fGeometry.yBmp2Scr(r.y1)),
                      clampScreen(fGeometry.xBmp2Scr(r.x2)) - 1, clampScreen(fGeometry.yBmp2Scr(r.y2)) - 1,
                      fVSel.AniFt, cw, ch, first, second);
    }
  } else {
    // The outline is traced again only when the view or the mask version changes.
    const OutlineKey key{currentBufferKey(), fMaskVersion};
    if (!(key == fOutlineKey)) {
      fOutline = maskOutline(fSelMask, fGeometry);
      fOutlineKey = key;
    }
    // maskDashColor splits the outline points between the two colours by position and animation
    // step, which makes the dashes march.
    for (const TPoint& p : fOutline) (maskDashColor(p.x, p.y, fAniCounter) ? second : first).push_back(p);
  }
  drawPoints(painter, first, qColorOf(dashes ? fVSel.Color1 : SelColor1));
  drawPoints(painter, second, qColorOf(dashes ? fVSel.Color2 : SelColor2));

  // Grips are hidden while drawing or moving a rectangle, but remain visible during a resize.
  if (hasGrips() && !fRectSelecting && !fSelectMoving) drawGrips(painter, selectionScreenBox());
  // Slow outlines tick less often.
  fSelectionTimer.setInterval(std::max<int>(210, int(timer.elapsed() * 5)));
}

void TImageView::drawGrips(QPainter& painter, const SelRect& box) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(QColor(255, 255, 186));
  // Side grips sit at the midpoints of the edges, with eight grips in all.
  const int midX = (box.x1 + box.x2) / 2, midY = (box.y1 + box.y2) / 2;
  const QPoint corners[] = {{box.x1, box.y1}, {box.x2, box.y1}, {box.x2, box.y2}, {box.x1, box.y2}};
  const QPoint sides[] = {{box.x1, midY}, {box.x2, midY}, {midX, box.y1}, {midX, box.y2}};
  for (const QPoint& c : corners) painter.drawEllipse(c, kGripSize, kGripSize);
  for (const QPoint& c : sides) painter.drawEllipse(c, kGripSize, kGripSize);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
}

// A sizeable rectangular selection has grips on its last rectangle, the one they resize.
bool TImageView::hasGrips() const {
  return fSelected && SelectionOptions.contains(iesoSizeable) && fVSel.PolygonCount() > 0 &&
         fVSel.Layout == TIEVectorizedSelection::LayoutRectangle;
}

// Screen box of the last rectangle, clamped the same way as in drawSelection.
SelRect TImageView::selectionScreenBox() const {
  const SelRect r = fVSel.LastRectangle();
  const auto clampScreen = [](int64_t v) { return int(std::clamp<int64_t>(v, -(1 << 24), 1 << 24)); };
  return {clampScreen(fGeometry.xBmp2Scr(r.x1)), clampScreen(fGeometry.yBmp2Scr(r.y1)),
          clampScreen(fGeometry.xBmp2Scr(r.x2)), clampScreen(fGeometry.yBmp2Scr(r.y2))};
}

// Timer callback. It stops the timer when nothing is selected and holds the animation still during
// a drag.
void TImageView::animateSelection() {
  if (!fSelected) {
    fSelectionTimer.stop();
    return;
  }
  if (selectionInProgress()) return;
  // AniFt cycles through 0..9 for the dashed rectangle; fAniCounter drives the mask outline.
  fVSel.AniFt = (fVSel.AniFt + 1) % 10;
  ++fAniCounter;
  // Only the outline's neighbourhood is repainted.
  const SelRect box = fSelMask.IsEmpty() ? selectionScreenBox()
                                          : SelRect{XBmp2Scr(fSelMask.X1), YBmp2Scr(fSelMask.Y1),
                                                    XBmp2Scr(fSelMask.X2 + 1), YBmp2Scr(fSelMask.Y2 + 1)};
  // The margin adds 2 pixels beyond the grip radius so whole grips fall inside the repainted area.
  const int margin = kGripSize + 2;
  PaintRect(QRect(QPoint(box.x1 - margin, box.y1 - margin), QPoint(box.x2 + margin, box.y2 + margin)));
}

}  // namespace vm
