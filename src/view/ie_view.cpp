/*
 * Implements what every view shares. Each appearance setter ignores an unchanged value and
 * otherwise asks the subclass to lay itself out again through FrameChanged. Alpha access goes
 * through the subclass's IEBitmap and tolerates a null bitmap. The paint lock is a counter that
 * never goes below zero, and screen readers are given a graphic role for every view.
 */
#include "view/ie_view.h"

#include <QAccessibleWidget>

#include "platform/platform_metrics.h"

namespace vm {

namespace {

// Screen readers meet a view as a picture (with the name its owner gives it), not as an
// anonymous filler.
class ViewAccessible : public QAccessibleWidget {
 public:
  explicit ViewAccessible(QWidget* view) : QAccessibleWidget(view, QAccessible::Graphic) {}
};

QAccessibleInterface* viewAccessible(const QString& className, QObject* object) {
  // Qt asks the installed factories for each object it describes; this one answers only when asked
  // with TIEView's class name for a widget, and leaves every other object to the default
  // interfaces.
  if (className != QLatin1String(TIEView::staticMetaObject.className()) || !object->isWidgetType()) return nullptr;
  return new ViewAccessible(static_cast<QWidget*>(object));
}

}  // namespace

TIEView::TIEView(QWidget* parent) : QWidget(parent) {
  // A function-local static makes the factory install exactly once, on the first view's
  // construction, however many views are made.
  static const bool installed = (QAccessible::installFactory(viewAccessible), true);
  (void)installed;
}

void TIEView::SetBackground(TColor v) {
  if (v == fBackground) return;
  fBackground = v;
  FrameChanged();
}

void TIEView::SetBorderStyle(TIEBorderStyle v) {
  if (v == fBorderStyle) return;
  fBorderStyle = v;
  FrameChanged();
}

void TIEView::SetCtl3D(bool v) {
  if (v == fCtl3D) return;
  fCtl3D = v;
  FrameChanged();
}

int TIEView::FrameWidth() const {
  if (fBorderStyle == bsNone) return 0;
  return fCtl3D ? k3DEdgeSize : kBorderSize;
}

TIEBitmap* TIEView::AlphaChannel() {
  TIEBitmap* bitmap = IEBitmap();
  return bitmap ? bitmap->AlphaChannel() : nullptr;
}

bool TIEView::HasAlphaChannel() {
  TIEBitmap* bitmap = IEBitmap();
  return bitmap && bitmap->HasAlphaChannel();
}

void TIEView::RemoveAlphaChannel(bool Merge) {
  TIEBitmap* bitmap = IEBitmap();
  if (!bitmap || !bitmap->HasAlphaChannel()) return;
  bitmap->RemoveAlphaChannel(Merge, ColorToRGB(fBackground));
  Update();
}

int TIEView::UnlockPaint() {
  if (fLockPaint > 0) --fLockPaint;
  // At zero this runs Update even when the count was already zero, so an extra unlock still
  // refreshes the view.
  if (fLockPaint == 0) Update();
  return fLockPaint;
}

// Leaves the refresh to the caller, for callers that repaint themselves afterwards.
int TIEView::NPUnlockPaint() {
  if (fLockPaint > 0) --fLockPaint;
  return fLockPaint;
}

void TIEView::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TIEView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (OnMouseLeave) OnMouseLeave(this);
}

}  // namespace vm
