// A profiled image is converted once into a copy that later paints read: what they show is
// byte for byte what converting each painted span shows, with the alpha plane of the image, and
// no edit, setting or profile change lets a copy of older colours reach the screen.
#include <QTest>

#include "color_view_fixture.h"
#include "support/color_test_support.h"
#include "support/test_support.h"
#include "view/display_color.h"
#include "view/image_view.h"

namespace vm {
namespace {

constexpr int kWaitMs = 30000;  // the workers run under the sanitizers on a shared machine

class DisplayCopyTest : public test::ColorViewFixture {
 protected:
  static TIEBitmap profiledImage(int width, int height, TIEPixelFormat format, bool alpha = false) {
    TIEBitmap bitmap;
    bitmap.Assign(test::noiseBitmap(width, height, format, 7));
    bitmap.ColorProfile().LoadFromBuffer(test::wideRGBProfile());
    if (alpha) {
      TIEBitmap* plane = bitmap.AlphaChannel();
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) plane->Scanline(y)[x] = uint8_t(x % 40 < 20 ? 255 : (x * 7 + y * 3) & 255);
    }
    return bitmap;
  }
  bool waitForCopy() {
    shown();  // the first paint asks for the copy
    return QTest::qWaitFor([&] { return view->DisplayCopyReady(); }, kWaitMs);
  }
  // What the screen shows of the client (without scroll bars).
  QImage shown() {
    return view->grab(QRect(1, 1, view->ClientWidth(), view->ClientHeight())).toImage().convertToFormat(QImage::Format_RGB32);
  }
  // The view's present state painted from its bitmap, converting each span through `transform`.
  QImage perSpan(const DisplayTransform* transform) {
    QImage image(view->ClientWidth(), view->ClientHeight(), QImage::Format_RGB32);
    RenderOptions options;
    options.backgroundStyle = iebsChessboard;
    options.background = clBtnFace;
    options.transform = transform;
    renderView(*view->IEBitmap(), view->Geometry(), options, {image.bits(), image.bytesPerLine(), image.width(), image.height()},
               {0, 0, image.width(), image.height()});
    return image;
  }
};

TEST_F(DisplayCopyTest, PaintsFromTheCopyEqualPaintsThatConvertEachSpan) {
  const struct {
    const char* name;
    TIEBitmap image;
  } cases[] = {
      {"24-bit", profiledImage(700, 520, ie24RGB)},
      {"24-bit with alpha", profiledImage(700, 520, ie24RGB, true)},
      {"32-bit", profiledImage(700, 520, ie32RGB)},
      {"48-bit", profiledImage(700, 520, ie48RGB)},
      {"palette", profiledImage(700, 520, ie8p)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.image);
    const std::vector<uint8_t> before = pixelsOf(*view->IEBitmap());
    const std::shared_ptr<const DisplayTransform> transform = DisplayTransformFor(c.image, {});
    ASSERT_NE(transform, nullptr);
    view->Fit();
    EXPECT_EQ(shown(), perSpan(transform.get())) << "before the copy";
    ASSERT_TRUE(waitForCopy());
    for (const double zoom : {0.0, 100.0, 300.0}) {
      if (zoom > 0) view->SetZoom(zoom);
      view->SetViewXY(40, 30);
      EXPECT_EQ(shown(), perSpan(transform.get())) << "zoom " << zoom;
      view->SetViewXY(view->ViewX() + 17, view->ViewY() + 9);  // the scroll paints strips only
      const QImage scrolled = shown();
      EXPECT_EQ(scrolled, perSpan(transform.get())) << "zoom " << zoom << " scrolled";
      EXPECT_NE(scrolled, perSpan(nullptr)) << "zoom " << zoom;
    }
    EXPECT_TRUE(view->DisplayCopyReady()) << "the copy served every zoom";
    EXPECT_EQ(pixelsOf(*view->IEBitmap()), before);
  }
}

// An edit drops the copy, whether it is being made or ready: the screen shows the edited pixels
// converted, then a copy of them. (A flip keeps the pixel block: only being told drops the copy.)
TEST_F(DisplayCopyTest, AnEditNeverShowsTheColoursOfTheOldCopy) {
  const std::shared_ptr<const DisplayTransform> transform = DisplayTransformFor(profiledImage(4, 4, ie24RGB), {});
  ASSERT_NE(transform, nullptr);
  view->SetZoom(100);
  for (const bool waitFirst : {false, true}) {
    SCOPED_TRACE(waitFirst ? "after converting" : "while converting");
    load(profiledImage(1600, 1200, ie24RGB));
    shown();
    if (waitFirst)
      ASSERT_TRUE(waitForCopy());
    else
      QCoreApplication::processEvents();  // the job starts
    view->Proc().Flip(fdHorizontal);
    EXPECT_FALSE(view->DisplayCopyReady());
    EXPECT_EQ(shown(), perSpan(transform.get()));
    ASSERT_TRUE(waitForCopy());
    EXPECT_EQ(shown(), perSpan(transform.get()));
  }
}

// Turning colour management off or changing the display's profile takes effect at the next
// paint, without waiting for a job, and frees the copy.
TEST_F(DisplayCopyTest, TheSettingAndTheDisplayProfileApplyAtTheNextPaint) {
  const TIEBitmap image = profiledImage(500, 400, ie24RGB);
  const struct {
    const char* name;
    DisplayColor setting;
  } cases[] = {{"off", {false, {}}}, {"another display profile", {true, test::flatDisplayProfile()}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setDisplayColor({});
    load(image);
    ASSERT_TRUE(waitForCopy());
    setDisplayColor(c.setting);
    const std::shared_ptr<const DisplayTransform> next = c.setting.enabled ? DisplayTransformFor(image, c.setting.profile) : nullptr;
    EXPECT_EQ(shown(), perSpan(next.get()));
    EXPECT_FALSE(view->DisplayCopyReady());
    if (next) {
      ASSERT_TRUE(waitForCopy());
      EXPECT_EQ(shown(), perSpan(next.get()));
    } else {
      QCoreApplication::processEvents();
      EXPECT_FALSE(view->DisplayCopyBusy());
    }
  }
}

TEST_F(DisplayCopyTest, AnImageWithoutAProfileStartsNoJob) {
  load(test::noiseBitmap(500, 400, ie24RGB, 3));
  shown();
  QCoreApplication::processEvents();
  EXPECT_FALSE(view->DisplayCopyBusy());
  EXPECT_FALSE(view->DisplayCopyReady());
}

// The view may go while its job runs; the sanitizers see that nothing is touched afterwards.
TEST_F(DisplayCopyTest, AViewClosedWhileConvertingStopsItsJob) {
  load(profiledImage(2000, 1500, ie24RGB));
  shown();
  QCoreApplication::processEvents();
  view.reset();
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace vm
