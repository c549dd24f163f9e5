/*
 * Tests PageArgsOf, which turns the print preview dialog's values into TPrintPageArgs: margins and
 * sizes typed in centimetres or inches become inches, and the position is split into a row and a
 * column. Sizes that were never given are held just above zero, and posters keep their page
 * counts, which PreviewPageCount multiplies. The last test feeds the result to PrintImage on a
 * RecordingPrinter and reads the drawn rectangles in device pixels.
 */
#include "print/page_args.h"

#include <gtest/gtest.h>

#include "print/print_image.h"
#include "print_fixture.h"
#include "recording_printer.h"

namespace vm {
namespace {

TEST(PageArgsOf, MarginsAndSizesBecomeInches) {
  struct Case {
    TIEDialogsMeasureUnit unit;
    double typed, inches;
  };
  // Both centimetre units divide by 2.54 (1 cm becomes 0.3937 inch), and both inch units pass
  // through as typed.
  const Case cases[] = {{ieduCm, 1, 0.3937}, {ieduSelectableDefCm, 2.54, 1}, {ieduInches, 1, 1},
                        {ieduSelectableDefInches, 0.5, 0.5}};
  for (const Case& c : cases) {
    TIOPrintPreviewParams params;
    params.MarginLeft = params.MarginTop = params.MarginRight = params.MarginBottom = c.typed;
    params.Size = psSpecifiedSize;
    params.Width = params.Height = c.typed;
    const TPrintPageArgs args = PageArgsOf(params, c.unit);
    for (double v : {args.MarginLeft, args.MarginTop, args.MarginRight, args.MarginBottom, args.SpecWidth, args.SpecHeight})
      EXPECT_NEAR(v, c.inches, 1e-4) << "unit " << c.unit;
  }
}

TEST(PageArgsOf, PositionSplitsIntoRowAndColumn) {
  const TIEVerticalPos rows[] = {ievpTop, ievpCenter, ievpBottom};
  const TIEHorizontalPos columns[] = {iehpLeft, iehpCenter, iehpRight};
  // Positions run in row-major order from ppTopLeft to ppBottomRight, so p / 3 is the row and p %
  // 3 the column. For example, 5 is the middle row, right column.
  for (int p = ppTopLeft; p <= ppBottomRight; ++p) {
    TIOPrintPreviewParams params;
    params.Position = TIOPrintPreviewPosition(p);
    const TPrintPageArgs args = PageArgsOf(params, ieduInches);
    EXPECT_EQ(args.VerticalPos, rows[p / 3]) << p;
    EXPECT_EQ(args.HorizontalPos, columns[p % 3]) << p;
  }
}

TEST(PageArgsOf, SizesWithoutValuesStayPositiveAndPostersCountPages) {
  TIOPrintPreviewParams params;  // Width and Height -1
  params.Size = psSpecifiedSize;
  TPrintPageArgs args = PageArgsOf(params, ieduCm);
  // Width and height of -1 come out as 0.001 inch, so the size stays positive.
  EXPECT_DOUBLE_EQ(args.SpecWidth, 0.001);
  EXPECT_DOUBLE_EQ(args.SpecHeight, 0.001);
  // A specified size prints on one page.
  EXPECT_EQ(PreviewPageCount(args), 1);

  params.Size = psMultiplePages;
  params.Width = 2;
  params.Height = 3;
  args = PageArgsOf(params, ieduCm);
  EXPECT_EQ(args.Size, iesMultiplePages);
  EXPECT_DOUBLE_EQ(args.SpecWidth, 2);
  EXPECT_DOUBLE_EQ(args.SpecHeight, 3);
  // A poster's page count is across times down: 2 × 3 = 6.
  EXPECT_EQ(PreviewPageCount(args), 6);
  args.SpecWidth = 0;
  // A poster with a width of 0 still counts as one page.
  EXPECT_EQ(PreviewPageCount(args), 1);
}

// 6 x 6 cm typed for "Specified size" with the ratio kept: a 300 x 200 image on a 100 dpi
// device prints 2.362 x 1.575 inches, the width limiting.
TEST(PageArgsOf, SpecifiedSizeInCentimetresPrints) {
  TIOPrintPreviewParams params;
  params.Size = psSpecifiedSize;
  params.Position = ppTopLeft;
  params.Width = params.Height = 6;
  TIEBitmap image = test::quadrantImage();
  TImageIO io(&image);
  // A device 800 × 1000 pixels at 100 dpi.
  test::RecordingPrinter device(800, 1000, 100);
  ASSERT_TRUE(PrintImage(io, device, "job", PageArgsOf(params, ieduCm)));
  ASSERT_FALSE(device.drawings.empty());
  const auto& first = device.drawings.front();
  // The 1 cm margin is 0.3937 inch, 39.37 pixels, drawn at 39.
  EXPECT_EQ(first.dest.Left, 39);  // 1 cm
  EXPECT_EQ(first.dest.Top, 39);
  // 6 cm is 2.362 inches, 236 pixels wide. The ratio of 300 × 200 makes the height 2.362 × 2/3 =
  // 1.575 inches, so the width is the side that limits.
  EXPECT_EQ(first.dest.Width(), 236);
  // The height runs from the first drawing's top to the last drawing's bottom, so it holds however
  // many pieces the image is drawn in: 157 pixels.
  EXPECT_EQ(device.drawings.back().dest.Bottom - first.dest.Top, 157);
}

}  // namespace
}  // namespace vm
