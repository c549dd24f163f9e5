// The ribbon's colour management button: on by default, it turns the display conversion of
// the view off and on, repaints, and is remembered in the user's settings across runs.
#include <gtest/gtest.h>

#include <QAccessible>

#include "app/form18.h"
#include "platform/ribbon/ribbon_buttons.h"
#include "platform/user_settings.h"
#include "qstring_printer.h"
#include "support/color_test_support.h"
#include "support/private_config_home.h"
#include "support/test_support.h"
#include "vect/image_vect.h"
#include "view/display_color.h"
#include "view/qt_app.h"

namespace vm {
namespace {

// Each test gets two bitmaps with the same 120 x 90 noise pixels, one of them carrying the profile
// from test::wideRGBProfile(), so any difference between their grabs comes from the display
// conversion alone.
class ColorManagementCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::qtApp();
    plain.Assign(test::noiseBitmap(120, 90, ie24RGB, 8));
    profiled.Assign(plain);
    // The profile is loaded after the copy, so only `profiled` carries it while the pixels of both
    // stay equal.
    profiled.ColorProfile().LoadFromBuffer(test::wideRGBProfile());
  }
  // Puts a bitmap in the form's view and sets the zoom to 100 per cent, so grabs of different
  // bitmaps cover the same layout and can be compared pixel for pixel.
  static void show(TForm18& form, const TIEBitmap& bitmap) {
    TImageVect& view = *form.ImageVect1;
    view.IEBitmap()->Assign(bitmap);
    view.Update();
    view.ImageChange(0);
    view.SetZoom(100);
  }
  // The grab is converted to RGB32 so that QImage equality compares pixel values in one format.
  static QImage shown(TForm18& form) { return form.ImageVect1->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  test::PrivateConfigHome home;
  TIEBitmap plain, profiled;
};

// The button must be checkable and start checked, and its accessible interface must carry the hint
// as its name and report the checkable and checked states.
TEST_F(ColorManagementCommandTest, TheButtonIsACheckedToggleWithItsHintAsName) {
  TForm18 form;
  GlowButton* button = form.agb_ColorManagement;
  EXPECT_EQ(button->caption(), QStringLiteral("色彩管理"));
  EXPECT_TRUE(button->isCheckable());
  EXPECT_TRUE(button->isChecked());
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("按显示器的色彩配置显示图像"));
  EXPECT_EQ(accessible->role(), QAccessible::Button);  // a toggle button: checkable and checked
  EXPECT_TRUE(accessible->state().checkable);
  EXPECT_TRUE(accessible->state().checked);
}

// The two scopes stand for two runs of the program. The first records the grabs with and without
// conversion and turns conversion off; the second must start off from the stored setting and,
// turned on, show the first run's managed grab again.
TEST_F(ColorManagementCommandTest, TurningItOffShowsRawValuesAndIsRememberedAcrossRuns) {
  QImage managed, raw;
  {
    TForm18 form;
    form.resize(700, 500);
    form.show();
    EXPECT_TRUE(displayColor().enabled);
    show(form, plain);
    // `raw` is what the same pixels look like without any conversion, since `plain` has no
    // profile.
    raw = shown(form);
    show(form, profiled);
    managed = shown(form);
    // Without a visible difference here, the later comparisons with `raw` would prove nothing.
    EXPECT_NE(managed, raw);

    form.agb_ColorManagement->click();  // off
    EXPECT_FALSE(form.agb_ColorManagement->isChecked());
    EXPECT_FALSE(displayColor().enabled);
    EXPECT_FALSE(colorManagementSetting());
    // Switched off, the profiled bitmap must look exactly like the unprofiled one.
    EXPECT_EQ(shown(form), raw);
    EXPECT_EQ(form.ImageVect1->IEBitmap()->ColorProfile(), profiled.ColorProfile());  // the image keeps it
  }
  {
    TForm18 form;  // the next run
    form.resize(700, 500);
    form.show();
    EXPECT_FALSE(form.agb_ColorManagement->isChecked());
    EXPECT_FALSE(displayColor().enabled);
    show(form, profiled);
    EXPECT_EQ(shown(form), raw);
    form.agb_ColorManagement->click();  // on again
    EXPECT_TRUE(colorManagementSetting());
    EXPECT_EQ(shown(form), managed);
  }
}

}  // namespace
}  // namespace vm
