// TImageVect: the objects drawn over the view after the image, the grips of the selected
// objects, and merging the objects into a bitmap at one bitmap pixel per unit. Both go
// through paintObject, so what the view shows is what a merge writes.
#include <QPainter>
#include <algorithm>

#include "platform/qt_color.h"
#include "vect/bitmap_canvas.h"
#include "vect/image_vect.h"
#include "vect/object_painter.h"

namespace vm {

namespace {

// Alpha, out of 255, applied to both the grip pen and the grip brush, so grips stay partly
// see-through over the image.
constexpr int kGripTransparency = 180;

QColor gripColor(TColor c) {
  QColor q = qColorOf(c);
  q.setAlpha(kGripTransparency);
  return q;
}

}  // namespace

// The count never goes below zero, so extra unlocks are harmless; while it is above zero,
// LayerPainted draws nothing and LayersInsideImage reports true.
void TImageVect::ObjUnLockPaint() {
  if (fObjLockPaint > 0) --fObjLockPaint;
}

void TImageVect::SetObjGraphicRender(bool v) {
  fObjGraphicRender = v;
  Update();
}

// Union of the extents of every object in drawing order, looked up through the heap by handle.
TRect TImageVect::ObjectsExtents() const {
  const AnnotationObjects& store = objs();
  return extentsOf(store.Order, [&store](int h) -> const TIEVObject& { return *store.Heap[size_t(h)]; });
}

// kAllObjects gives every handle in drawing order, kAllSelected gives the selection in the order
// it was chosen, and any other value must be a live handle.
std::vector<int> TImageVect::handlesFor(int hobj) const {
  if (hobj == kAllObjects) return objs().Order;
  if (hobj == kAllSelected) return objs().Selection;
  return {requireLive(hobj)};
}

// Paints each handle in the given order, skipping objects that are dead, on another layer, hidden,
// under the text editor (screen only) or outside `visible`. A null destination means the screen; a
// bitmap means a merge.
void TImageVect::drawObjects(QPainter& painter, QImage& target, std::vector<int> handles, const ObjectMapping& m,
                             const ObjectPaintOptions& options, TIEBitmap* destination, std::optional<int> layer,
                             const QRect& visible, QPoint destOrigin) {
  if (AllObjectsHidden) return;
  // handles is a copy: an event handler may add or remove objects.
  for (int h : handles) {
    // A handle can die during the loop if a draw event removes an object.
    if (liveHandle(h) < 0) continue;
    TIEVObject& o = *objs().Heap[size_t(h)];
    if (layer && o.Layer != *layer) continue;
    if (!o.Style.contains(ievsVisible)) continue;
    if (h == fTextEditing && !destination) continue;  // the editor shows it
    if (!objectTargetExtent(o, m, options).intersects(visible)) continue;
    // The one-pixel pen is written into the stored object itself, not just used for this draw.
    if (o.Kind == iekBOX && o.BoxHighlight) o.PenWidth = 1;
    // Rect handed to the events; destOrigin moves it from canvas coordinates back into bitmap
    // coordinates during a merge.
    const QRect destRect = m.cover(o.x1, o.y1, o.x2, o.y2).translated(destOrigin);
    bool handled = false;
    // An OnBeforeDrawObject handler that sets handled replaces the default painting; the object is
    // still counted in fObjDrawed.
    if (OnBeforeDrawObject) OnBeforeDrawObject(this, h, destination, &painter, destRect, false, handled);
    if (!handled) paintObject(painter, target, o, m, options);
    ++fObjDrawed;
    if (OnAfterDrawObject) OnAfterDrawObject(this, h, destination, &painter, destRect, false, handled);
  }
}

QRect TImageVect::objectScreenRect(int hobj) const {
  const TIEVObject& o = object(hobj);
  // The screen rectangle that covers the pixels of both corners at the current zoom.
  return viewMapping().cover(o.x1, o.y1, o.x2, o.y2);
}

// Corners come first (x1y1, x2y2, x2y1, x1y2), then the left, right, top and bottom midpoints,
// then the centre. For example, corners at (10,20) and (30,60) put the centre at (20,40).
std::array<QPointF, 9> TImageVect::gripPoints(int hobj) const {
  const TIEVObject& o = object(hobj);
  const ObjectMapping m = viewMapping();
  const double ax = m.centreX(o.x1), ay = m.centreY(o.y1), bx = m.centreX(o.x2), by = m.centreY(o.y2);
  const double cx = (ax + bx) / 2, cy = (ay + by) / 2;
  return {QPointF(ax, ay), {bx, by}, {bx, ay}, {ax, by}, {ax, cy}, {bx, cy}, {cx, ay}, {cx, by}, {cx, cy}};
}

void TImageVect::drawGrips(QPainter& painter) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, ObjAntialias);
  // The psClear style turns the pen off; otherwise the grip pen is solid in the grip colour.
  painter.setPen(QPen(gripColor(ObjGripPen.Color), ObjGripPen.Width, ObjGripPen.Style == psClear ? Qt::NoPen : Qt::SolidLine));
  painter.setBrush(ObjGripBrush.Style == bsClear ? QBrush() : QBrush(gripColor(ObjGripBrush.Color)));
  const double g = ObjGripSize;
  const AnnotationObjects& store = objs();
  for (int h : store.Selection) {
    const TIEVObject& o = *store.Heap[size_t(h)];
    if (!o.Style.contains(ievsSelectable) || o.Style.contains(ievsHideGrips)) continue;
    const std::array<QPointF, 9> points = gripPoints(h);
    // A line shows grips only at its two end points; other objects show the four corners and four
    // midpoints, so the centre point is never drawn.
    const size_t count = o.Kind == iekLINE ? 2 : 8;
    for (size_t i = 0; i < count; ++i) {
      // A square of side 2g centred on the point; ObjGripSize 3 gives a 6×6 grip.
      const QRectF grip(points[i].x() - g, points[i].y() - g, 2 * g, 2 * g);
      if (ObjGripShape == iegsCircle)
        painter.drawEllipse(grip);
      else
        painter.drawRect(grip);
    }
  }
  painter.restore();
}

// The outline of an object being placed, or of a range being selected: drawn over the shown
// frame, black under white dashes so that it stays visible over any image.
void TImageVect::drawRubberBand(QPainter& painter) const {
  const std::optional<RubberBand> band = fInteraction.rubberBand();
  if (!band) return;
  // Normalised so that a drag up and to the left still gives a rectangle with positive size.
  const QRect r = QRect(band->from, band->to).normalized();
  for (const QPen& pen : {QPen(Qt::black, 1), QPen(Qt::white, 1, Qt::DashLine)}) {
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (band->shape) {
      case iekLINE: painter.drawLine(band->from, band->to); break;
      case iekELLIPSE: painter.drawEllipse(r); break;
      default: painter.drawRect(r); break;
    }
  }
}

void TImageVect::paintEvent(QPaintEvent* event) {
  TImageView::paintEvent(event);
  if (IsEditMode()) placeTextEditor();  // after a scroll or a zoom
  if (!fInteraction.rubberBand()) return;
  QPainter painter(this);
  // The band is held in client coordinates, so the painter is moved to the client origin first.
  painter.translate(clientOrigin());
  drawRubberBand(painter);
}

ObjectMapping TImageVect::viewMapping() const {
  // Bitmap coordinates go to screen coordinates through XBmp2Scr/YBmp2Scr; zoom percentages become
  // scale factors, so 200% becomes 2.0.
  return ObjectMapping{[this](int x) { return double(XBmp2Scr(x)); }, [this](int y) { return double(YBmp2Scr(y)); },
                       ZoomX() / 100.0, ZoomY() / 100.0};
}

ObjectPaintOptions TImageVect::viewPaintOptions(const ObjectMapping& m) const {
  ObjectPaintOptions options;
  // Antialiasing is turned off while the button is held, but only when ObjEnableFastDrawing allows
  // it.
  options.antialias = ObjAntialias && !(fFastDrawing && ObjEnableFastDrawing);
  options.zoomWidth = ZoomObjectsWidth;
  // The screen rectangle of the whole bitmap, from pixel (0,0) to (Width-1, Height-1).
  options.bitmapArea = m.cover(0, 0, Bitmap().Width() - 1, Bitmap().Height() - 1);
  return options;
}

// True when every object's extent, widened by the grip reach for selected objects, lies within the
// bitmap's screen area, or when nothing is being drawn at all.
bool TImageVect::LayersInsideImage() const {
  if (AllObjectsHidden || fObjLockPaint > 0) return true;
  const ObjectMapping m = viewMapping();
  const ObjectPaintOptions options = viewPaintOptions(m);
  // Grip half-size plus pen width plus one pixel of margin; size 4 with pen 1 gives a reach of 6.
  const int gripReach = ObjGripSize + ObjGripPen.Width + 1;
  const AnnotationObjects& store = objs();
  return std::none_of(store.Order.begin(), store.Order.end(), [&](int h) {
    const QRect extent = objectTargetExtent(*store.Heap[size_t(h)], m, options);
    const int grips = IsSelObject(h) ? gripReach : 0;
    return !options.bitmapArea.contains(extent.adjusted(-grips, -grips, grips, grips));
  });
}

void TImageVect::LayerPainted(int layer, QImage& buffer, const QRect& updateRect) {
  if (fObjLockPaint > 0) return;
  // Fast drawing stays on until mouseStable clears it, 50 ms after the release.
  if (fLeftHeld) fFastDrawing = true;
  fObjDrawed = 0;
  const ObjectMapping m = viewMapping();
  const ObjectPaintOptions options = viewPaintOptions(m);
  QPainter painter(&buffer);
  painter.setClipRect(updateRect);
  // With ObjAnchorToLayers each layer draws only its own objects; otherwise every call draws all
  // objects.
  drawObjects(painter, buffer, objs().Order, m, options, nullptr, ObjAnchorToLayers ? std::optional<int>(layer) : std::nullopt,
              updateRect, QPoint());
  drawGrips(painter);
}

void TImageVect::mergeInto(TIEBitmap& target, const std::vector<int>& handles, bool antialias, bool adaptPixelFormat,
                           std::optional<int> layer) {
  // The render and fast-drawing flags are saved here and restored at the end, so a merge always
  // paints at full quality.
  const bool wasGraphicRender = fObjGraphicRender, wasFast = fFastDrawing;
  fObjGraphicRender = antialias;
  fFastDrawing = false;
  if (adaptPixelFormat && !target.IsEmpty() && target.PixelFormat() != ie24RGB) target.SetPixelFormat(ie24RGB);
  if (target.IsEmpty()) {
    const TRect e = ObjectsExtents();
    const TIEPixelFormat format = target.PixelFormat() == ienull ? ie24RGB : target.PixelFormat();
    // An empty target is sized from (0,0) up to the objects' right and bottom edges, so extents
    // ending at (99,49) give 100×50. The target stays empty when the extents are negative or the
    // allocation fails.
    if (e.Right >= 0 && e.Bottom >= 0 && target.Allocate(e.Right + 1, e.Bottom + 1, format)) target.Fill(0);
  }
  ObjectPaintOptions options;
  options.antialias = ObjAntialias;
  options.zoomWidth = ZoomObjectsWidth;
  const ObjectMapping whole = ObjectMapping::identity();
  QRect region;
  // The area to update, in bitmap pixels at one pixel per unit.
  for (int h : handles) region |= objectTargetExtent(*objs().Heap[size_t(h)], whole, options);
  BitmapCanvas canvas(target, region);
  if (!canvas.isEmpty()) {
    const QPoint origin = canvas.origin();
    const ObjectMapping m = ObjectMapping::identity(origin.x(), origin.y());
    // The target bitmap seen from the canvas's coordinates: an origin of (40,30) and a 200×100
    // target give a rect at (-40,-30) of size 200×100.
    options.bitmapArea = QRect(-origin, QSize(target.Width(), target.Height()));
    QPainter painter(&canvas.image());
    // Passing the target as destination keeps a memo that is being edited in the merge and tells
    // the events that this is not the screen.
    drawObjects(painter, canvas.image(), handles, m, options, &target, layer, canvas.image().rect(), origin);
    // Painting must end before the canvas image is written back into the target.
    painter.end();
    canvas.store();
  }
  fObjGraphicRender = wasGraphicRender;
  fFastDrawing = wasFast;
}

void TImageVect::CopyObjectToBack(int hobj, bool Antialias, bool AdaptBitmapPixelFormat) {
  // Anchored objects are merged only from layer 0. The objects stay in the store after the merge.
  mergeInto(*IEBitmap(), handlesFor(hobj), Antialias, AdaptBitmapPixelFormat,
            ObjAnchorToLayers ? std::optional<int>(0) : std::nullopt);
  Update();
  ImageChange(2);
}

void TImageVect::CopyObjectsToBack(bool Antialias, bool AdaptBitmapPixelFormat) {
  CopyObjectToBack(kAllObjects, Antialias, AdaptBitmapPixelFormat);
}

void TImageVect::DrawObjectsToBitmap(TIEBitmap& target, bool Antialias, bool AdaptBitmapPixelFormat) {
  // These bitmap merges take objects from every layer.
  mergeInto(target, objs().Order, Antialias, AdaptBitmapPixelFormat, std::nullopt);
}

void TImageVect::DrawOneObjectToBitmap(int hobj, TIEBitmap& target, bool Antialias, bool AdaptBitmapPixelFormat) {
  mergeInto(target, handlesFor(hobj), Antialias, AdaptBitmapPixelFormat, std::nullopt);
}

}  // namespace vm
