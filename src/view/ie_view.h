// TIEView: the base of the image views, a widget with its own painting. It holds what every
// view shares: the background colour, the border (none or a single line, or a sunken edge
// with Ctl3D), the paint lock, the mouse enter and leave events, and the overridable access
// to the shown bitmap.
#pragma once

#include <QWidget>

#include "image/bitmap.h"
#include "image/events.h"
#include "image/system_colors.h"
#include "view/view_types.h"

namespace vm {

class TIEView : public QWidget {
  Q_OBJECT

 public:
  explicit TIEView(QWidget* parent = nullptr);

  TColor Background() const { return fBackground; }
  virtual void SetBackground(TColor v);
  TIEBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(TIEBorderStyle v);
  bool Ctl3D() const { return fCtl3D; }
  void SetCtl3D(bool v);
  // The border's width on each side: 0, the single line, or the 3-D edge.
  int FrameWidth() const;

  virtual TIEBitmap* IEBitmap() = 0;
  virtual TIEBitmap* AlphaChannel();
  virtual bool HasAlphaChannel();
  virtual void RemoveAlphaChannel(bool Merge = false);

  // While the paint lock is held the view paints nothing new.
  virtual void LockPaint() { ++fLockPaint; }
  // Decrements (not below 0); at 0 runs Update. Returns the new count.
  virtual int UnlockPaint();
  // Decrements without updating.
  virtual int NPUnlockPaint();
  int PaintLockCount() const { return fLockPaint; }

  // The bitmap's pixels changed (ChangeSource 0: load, 1: edit, 2: other).
  virtual void ImageChange(int ChangeSource = 0) = 0;
  virtual void CallBitmapChangeEvents(int Reason) {}
  virtual void Update() = 0;

  // A number the owner keeps with the view (the main window's double-click toggle).
  int Tag = 0;

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // The border or colour changed: the view lays itself out again.
  virtual void FrameChanged() {}

  TColor fBackground = clBtnFace;
  TIEBorderStyle fBorderStyle = bsSingle;
  bool fCtl3D = false;
  int fLockPaint = 0;
};

}  // namespace vm
