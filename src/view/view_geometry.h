// ViewGeometry: everything the image view computes from sizes, zoom and scroll position,
// without a widget. From the control's outer size, its border, the scroll-bar policy and the
// image size it derives the client area, the zoomed image size, where the image sits (offset,
// extent), the visible part of the bitmap, the lookup tables of the visible span, the mapping
// between client and bitmap coordinates, the scroll limits and the scroll-bar values. The
// widget feeds it events and reads the results; tests drive it directly.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

#include "view/view_types.h"
#include "view/zoom_axis.h"

namespace vm {

// What a scroll bar shows: range 0 .. 65535 scaled by `ratio` zoomed pixels per unit.
struct ScrollBarSetup {
  bool visible = false;
  bool enabled = false;
  int page = 0;      // thumb size in units
  int position = 0;  // thumb position in units
  double ratio = 1;  // zoomed-image pixels per unit (fRXScroll)
  static constexpr int kRange = 65536;
};

class ViewGeometry {
 public:
  ViewGeometry();

  // Inputs ----------------------------------------------------------------------------------
  void setImageSize(int width, int height);
  int imageWidth() const { return w_; }
  int imageHeight() const { return h_; }
  // The control's outer size (border and scroll bars included).
  void setControlSize(int width, int height);
  int controlWidth() const { return width_; }
  int controlHeight() const { return height_; }
  // The border drawn inside the control on each side.
  void setBorderWidth(int px);
  int borderWidth() const { return border_; }
  // The frame widths that the fitting zoom leaves free on each side.
  void setFitFrame(int bx, int by);
  void setScrollBarExtent(int px);
  int scrollBarExtent() const { return barExtent_; }
  void setScrollBars(TScrollStyle v);
  TScrollStyle scrollBars() const { return scrollBars_; }
  void setScrollBarsAlwaysVisible(bool v);
  void setAlignment(TIEHAlign h, TIEVAlign v);

  // Zoom ------------------------------------------------------------------------------------
  double zoomX() const { return zx_; }
  double zoomY() const { return zy_; }
  // Changes the zoom keeping the bitmap point at the client's centre in place, then clamps the
  // scroll position to the new limits. Values <= 0 are ignored.
  void setZoomNoUpdate(double z);
  void setZoomXNoUpdate(double z);
  void setZoomYNoUpdate(double z);
  // The zoom that fits the image in the control's outer size, per axis and overall (the
  // smaller); 0 without an image.
  void idealZoom(double& x, double& y) const;
  double idealZoom() const;

  // Scrolling -------------------------------------------------------------------------------
  int64_t viewX() const { return vx_; }
  int64_t viewY() const { return vy_; }
  // Clamped to 0 .. the maximum; returns whether the position changed.
  bool setViewXY(int64_t x, int64_t y);
  void maxView(int64_t& mx, int64_t& my) const;
  // The scroll position a scroll-bar command gives on one axis (horizontal when `horizontal`).
  int64_t scrollCommandTarget(bool horizontal, TIEScrollCommand command, int position,
                              const TIEScrollBarParams& params) const;

  // The update pass: clamp the scroll position, set up the scroll bars and, when that changed
  // the client size, run once more. `clamping` hears of each clamp before it is applied (axis
  // 0 or 1, the new position); the report says which axes were clamped.
  struct UpdateReport {
    bool clampedX = false, clampedY = false;
    bool clientResized = false;
  };
  UpdateReport update(const std::function<void(int axis, int64_t position)>& clamping = {});
  void hideScrollBars();
  const ScrollBarSetup& horizontalBar() const { return hbar_; }
  const ScrollBarSetup& verticalBar() const { return vbar_; }

  // Results ---------------------------------------------------------------------------------
  int clientWidth() const { return cw_; }
  int clientHeight() const { return ch_; }
  int64_t zoomedWidth() const { return zzw_; }   // fZZWW
  int64_t zoomedHeight() const { return zzh_; }  // fZZHH
  int offsetX() const { return offX_; }
  int offsetY() const { return offY_; }
  int extentX() const { return extX_; }
  int extentY() const { return extY_; }
  const AxisWindow& xAxis() const { return ax_; }
  const AxisWindow& yAxis() const { return ay_; }
  // Screen rectangle the image is drawn in (may reach past the client at large zooms, where
  // one bitmap pixel can span more than the int range: the value then saturates).
  int visibleWidth() const { return int(std::min<int64_t>(ax_.visibleSpan(), INT32_MAX)); }   // frx
  int visibleHeight() const { return int(std::min<int64_t>(ay_.visibleSpan(), INT32_MAX)); }  // fry

  int64_t xScr2Bmp(int64_t x) const { return ax_.screenToBitmap(x); }
  int64_t yScr2Bmp(int64_t y) const { return ay_.screenToBitmap(y); }
  int64_t xBmp2Scr(int64_t x) const { return ax_.bitmapToScreen(x); }
  int64_t yBmp2Scr(int64_t y) const { return ay_.bitmapToScreen(y); }

 private:
  static int64_t recentred(int half, int64_t view, int offset, double from, double to);
  void recompute();
  void setupBar(ScrollBarSetup& bar, bool allowed, int64_t max, int client, int64_t view);
  void applyBarsToClient();

  int w_ = 1, h_ = 1;
  int width_ = 50, height_ = 50;
  int border_ = 1;
  int fitBx_ = 1, fitBy_ = 1;
  int barExtent_ = 16;
  TScrollStyle scrollBars_ = ssBoth;
  bool barsAlwaysVisible_ = false;
  TIEHAlign halign_ = iehCenter;
  TIEVAlign valign_ = ievCenter;
  double zx_ = 100, zy_ = 100;
  int64_t vx_ = 0, vy_ = 0;

  ScrollBarSetup hbar_, vbar_;
  int cw_ = 48, ch_ = 48;
  int64_t zzw_ = 1, zzh_ = 1;
  int offX_ = 0, offY_ = 0, extX_ = 0, extY_ = 0;
  AxisWindow ax_, ay_;
};

}  // namespace vm
