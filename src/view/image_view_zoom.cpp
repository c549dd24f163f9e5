// TImageView: zoom, fit, the mouse wheel, scrolling and the coordinate mapping.
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

#include "view/image_view.h"
#include "view/zoom_steps.h"

namespace vm {
namespace {

// Clamps 64-bit geometry values into int range; for example, 3e9 becomes INT_MAX.
int saturate(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

// --- zoom ---------------------------------------------------------------------------------

void TImageView::applyZoom(double x, double y, bool xAxis, bool yAxis) {
  // The value reported is the x zoom when that axis changes, otherwise the y zoom.
  const double requested = xAxis ? x : y;
  // The change is announced before validation, so even rejected values are reported.
  NotifyViewChanging(2, requested);
  // Rejects zero, negative values and NaN, since any comparison with NaN is false.
  if (!(requested > 0)) return;
  if ((!xAxis || x == ZoomX()) && (!yAxis || y == ZoomY())) return;
  // Depending on the option, auto fit is either turned off or only suspended.
  if (DisplayOptions.contains(iedoDisableAutoFitWhenZoom))
    fAutoShrink = fAutoStretch = false;
  else
    fAutoFitSuspended = true;
  LockPaint();
  // Equal zoom on both axes goes through the single setter.
  if (xAxis && yAxis && x == y)
    SetZoomNoUpdate(x);
  else {
    if (xAxis) SetZoomXNoUpdate(x);
    if (yAxis) SetZoomYNoUpdate(y);
  }
  // The first pass may show or hide a scroll bar and so change the client size.
  for (int pass = 0; pass < 2; ++pass) {
    fUpdateReason = ieurZoomed;
    Update();
  }
  // Painting is unlocked without drawing, then one repaint is requested after both layout passes.
  NPUnlockPaint();
  Paint();
  NotifyViewChange(1);
}

void TImageView::SetZoom(double v) { applyZoom(v, v, true, true); }
void TImageView::SetZoomX(double v) { applyZoom(v, ZoomY(), true, false); }
void TImageView::SetZoomY(double v) { applyZoom(ZoomX(), v, false, true); }

void TImageView::ZoomIn() { SetZoom(nextZoomStep(ZoomX(), GetIdealZoom(), true)); }
void TImageView::ZoomOut() { SetZoom(nextZoomStep(ZoomX(), GetIdealZoom(), false)); }

void TImageView::Fit(bool StretchSmall) {
  // Images narrower or shorter than 2 pixels are left as they are.
  if (image().Width() < 2 || image().Height() < 2) return;
  fGeometry.hideScrollBars();
  // The ideal zoom is measured with the scroll bars hidden, so it uses the full client area.
  double z = GetIdealZoom();
  // Without StretchSmall the zoom is capped at 100, so a small image is never enlarged.
  if (!StretchSmall && z > 100) z = 100;
  if (z == ZoomX() && z == ZoomY()) {
    NotifyViewChanging(2, z);
    Update();  // the bars were hidden: lay the view out again
    return;
  }
  SetZoom(z);
}

void TImageView::ZoomAt(int x, int y, double ZoomVal, bool Center) {
  if (!(ZoomVal > 0)) {
    NotifyViewChanging(2, ZoomVal);
    return;
  }
  // The bitmap point under (x, y), with its fraction, before the change.
  const double bx = double(x - OffsetX() + fGeometry.viewX()) * 100.0 / ZoomX();
  const double by = double(y - OffsetY() + fGeometry.viewY()) * 100.0 / ZoomY();
  SetZoom(ZoomVal);
  const int tx = Center ? ClientWidth() / 2 : x, ty = Center ? ClientHeight() / 2 : y;
  SetViewXY(truncTo64(bx * ZoomX() / 100.0 - (tx - OffsetX())), truncTo64(by * ZoomY() / 100.0 - (ty - OffsetY())));
}

void TImageView::wheelEvent(QWheelEvent* event) {
  event->accept();
  // Wheel deltas are accumulated into whole notches, and each notch applies one step.
  const int notches = fWheel.add(event->angleDelta().y());
  const QPoint mouse = toClient(event->position());
  for (int i = 0; i < std::abs(notches); ++i) {
    int d = notches > 0 ? -1 : 1;  // turned away from the user: -1
    if (MouseWheelParams.InvertDirection) d = -d;
    const double z = ZoomX();
    switch (MouseWheelParams.Action) {
      case iemwZoom:
      case iemwZoomView: {
        // The zoom callbacks are called before the new zoom is applied.
        double newZoom = wheelZoom(z, d, MouseWheelParams);
        if (newZoom > z && OnZoomIn) OnZoomIn(this, newZoom);
        if (newZoom < z && OnZoomOut) OnZoomOut(this, newZoom);
        if (MouseWheelParams.ZoomPosition == iemwMouse)
          ZoomAt(mouse.x(), mouse.y(), newZoom, false);
        else
          SetZoom(newZoom);
        break;
      }
      case iemwVScroll: {
        int64_t mx, my;
        fGeometry.maxView(mx, my);
        // Scrolling is horizontal with Ctrl held, or when only horizontal scrolling is possible.
        const bool horizontal = (event->modifiers() & Qt::ControlModifier) || (my == 0 && mx > 0);
        // Absolute mode scrolls Value times the zoom factor, at least 1. Percent mode scrolls a
        // share of the client size; for example, Value 10 with a height of 600 gives 60.
        const int64_t amount =
            MouseWheelParams.Variation == iemwAbsolute
                ? MouseWheelParams.Value * std::max<int64_t>(truncTo64(z / 100.0), 1)
                : int64_t(MouseWheelParams.Value) * (horizontal ? ClientWidth() : ClientHeight()) / 100;
        if (horizontal)
          SetViewXY(fGeometry.viewX() + d * amount, fGeometry.viewY());
        else
          SetViewXY(fGeometry.viewX(), fGeometry.viewY() + d * amount);
        break;
      }
      case iemwNavigate: {
        TIEFrameSource* frames = fIOFrames.get();
        // Navigation always uses the frames of the file last read. It stops at the ends instead of
        // wrapping.
        const int next = frames->CurrentFrame() + d;
        if (next >= 0 && next < frames->FrameCount()) frames->LoadFrame(next);
        break;
      }
      case iemwNone: break;
    }
  }
}

// --- scrolling ----------------------------------------------------------------------------

int TImageView::ViewX() const { return saturate(fGeometry.viewX()); }
int TImageView::ViewY() const { return saturate(fGeometry.viewY()); }

void TImageView::SetViewX(int v) {
  NotifyViewChanging(0, double(v));
  scrollTo(v, fGeometry.viewY());
}

void TImageView::SetViewY(int v) {
  NotifyViewChanging(1, double(v));
  scrollTo(fGeometry.viewX(), v);
}

void TImageView::SetViewXY(int64_t x, int64_t y) {
  NotifyViewChanging(0, double(x));
  NotifyViewChanging(1, double(y));
  scrollTo(x, y);
}

// When the geometry reports no change, there is no repaint, notification or scroll bar update.
void TImageView::scrollTo(int64_t x, int64_t y) {
  if (!fGeometry.setViewXY(x, y)) return;
  Paint();
  NotifyViewChange(0);
  syncScrollBars();
}

void TImageView::GetMaxViewXY(int& mx, int& my) const {
  int64_t x, y;
  fGeometry.maxView(x, y);
  mx = saturate(x);
  my = saturate(y);
}

// Reports whether the view actually moved, since the target may be clamped to the current
// position.
bool TImageView::DoHorizScroll(TIEScrollCommand command, int Position) {
  const int64_t before = fGeometry.viewX();
  SetViewXY(fGeometry.scrollCommandTarget(true, command, Position, HScrollBarParams), fGeometry.viewY());
  return fGeometry.viewX() != before;
}

bool TImageView::DoVertScroll(TIEScrollCommand command, int Position) {
  const int64_t before = fGeometry.viewY();
  SetViewXY(fGeometry.viewX(), fGeometry.scrollCommandTarget(false, command, Position, VScrollBarParams));
  return fGeometry.viewY() != before;
}

// --- mapping ------------------------------------------------------------------------------

int TImageView::XScr2Bmp(int x, bool) const { return saturate(fGeometry.xScr2Bmp(x)); }
int TImageView::YScr2Bmp(int y, bool) const { return saturate(fGeometry.yScr2Bmp(y)); }
int TImageView::XBmp2Scr(int x, bool) const { return saturate(fGeometry.xBmp2Scr(x)); }
int TImageView::YBmp2Scr(int y, bool) const { return saturate(fGeometry.yBmp2Scr(y)); }

}  // namespace vm
