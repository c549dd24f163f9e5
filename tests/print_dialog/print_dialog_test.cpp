// The print dialog under the offscreen platform, printing on a recording printer of an
// 8 x 10 inch page at 100 dpi.
#include <gtest/gtest.h>

#include <QTest>

#include "image/global_settings.h"
#include "io/image_io.h"
#include "print/print_fixture.h"
#include "print/recording_printer.h"
#include "print_dialog/print_dialog.h"
#include "print_dialog/when_modal.h"
#include "view/qt_app.h"

namespace vm {
namespace {

using test::RecordingPrinter;

// Each test gets a fresh quadrant image, a TImageIO bound to it and a recording printer of 800 x
// 1000 pixels at 100 dpi, an 8 x 10 inch page. Messages are set to English so the text checks
// compare English strings, and TearDown sets the language back to msSystem.
class PrintDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::qtApp();
    IEGlobalSettings().MsgLanguage = msEnglish;
  }
  void TearDown() override { IEGlobalSettings().MsgLanguage = msSystem; }

  std::vector<TPrinterChoice> choices() {
    // The only choice hands out the fixture's printer each time it is picked, so a test can read
    // through printer what the dialog printed.
    return {{"Recorder", [p = printer] { return std::shared_ptr<TIEPrinter>(p); }}};
  }
  std::unique_ptr<TfiePrnForm2> dialog(TIEDialogsMeasureUnit unit) {
    auto d = std::make_unique<TfiePrnForm2>(io, unit, choices(), "job");
    // Collects the dialog's messages into messages instead of showing them, so tests can compare
    // the list.
    d->ShowMessage = [this](const QString& text) { messages << text; };
    return d;
  }

  TIEBitmap image = test::quadrantImage();
  TImageIO io{&image};
  std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>(800, 1000, 100);
  QStringList messages;
};

// Fixed units disable the unit list and selectable ones leave it enabled. Index 0 is inches and 1
// is centimetres, and the margins title names the unit.
TEST_F(PrintDialogTest, TheUnitListFollowsTheMeasureUnit) {
  struct Case {
    TIEDialogsMeasureUnit unit;
    bool enabled;
    int shown;
    QString marginsTitle;
  } cases[] = {
      {ieduInches, false, 0, " Margins (inches) "},
      {ieduCm, false, 1, " Margins (cm) "},
      {ieduSelectableDefInches, true, 0, " Margins (inches) "},
      {ieduSelectableDefCm, true, 1, " Margins (cm) "},
  };
  for (const Case& c : cases) {
    auto d = dialog(c.unit);
    EXPECT_EQ(d->cmbMeasurement->isEnabled(), c.enabled) << c.unit;
    EXPECT_EQ(d->cmbMeasurement->currentIndex(), c.shown) << c.unit;
    EXPECT_EQ(d->grpMargins->title(), c.marginsTitle) << c.unit;
  }
}

// At 100 x 50 dpi the 300 x 200 image is 3 x 4 inches. Fit and poster modes show that size in cm
// in the size edits, while a specified size shows the stored 5 x 2.5. The stored 3.7 pages across
// shows as 3, and the width edit is enabled only for a specified size.
TEST_F(PrintDialogTest, TheSizeEditsOpenWithTheStoredSizeOrTheImageSize) {
  io.Params().SetDpiX(100);
  io.Params().SetDpiY(50);
  struct Case {
    TIOPrintPreviewSize size;
    double width, height;
    QString shownWidth, shownHeight, pagesWide;
  } cases[] = {
      {psFitToPage, -1, -1, "7.62", "10.16", "1"},  // 3 x 4 inches in cm
      {psSpecifiedSize, 5, 2.5, "5", "2.5", "1"},
      {psMultiplePages, 3.7, 2, "7.62", "10.16", "3"},
  };
  for (const Case& c : cases) {
    io.PrintPreviewParams.Size = c.size;
    io.PrintPreviewParams.Width = c.width;
    io.PrintPreviewParams.Height = c.height;
    auto d = dialog(ieduCm);
    EXPECT_EQ(d->edtWidth->text(), c.shownWidth) << c.size;
    EXPECT_EQ(d->edtHeight->text(), c.shownHeight) << c.size;
    EXPECT_EQ(d->edtPagesWide->text(), c.pagesWide) << c.size;
    EXPECT_EQ(d->edtWidth->isEnabled(), c.size == psSpecifiedSize) << c.size;
  }
}

// Switching to centimetres multiplies each margin and size that parses by 2.54 (1 to 2.54, 0.5 to
// 1.27, 2 to 5.08). Text that does not parse stays as typed. Switching back gives the original
// texts exactly.
TEST_F(PrintDialogTest, SwitchingTheUnitConvertsMarginsAndSizes) {
  auto d = dialog(ieduSelectableDefInches);
  d->cmbPrintSize->setCurrentIndex(psSpecifiedSize);
  d->Edit1->setText("1");
  d->Edit2->setText("0.5");
  d->edtWidth->setText("2");
  d->edtHeight->setText("tall");  // not a number: left as typed
  d->cmbMeasurement->setCurrentIndex(1);
  EXPECT_EQ(d->Unit(), ieduSelectableDefCm);
  EXPECT_EQ(d->Edit1->text(), "2.54");
  EXPECT_EQ(d->Edit2->text(), "1.27");
  EXPECT_EQ(d->edtWidth->text(), "5.08");
  EXPECT_EQ(d->edtHeight->text(), "tall");
  EXPECT_EQ(d->lblWidthUnit->text(), "cm");
  EXPECT_NEAR(d->PageArgs().MarginTop, 1.0, 1e-9) << "the same inches after the switch";

  d->cmbMeasurement->setCurrentIndex(0);
  EXPECT_EQ(d->Edit1->text(), "1");
  EXPECT_EQ(d->edtWidth->text(), "2");
  EXPECT_EQ(d->grpMargins->title(), " Margins (inches) ");
}

// With every edit unparsable, reading to store falls back to margins of 1 and a size of 6 x 4, and
// reading without storing falls back to 0 and 1 x 1. Fit to page stores -1 x -1, and gamma falls
// back to 1 in every case.
TEST_F(PrintDialogTest, TextThatIsNotANumberFallsBack) {
  auto d = dialog(ieduInches);
  for (TArrowEdit* e : {d->Edit1, d->Edit2, d->Edit3, d->Edit4, d->edtWidth, d->edtHeight, d->edtPagesWide,
                        d->edtPagesHigh, d->edtGamma})
    e->setText("x");
  struct Case {
    TIOPrintPreviewSize size;
    bool storing;
    double margin, width, height;
  } cases[] = {
      {psSpecifiedSize, false, 0, 1, 1},
      {psSpecifiedSize, true, 1, 6, 4},
      {psMultiplePages, false, 0, 1, 1},
      {psMultiplePages, true, 1, 6, 4},
      {psFitToPage, true, 1, -1, -1},
  };
  for (const Case& c : cases) {
    d->cmbPrintSize->setCurrentIndex(c.size);
    const TIOPrintPreviewParams p = d->ReadParams(c.storing);
    EXPECT_EQ(p.MarginTop, c.margin) << c.size << c.storing;
    EXPECT_EQ(p.MarginRight, c.margin) << c.size << c.storing;
    EXPECT_EQ(p.Width, c.width) << c.size << c.storing;
    EXPECT_EQ(p.Height, c.height) << c.size << c.storing;
    EXPECT_EQ(p.Gamma, 1) << c.size << c.storing;
  }
}

// Margin and size arrows step by 0.01, gamma by 0.1 and page counts by 1. A step below the minimum
// stops there, so 0.005 and 0.05 go to 0 and one page across stays 1.
TEST_F(PrintDialogTest, ArrowsStepAndStopAtTheirMinimum) {
  auto d = dialog(ieduInches);
  d->cmbPrintSize->setCurrentIndex(psSpecifiedSize);  // the width and height edits take input
  struct Case {
    TArrowEdit* edit;
    QString from;
    int steps;
    QString to;
  } cases[] = {
      {d->Edit1, "1", 1, "1.01"},  {d->Edit4, "0.005", -1, "0"}, {d->edtWidth, "2", -2, "1.98"},
      {d->edtGamma, "1", 1, "1.1"}, {d->edtGamma, "0.05", -1, "0"}, {d->edtPagesWide, "1", -1, "1"},
      {d->edtPagesHigh, "2", 1, "3"},
  };
  for (const Case& c : cases) {
    c.edit->setText(c.from);
    for (int i = 0; i < std::abs(c.steps); ++i) (c.steps > 0 ? c.edit->up() : c.edit->down())->click();
    EXPECT_EQ(c.edit->text(), c.to) << c.edit->objectName().toStdString() << " from " << c.from.toStdString();
  }
}

TEST_F(PrintDialogTest, APosterPreviewsEveryPage) {
  auto d = dialog(ieduInches);
  // The dialog is shown so that isVisible reflects the page buttons and the page-count edits.
  d->show();
  d->cmbPrintSize->setCurrentIndex(psMultiplePages);
  d->edtPagesWide->setText("2");
  d->edtPagesHigh->setText("2");
  EXPECT_EQ(d->PageCount(), 4);
  EXPECT_EQ(d->windowTitle(), "Print (Page 1 of 4)");
  d->edtPagesWide->setText("2.6");
  EXPECT_EQ(d->PageCount(), 5) << "round (2.6 x 2)";
  EXPECT_EQ(d->ReadParams(true).Width, 2) << "stored as whole pages";
  d->edtPagesWide->setText("2");
  EXPECT_FALSE(d->btnPreviousPage->isVisible());
  EXPECT_TRUE(d->btnNextPage->isVisible());
  EXPECT_TRUE(d->edtPagesWide->isVisible());
  EXPECT_FALSE(d->edtWidth->isEnabled());
  // Three clicks from page 1 reach page 4, past the one row of pages the 3:2 image covers.
  for (int i = 0; i < 3; ++i) d->btnNextPage->click();
  EXPECT_EQ(d->windowTitle(), "Print (Page 4 of 4)");
  EXPECT_TRUE(d->btnPreviousPage->isVisible());
  EXPECT_FALSE(d->btnNextPage->isVisible());
  EXPECT_FALSE(d->PreviewBitmap().IsEmpty()) << "a blank page past the image is still a page";

  d->cmbPrintSize->setCurrentIndex(psFitToPage);  // back to one page
  // Leaving poster mode resets the shown page to the first and drops the page part of the title.
  EXPECT_EQ(d->ShownPage(), 0);
  EXPECT_EQ(d->windowTitle(), "Print");
  EXPECT_FALSE(d->edtPagesWide->isVisible());
}

TEST_F(PrintDialogTest, ThePreviewShowsThePageAsPrinted) {
  auto d = dialog(ieduInches);
  d->resize(700, 500);
  d->show();
  // Processes events for 20 ms so the shown dialog builds its preview before it is read.
  QTest::qWait(20);
  const TIEBitmap& page = d->PreviewBitmap();
  ASSERT_FALSE(page.IsEmpty());
  // The preview has the 8:10 shape of the page, so at() maps page inches to preview pixels by x /
  // 8 and y / 10.
  EXPECT_NEAR(double(page.Width()) / page.Height(), 0.8, 0.02);
  // Fit to page with 1 inch margins: the image spans 6 x 4 inches from (1, 3).
  const auto at = [&](double x, double y) {
    return page.GetPixels_ie24RGB(int(page.Width() * x / 8), int(page.Height() * y / 10));
  };
  // The fitted image spans x 1 to 7 and y 3 to 7, so (2.5, 4) lies in its top-left quadrant and
  // (5.5, 6) in its bottom-right one.
  EXPECT_EQ(at(2.5, 4), test::kTopLeft);
  EXPECT_EQ(at(5.5, 6), test::kBottomRight);
  EXPECT_EQ(at(4, 1.5), (TRGB{255, 255, 255})) << "above the image";
}

TEST_F(PrintDialogTest, OkStoresAndPrintsCancelDoesNeither) {
  io.DialogsMeasureUnit = ieduCm;
  // Scheduled first: the callback runs only once DoPrintPreviewDialog's dialog is the active modal
  // window, and clicking OK ends that call.
  test::whenModal<TfiePrnForm2>([](TfiePrnForm2* d) {
    d->cmbPrintSize->setCurrentIndex(psSpecifiedSize);
    d->edtWidth->setText("6");
    d->edtHeight->setText("6");
    d->btnOK->click();
  });
  EXPECT_TRUE(DoPrintPreviewDialog(io, iedtDialog, "job", false, {}, false, nullptr, choices()));
  EXPECT_EQ(io.PrintPreviewParams.Size, psSpecifiedSize);
  EXPECT_EQ(io.PrintPreviewParams.Width, 6);
  EXPECT_EQ(io.PrintPreviewParams.MarginTop, 1) << "kept as typed, in centimetres";
  EXPECT_EQ(printer->title, "job");
  EXPECT_EQ(printer->events, (std::vector<std::string>{"begin", "draw", "end"}));
  // 6 cm square with the aspect ratio kept: 2.362 x 1.575 inches centred inside 1 cm margins.
  const TIERect dest = printer->drawings.at(0).dest;
  // At 100 dpi the 2.3622 x 1.5748 inch image is 236 x 157 pixels. Across, 0.3937 + (7.2126 -
  // 2.3622) / 2 = 2.819 inches is pixel 281.9, which becomes 281. Down, 0.3937 + (9.2126 - 1.5748)
  // / 2 = 4.213 inches becomes 421.
  EXPECT_EQ(dest.Width(), 236);
  EXPECT_EQ(dest.Height(), 157);
  EXPECT_EQ(dest.Left, 281);
  EXPECT_EQ(dest.Top, 421);

  printer->events.clear();
  test::whenModal<TfiePrnForm2>([](TfiePrnForm2* d) {
    EXPECT_EQ(d->edtWidth->text(), "6") << "the last settings come back";
    d->Edit1->setText("2");
    d->btnCancel->click();
  });
  EXPECT_FALSE(DoPrintPreviewDialog(io, iedtDialog, "job", false, {}, false, nullptr, choices()));
  // Cancel keeps the stored top margin of 1 although 2 was typed, prints nothing and returns
  // false.
  EXPECT_EQ(io.PrintPreviewParams.MarginTop, 1);
  EXPECT_TRUE(printer->events.empty());
  EXPECT_EQ(io.PrintPreviewParams.DlgWidth, -1) << "the size was not changed";
}

TEST_F(PrintDialogTest, TheDialogSizeIsRememberedOnEveryClose) {
  io.PrintPreviewParams.DlgWidth = 640;
  io.PrintPreviewParams.DlgHeight = 460;
  test::whenModal<TfiePrnForm2>([](TfiePrnForm2* d) {
    // The stored 640 x 460 opens the dialog at that size.
    EXPECT_EQ(d->size(), QSize(640, 460));
    d->btnCancel->click();
  });
  DoPrintPreviewDialog(io, iedtDialog, {}, false, {}, false, nullptr, choices());
  EXPECT_EQ(io.PrintPreviewParams.DlgWidth, 640) << "a restored size differs from the first one";

  test::whenModal<TfiePrnForm2>([](TfiePrnForm2* d) {
    // A resize before Cancel is stored as well, so closing without printing still saves the size.
    d->resize(700, 480);
    d->btnCancel->click();
  });
  DoPrintPreviewDialog(io, iedtDialog, {}, false, {}, false, nullptr, choices());
  EXPECT_EQ(io.PrintPreviewParams.DlgWidth, 700);
  EXPECT_EQ(io.PrintPreviewParams.DlgHeight, 480);
}

// Each case sets all four margins and the mode, then presses OK. 4 + 4 inches fill the 8 inch
// width, 7 + 7 exceed it, and 0 pages across makes no poster. Each case shows one message, leaves
// the dialog unaccepted, prints nothing and keeps the stored margin of 1.
TEST_F(PrintDialogTest, SettingsThatCannotBePrintedAreRefused) {
  struct Case {
    const char* margin;
    TIOPrintPreviewSize size;
    const char* pages;
    QString message;
  } cases[] = {
      {"4", psFitToPage, "1", "The margins leave no room for the image on the page."},  // 8 - 4 - 4 = 0
      {"7", psNormal, "1", "The margins leave no room for the image on the page."},
      {"1", psMultiplePages, "0", "A poster needs at least one page across and one page down."},
  };
  for (const Case& c : cases) {
    messages.clear();
    auto d = dialog(ieduInches);
    for (TArrowEdit* e : {d->Edit1, d->Edit2, d->Edit3, d->Edit4}) e->setText(c.margin);
    d->cmbPrintSize->setCurrentIndex(c.size);
    d->edtPagesWide->setText(c.pages);
    d->btnOK->click();
    EXPECT_EQ(messages, QStringList{c.message}) << c.margin << " " << c.pages;
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_TRUE(printer->events.empty());
    EXPECT_EQ(io.PrintPreviewParams.MarginTop, 1) << "nothing stored";
  }
}

TEST_F(PrintDialogTest, AFailedPrintIsNotReportedAsPrinted) {
  // BeginDoc then fails; the dialog reports it and is not accepted.
  printer->refuseStart = true;
  auto d = dialog(ieduInches);
  d->btnOK->click();
  EXPECT_EQ(messages, QStringList{"The image could not be printed."});
  EXPECT_NE(d->result(), QDialog::Accepted);
}

TEST_F(PrintDialogTest, ThePrinterListChoosesWhereThePrintGoes) {
  auto other = std::make_shared<RecordingPrinter>(800, 1000, 100);
  std::vector<TPrinterChoice> list = choices();
  // The Abandoned factory returns no printer, so picking it leaves Other selected, and OK prints
  // there.
  list.push_back({"Abandoned", [] { return std::shared_ptr<TIEPrinter>(); }});
  list.push_back({"Other", [other] { return std::shared_ptr<TIEPrinter>(other); }});
  TfiePrnForm2 d(io, ieduInches, list, "job");
  EXPECT_EQ(d.cmbPrinter->count(), 3);
  d.cmbPrinter->setCurrentIndex(2);
  d.cmbPrinter->setCurrentIndex(1);  // opens nothing: the last printer stays chosen
  EXPECT_EQ(d.cmbPrinter->currentIndex(), 2);
  d.btnOK->click();
  EXPECT_TRUE(printer->events.empty());
  EXPECT_EQ(other->events, (std::vector<std::string>{"begin", "draw", "end"}));
}

TEST_F(PrintDialogTest, NoDialogForAnImageOfOnePixel) {
  TIEBitmap dot(1, 1, ie24RGB);
  TImageIO dotIO(&dot);
  // No whenModal is scheduled, so a dialog opening here would block the test; the call returns
  // false and nothing is printed.
  EXPECT_FALSE(DoPrintPreviewDialog(dotIO, iedtDialog, {}, false, {}, false, nullptr, choices()));
  EXPECT_TRUE(printer->events.empty());
}

TEST_F(PrintDialogTest, ChineseTexts) {
  // Set before the dialog is built; TearDown switches back.
  IEGlobalSettings().MsgLanguage = msChinese;
  auto d = dialog(ieduCm);
  d->SetCaption({});
  EXPECT_EQ(d->windowTitle(), QStringLiteral("打印"));
  EXPECT_EQ(d->btnOK->text(), QStringLiteral("确定"));
  EXPECT_EQ(d->btnSetup->text(), QStringLiteral("打印机设置..."));
  EXPECT_EQ(d->cmbPosition->itemText(0), QStringLiteral("左上角"));
  EXPECT_EQ(d->cmbPrintSize->itemText(5), QStringLiteral("海报"));
  EXPECT_EQ(d->grpMargins->title(), QStringLiteral(" 页边距 (cm) "));
  d->cmbPrintSize->setCurrentIndex(psMultiplePages);
  d->edtPagesWide->setText("2");
  EXPECT_EQ(d->windowTitle(), QStringLiteral("打印 (1的页面2)"));
}

}  // namespace
}  // namespace vm
