// The print commands of the main window, printing on a recording printer (8 x 10 inches at
// 100 dpi) through the print dialog.
#include <QTest>
#include <optional>
#include <gtest/gtest.h>

#include "app/form18.h"
#include "print/print_fixture.h"
#include "print/recording_printer.h"
#include "platform/ribbon/ribbon_buttons.h"
#include "print_dialog/print_dialog.h"
#include "print_dialog/when_modal.h"
#include "support/test_support.h"
#include "vect/image_vect.h"
#include "view/qt_app.h"

namespace vm {
namespace {

class PrintCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda holds its own copy of the shared pointer, and each call returns a further copy,
    // so the fixture can still read the printer's record afterwards.
    form.Prompts.OpenPrinter = [p = printer] { return std::shared_ptr<TIEPrinter>(p); };
    form.Prompts.ShowError = [this](const QString&, const QString& text) { errors << text; };
    // Update follows the bitmap change before the zoom is set.
    form.ImageVect1->IEBitmap()->Assign(test::quadrantImage());
    form.ImageVect1->Update();
    form.ImageVect1->SetZoom(100);
  }
  // Checks the units the dialog opens with, then presses OK; with `annotations` the box for
  // printing the annotations is offered and left as `printAnnotations`.
  void pressOk(const QString& margin, int unitShown, std::optional<bool> printAnnotations = std::nullopt) {
    // The handler must be registered before the print button is clicked, because the click blocks
    // in the dialog's modal loop until OK is pressed.
    test::whenModal<TfiePrnForm2>([=](TfiePrnForm2* d) {
      EXPECT_EQ(d->Edit1->text(), margin);
      EXPECT_EQ(d->cmbMeasurement->currentIndex(), unitShown);
      // The unit cannot be changed: the whole-image command opens with index 1, the selection
      // command with index 0.
      EXPECT_FALSE(d->cmbMeasurement->isEnabled());
      EXPECT_EQ(d->chkAnnotations->isVisibleTo(d), printAnnotations.has_value());
      if (printAnnotations) {
        EXPECT_TRUE(d->chkAnnotations->isChecked()) << "the paper shows what the screen shows";
        d->chkAnnotations->setChecked(*printAnnotations);
      }
      // Pressing OK is what lets the click that opened the dialog return.
      d->btnOK->click();
    });
  }
  // A filled blue box over the top-left corner of the image.
  void drawBox() {
    TImageVect& view = *form.ImageVect1;
    // The index returned is what the brush setters take. The box covers pixels 0 to 9 of the
    // image.
    const int box = view.AddNewObject(iekBOX, TRect{0, 0, 9, 9}, 0xFF0000);
    view.SetObjBrushStyle(box, bsSolid);
    view.SetObjBrushColor(box, 0xFF0000);
  }

  QApplication& app = test::qtApp();  // before the window
  TForm18 form;
  std::shared_ptr<test::RecordingPrinter> printer = std::make_shared<test::RecordingPrinter>(800, 1000, 100);
  QStringList errors;
};

TEST_F(PrintCommandsTest, TheWholeImageFitsInsideMarginsOfOneCentimetre) {
  pressOk("1", 1);
  // A 1 cm margin on an 800x1000 page at 100 dpi is 39.37 px. That leaves 7.213 x 9.213 inches, or
  // 721 x 921 px. The 300x200 image scales to 721 x 480. Its top is 39 + (921 - 480) / 2 = 259.5,
  // truncated to 259.
  form.AdvGlowButton6->click();
  ASSERT_EQ(printer->drawings.size(), 1u);
  const auto& drawn = printer->drawings[0];
  EXPECT_TRUE(test::samePixels(drawn.pixels, test::quadrantImage()));
  // 300 x 200 pixels fitted into 7.213 x 9.213 inches: 7.213 x 4.808, centred vertically.
  EXPECT_EQ(drawn.dest.Left, 39);
  EXPECT_EQ(drawn.dest.Top, 259);
  EXPECT_EQ(drawn.dest.Width(), 721);
  EXPECT_EQ(drawn.dest.Height(), 480);
  EXPECT_EQ(form.ImageVect1->IO().PrintPreviewParams.DlgWidth, -1) << "the view's engine holds the settings";
}

TEST_F(PrintCommandsTest, TheSelectionPrintsAloneInInches) {
  TImageVect& view = *form.ImageVect1;
  // Bitmap corners (0, 0) to (150, 100) are mapped to screen coordinates, selecting the top-left
  // quarter of the 300x200 image.
  view.Select(view.XBmp2Scr(0), view.YBmp2Scr(0), view.XBmp2Scr(150), view.YBmp2Scr(100));
  ASSERT_TRUE(view.Selected());
  pressOk("1", 0);
  form.AdvGlowButton5->click();
  ASSERT_EQ(printer->drawings.size(), 1u);
  const auto& drawn = printer->drawings[0];
  EXPECT_EQ(drawn.pixels.Width(), 150);
  EXPECT_EQ(drawn.pixels.Height(), 100);
  EXPECT_EQ(drawn.pixels.GetPixels_ie24RGB(149, 99), test::kTopLeft) << "only the top-left quadrant";
  // Fitted into 6 x 8 inches inside 1 inch margins: 6 x 4 inches at (1, 3).
  EXPECT_EQ(drawn.dest.Left, 100);
  EXPECT_EQ(drawn.dest.Top, 300);
  EXPECT_EQ(drawn.dest.Width(), 600);
  EXPECT_EQ(drawn.dest.Height(), 400);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PrintCommandsTest, TheAnnotationsArePrintedUnlessTheBoxIsCleared) {
  drawBox();
  // This copy lets the test show afterwards that printing drew the annotations into a separate
  // image.
  const TIEBitmap before(form.ImageVect1->Bitmap());
  const TRGB blue{255, 0, 0};
  for (bool printAnnotations : {true, false}) {
    SCOPED_TRACE(printAnnotations);
    printer->drawings.clear();
    pressOk("1", 1, printAnnotations);
    form.AdvGlowButton6->click();
    ASSERT_EQ(printer->drawings.size(), 1u);
    const TIEBitmap& drawn = printer->drawings[0].pixels;
    // Pixel (5, 5) lies inside the box, so it is blue only when annotations are printed. Pixel
    // (150, 150) lies outside and matches the image either way.
    EXPECT_EQ(drawn.GetPixels_ie24RGB(5, 5) == blue, printAnnotations);
    EXPECT_EQ(drawn.GetPixels_ie24RGB(150, 150), before.GetPixels_ie24RGB(150, 150));
  }
  EXPECT_TRUE(test::samePixels(before, form.ImageVect1->Bitmap())) << "the image itself stays as it was";
  EXPECT_EQ(form.ImageVect1->IO().IEBitmap(), form.ImageVect1->IEBitmap()) << "the engine keeps its own image";

  // The selection prints its part of the annotated image.
  TImageVect& view = *form.ImageVect1;
  // The selection covers the box, so the printed part must carry it.
  view.Select(view.XBmp2Scr(0), view.YBmp2Scr(0), view.XBmp2Scr(20), view.YBmp2Scr(20));
  printer->drawings.clear();
  pressOk("1", 0, true);
  form.AdvGlowButton5->click();
  ASSERT_EQ(printer->drawings.size(), 1u);
  EXPECT_EQ(printer->drawings[0].pixels.GetPixels_ie24RGB(5, 5), blue);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PrintCommandsTest, WithoutASelectionTheUserIsAskedToSelect) {
  form.AdvGlowButton5->click();
  EXPECT_EQ(errors, QStringList{QStringLiteral("请先用鼠标选择需打印部分")});
  // No event means the printer was never even opened.
  EXPECT_TRUE(printer->events.empty());
}

}  // namespace
}  // namespace vm
