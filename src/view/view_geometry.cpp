/*
 * Holds the view's layout state: image size, control size, border, scroll bars, zoom per axis and
 * scroll position. recompute derives the client size, zoomed sizes, alignment offsets and the
 * per-axis tables from it, and most setters call recompute. Zoom changes keep the bitmap point
 * under the client centre in place, and setViewXY clamps the position to maxView. update settles
 * the loop in which bar visibility changes the client size; setFitFrame and
 * setScrollBarsAlwaysVisible store values that only idealZoom or the next update read.
 */
#include "view/view_geometry.h"

#include <algorithm>
#include <cmath>

namespace vm {
namespace {

bool allowsHorizontal(TScrollStyle s) { return s == ssHorizontal || s == ssBoth; }
bool allowsVertical(TScrollStyle s) { return s == ssVertical || s == ssBoth; }

// Left or top alignment gives 0. Right or bottom gives what the full zoomed size leaves of the
// client. Otherwise the visible extent is centred; for example, client 500 and extent 300 give
// 100. Since the extent is capped at the client, larger images get 0.
int offsetFor(int client, int64_t extent, int64_t zoomed, bool start, bool end) {
  if (start) return 0;
  if (end) return zoomed < client ? int(client - zoomed) : 0;
  return extent < client ? int((client - extent) / 2) : 0;
}

}  // namespace

ViewGeometry::ViewGeometry() { recompute(); }

void ViewGeometry::setImageSize(int width, int height) {
  w_ = std::max(width, 0);
  h_ = std::max(height, 0);
  recompute();
}

void ViewGeometry::setControlSize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  recompute();
}

void ViewGeometry::setBorderWidth(int px) {
  border_ = std::max(px, 0);
  recompute();
}

void ViewGeometry::setFitFrame(int bx, int by) {
  fitBx_ = bx;
  fitBy_ = by;
}

void ViewGeometry::setScrollBarExtent(int px) {
  barExtent_ = std::max(px, 0);
  recompute();
}

void ViewGeometry::setScrollBars(TScrollStyle v) {
  scrollBars_ = v;
  if (!allowsHorizontal(v)) hbar_.visible = false;
  if (!allowsVertical(v)) vbar_.visible = false;
  recompute();
}

void ViewGeometry::setScrollBarsAlwaysVisible(bool v) { barsAlwaysVisible_ = v; }

void ViewGeometry::setAlignment(TIEHAlign h, TIEVAlign v) {
  halign_ = h;
  valign_ = v;
  recompute();
}

// --- zoom ---------------------------------------------------------------------------------

// The scroll position at zoom `to` that keeps the bitmap point at client position `half`.
int64_t ViewGeometry::recentred(int half, int64_t view, int offset, double from, double to) {
  // The bitmap coordinate under client position `half` is (half + view - offset) x 100 / from. For
  // example, half 200, view 0, offset 0 and zoom 100 give 200; at zoom 200 the new scroll is 400 -
  // 200 = 200. A negative result becomes 0.
  const int64_t centre = roundTo64(double(half + view - offset) * 100.0 / from);
  return std::max<int64_t>(truncTo64(double(centre) * to / 100.0 - half), 0);
}

void ViewGeometry::setZoomNoUpdate(double z) {
  // The negated test also rejects NaN. Both positions are computed from the old zoom and offsets
  // before the new zoom is stored. setViewXY then clamps them to the new range.
  if (!(z > 0)) return;
  vx_ = recentred(cw_ / 2, vx_, offX_, zx_, z);
  vy_ = recentred(ch_ / 2, vy_, offY_, zy_, z);
  zx_ = zy_ = z;
  recompute();
  setViewXY(vx_, vy_);
}

void ViewGeometry::setZoomXNoUpdate(double z) {
  if (!(z > 0)) return;
  vx_ = recentred(cw_ / 2, vx_, offX_, zx_, z);
  zx_ = z;
  recompute();
  setViewXY(vx_, vy_);
}

void ViewGeometry::setZoomYNoUpdate(double z) {
  if (!(z > 0)) return;
  vy_ = recentred(ch_ / 2, vy_, offY_, zy_, z);
  zy_ = z;
  recompute();
  setViewXY(vx_, vy_);
}

void ViewGeometry::idealZoom(double& x, double& y) const {
  if (w_ == 0 || h_ == 0) {
    x = y = 0;
    return;
  }
  // Zoom is in percent. For example, an 800-pixel control with no frame and a 400-pixel image
  // gives 200.
  x = double(width_ - 2 * fitBx_) / (double(w_) / 100.0);
  y = double(height_ - 2 * fitBy_) / (double(h_) / 100.0);
}

double ViewGeometry::idealZoom() const {
  double x, y;
  idealZoom(x, y);
  // The smaller of the two lets the whole image fit on both axes.
  return std::min(x, y);
}

// --- scrolling ----------------------------------------------------------------------------

void ViewGeometry::maxView(int64_t& mx, int64_t& my) const {
  mx = my = 0;
  int64_t a = truncTo64(double(w_) * zx_ / 100.0), b = truncTo64(double(h_) * zy_ / 100.0);
  // Large images get one extra bitmap pixel of travel so the last column can be reached.
  if (a > cw_ + 10 && b > ch_ + 10 && scrollBars_ != ssNone) {
    a = truncTo64(double(w_ + 1) * zx_ / 100.0);
    b = truncTo64(double(h_ + 1) * zy_ / 100.0);
  }
  if (a < 1 || b < 1) return;
  mx = a - cw_;
  my = b - ch_;
  // The travel is dropped when the maximum position still maps to bitmap column or row 0.
  if (mx < 0 || xScr2Bmp(mx) == 0) mx = 0;
  if (my < 0 || yScr2Bmp(my) == 0) my = 0;
  // An image that fits inside the control's outer size never scrolls.
  if (width_ >= a && height_ >= b) mx = my = 0;
}

bool ViewGeometry::setViewXY(int64_t x, int64_t y) {
  int64_t mx, my;
  maxView(mx, my);
  x = std::clamp<int64_t>(x, 0, mx);
  y = std::clamp<int64_t>(y, 0, my);
  // When the clamped position is unchanged it returns false and skips recompute.
  if (x == vx_ && y == vy_) return false;
  vx_ = x;
  vy_ = y;
  recompute();
  return true;
}

int64_t ViewGeometry::scrollCommandTarget(bool horizontal, TIEScrollCommand command, int position,
                                          const TIEScrollBarParams& params) const {
  const double zoom = horizontal ? zx_ : zy_;
  const int64_t current = horizontal ? vx_ : vy_;
  const int client = horizontal ? cw_ : ch_;
  const double ratio = (horizontal ? hbar_ : vbar_).ratio;
  // A line step moves by whole zoom multiples, at least 1; at zoom 350 one line is 3 pixels. A
  // step of -1 means one line, or for a page the client extent.
  const int64_t multiple = std::max<int64_t>(truncTo64(zoom / 100.0), 1);
  const int64_t line = multiple * (params.LineStep == -1 ? 1 : params.LineStep);
  const int64_t page = params.PageStep == -1 ? client : multiple * params.PageStep;
  switch (command) {
    case iescLineUp: return current - line;
    case iescLineDown: return current + line;
    case iescPageUp: return current - page;
    case iescPageDown: return current + page;
    case iescTop: return 0;
    case iescBottom: {
      int64_t mx, my;
      maxView(mx, my);
      return horizontal ? mx : my;
    }
    // Bar units are scaled back to pixels by the ratio that setupBar derived.
    case iescPosition: return roundTo64(position * ratio);
  }
  // Command values outside these cases leave the position where it is.
  return current;
}

// --- update -------------------------------------------------------------------------------

void ViewGeometry::setupBar(ScrollBarSetup& bar, bool allowed, int64_t max, int client, int64_t view) {
  if (!allowed) {
    bar = ScrollBarSetup{};
    return;
  }
  // A bar may show while disabled, but only when it is always visible.
  bar.visible = max >= 1 || barsAlwaysVisible_;
  bar.enabled = max >= 1;
  if (!bar.enabled) {
    bar.ratio = 1;
    bar.page = ScrollBarSetup::kRange;
    bar.position = 0;
    return;
  }
  // The whole travel, client + max, is spread over kRange bar units. For example, client 400 and
  // max 600 give a page of 40% of the range.
  bar.ratio = double(client + max) / ScrollBarSetup::kRange;
  bar.page = int(truncTo64(client / bar.ratio));
  bar.position = int(std::min<int64_t>(truncTo64(double(view) / bar.ratio), ScrollBarSetup::kRange));
}

ViewGeometry::UpdateReport ViewGeometry::update(const std::function<void(int axis, int64_t position)>& clamping) {
  UpdateReport report;
  // Showing a bar shrinks the client, which can change maxView and so the other bar. A second pass
  // settles this, and the loop ends as soon as the client size stays the same.
  for (int pass = 0; pass < 2; ++pass) {  // one nested run at most
    const int beforeW = cw_, beforeH = ch_;
    int64_t mx, my;
    maxView(mx, my);
    if (vx_ > mx) {
      // The callback receives the new position before vx_ takes it.
      if (clamping) clamping(0, mx);
      vx_ = mx;
      report.clampedX = true;
    }
    if (vy_ > my) {
      if (clamping) clamping(1, my);
      vy_ = my;
      report.clampedY = true;
    }
    recompute();
    maxView(mx, my);
    setupBar(hbar_, allowsHorizontal(scrollBars_), mx, cw_, vx_);
    setupBar(vbar_, allowsVertical(scrollBars_), my, ch_, vy_);
    // Bar visibility changes the client size, so the layout is derived again.
    recompute();
    if (cw_ == beforeW && ch_ == beforeH) break;
    report.clientResized = true;
  }
  // The bar values follow the final client size.
  int64_t mx, my;
  maxView(mx, my);
  // Visibility is restored after setupBar so that the client size already settled cannot change;
  // only ratio, page and position are refreshed.
  const bool hVisible = hbar_.visible, vVisible = vbar_.visible;
  setupBar(hbar_, allowsHorizontal(scrollBars_), mx, cw_, vx_);
  setupBar(vbar_, allowsVertical(scrollBars_), my, ch_, vy_);
  hbar_.visible = hVisible;
  vbar_.visible = vVisible;
  return report;
}

void ViewGeometry::hideScrollBars() {
  hbar_.visible = vbar_.visible = false;
  recompute();
}

void ViewGeometry::applyBarsToClient() {
  // The vertical bar takes width and the horizontal bar takes height. Neither side goes below 0.
  cw_ = std::max(width_ - 2 * border_ - (vbar_.visible ? barExtent_ : 0), 0);
  ch_ = std::max(height_ - 2 * border_ - (hbar_.visible ? barExtent_ : 0), 0);
}

void ViewGeometry::recompute() {
  applyBarsToClient();
  // Zoomed sizes are rounded here, whereas maxView truncates them.
  zzw_ = roundTo64(double(w_) * zx_ / 100.0);
  zzh_ = roundTo64(double(h_) * zy_ / 100.0);
  extX_ = int(std::min<int64_t>(zzw_, cw_));
  extY_ = int(std::min<int64_t>(zzh_, ch_));
  offX_ = offsetFor(cw_, extX_, zzw_, halign_ == iehLeft, halign_ == iehRight);
  offY_ = offsetFor(ch_, extY_, zzh_, valign_ == ievTop, valign_ == ievBottom);
  // The coordinate tables are built only for an image with both sides non-zero.
  const bool tables = w_ > 0 && h_ > 0;
  ax_.compute(ZoomAxis{w_, zx_}, zzw_, extX_, offX_, vx_, tables);
  ay_.compute(ZoomAxis{h_, zy_}, zzh_, extY_, offY_, vy_, tables);
}

}  // namespace vm
