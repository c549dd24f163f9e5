// The view shows images with a colour profile converted for the display, at every zoom and
// after scrolls, while the bitmap keeps its own values; images without one paint as they are.
#include "color_view_fixture.h"
#include "support/color_test_support.h"
#include "support/test_support.h"
#include "view/display_color.h"
#include "view/image_view.h"

namespace vm {
namespace {

class ColorManagedViewTest : public test::ColorViewFixture {
 protected:
  void SetUp() override {
    ColorViewFixture::SetUp();
    plain.Assign(test::noiseBitmap(260, 180, ie24RGB, 21));
    profiled.Assign(plain);
    profiled.ColorProfile().LoadFromBuffer(test::wideRGBProfile());
  }

  void setColorManagement(bool on) { setDisplayColor({on, {}}); }
  // What the screen shows of the client.
  QImage shown() { return view->grab(QRect(1, 1, 400, 300)).toImage().convertToFormat(QImage::Format_RGB32); }
  // The raw paint with the image's part (and only it: not the background, not the scroll bars)
  // converted.
  QImage converted(QImage raw, const DisplayTransform& transform) {
    const int left = view->OffsetX(), top = view->OffsetY();
    const int right = std::min(left + view->Geometry().visibleWidth(), view->ClientWidth());
    const int bottom = std::min(top + view->Geometry().visibleHeight(), view->ClientHeight());
    for (int y = top; y < bottom; ++y)
      transform.Apply(reinterpret_cast<uint32_t*>(raw.scanLine(y)) + left, size_t(right - left));
    return raw;
  }
  TIEBitmap plain, profiled;
};

TEST_F(ColorManagedViewTest, AProfiledImageIsShownThroughItsTransformAndKeepsItsPixels) {
  const std::shared_ptr<const DisplayTransform> transform = DisplayTransformFor(profiled, {});
  ASSERT_NE(transform, nullptr);
  load(profiled);
  EXPECT_EQ(view->DisplayTransformInUse(), transform.get());  // the cached transform, not a new one
  const std::vector<uint8_t> before = pixelsOf(*view->IEBitmap());
  // Shrunk, 1:1 beside the chessboard, and enlarged past the client then scrolled (the scroll
  // paints strips only).
  for (const double zoom : {37.5, 100.0, 300.0}) {
    setColorManagement(true);
    view->SetZoom(zoom);
    view->SetViewXY(40, 30);
    shown();
    view->SetViewXY(view->ViewX() + 17, view->ViewY() + 9);
    const QImage managed = shown();
    setColorManagement(false);  // repaints without a call to the view
    const QImage raw = shown();
    EXPECT_EQ(view->DisplayTransformInUse(), nullptr);
    EXPECT_NE(managed, raw) << "zoom " << zoom;
    EXPECT_EQ(managed, converted(raw, *transform)) << "zoom " << zoom;
  }
  EXPECT_EQ(pixelsOf(*view->IEBitmap()), before);
  EXPECT_EQ(pixelsOf(*view->IEBitmap()), pixelsOf(plain));
}

TEST_F(ColorManagedViewTest, AnImageWithoutAProfilePaintsAsWithTheSettingOff) {
  load(plain);
  view->SetZoom(100);
  setColorManagement(true);
  EXPECT_EQ(view->DisplayTransformInUse(), nullptr);
  const QImage managed = shown();
  setColorManagement(false);
  EXPECT_EQ(shown(), managed);
}

// The transform is looked up again when the view learns of a new bitmap, not at every paint.
TEST_F(ColorManagedViewTest, TheTransformFollowsTheShownBitmap) {
  load(profiled);
  EXPECT_NE(view->DisplayTransformInUse(), nullptr);
  load(plain);
  EXPECT_EQ(view->DisplayTransformInUse(), nullptr);
  view->IEBitmap()->ColorProfile().LoadFromBuffer(test::wideRGBProfile());
  view->Update();
  EXPECT_NE(view->DisplayTransformInUse(), nullptr);
  const QImage before = shown();
  view->IEBitmap()->ColorProfile().Clear();
  EXPECT_EQ(shown(), before);  // not told: the frame stays as it was
  view->ImageChange(1);
  EXPECT_EQ(view->DisplayTransformInUse(), nullptr);
}

}  // namespace
}  // namespace vm
