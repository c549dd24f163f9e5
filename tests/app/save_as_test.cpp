// Saving the shown image with its annotations: the file has them, the view keeps its pixels,
// its objects and its undo history on every path. ImageMagick reads the files back.
#include <gtest/gtest.h>

#include "app/save_as.h"
#include "io/image_io.h"
#include "support/test_support.h"
#include "vect/image_vect.h"
#include "view/qt_app.h"

namespace vm {
namespace {

constexpr TColor kRed = makeColor(255, 0, 0);
constexpr TColor kWhite = makeColor(255, 255, 255);

class SaveAsTest : public ::testing::Test {
 protected:
  SaveAsTest() {
    view.IEBitmap()->Allocate(60, 40, ie24RGB);
    view.IEBitmap()->Fill(kWhite);
    view.Update();
    const int box = view.AddNewObject(iekBOX, {10, 10, 30, 20}, kRed);
    view.SetObjBrushStyle(box, bsSolid);
    view.SetObjBrushColor(box, kRed);
    view.Proc().SaveUndo(ieuImage);  // an earlier edit's state: it must stay undoable
  }
  void expectViewUntouched() {
    EXPECT_EQ(rgbToColor(view.IEBitmap()->GetPixels(20, 15)), kWhite) << "the view's pixels";
    EXPECT_EQ(view.ObjectsCount(), 1) << "the objects stay objects";
    EXPECT_EQ(view.Proc().UndoCount(), 1) << "the undo history";
  }
  // ImageMagick's colour of pixel (x, y), as r, g, b.
  std::vector<uint8_t> pixelOf(const std::filesystem::path& file, int x, int y) {
    const std::vector<uint8_t> rgb = test::imageMagickRGB(file);
    if (rgb.size() < size_t(60 * 40 * 3)) return {};
    const size_t at = size_t(y * 60 + x) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
  }

  struct AppFirst {
    AppFirst() { test::qtApp(); }
  } app;  // the application exists before the view is made
  TImageVect view;
  test::ScratchDir dir;
};

TEST_F(SaveAsTest, TheFileHasTheAnnotationsInTheFormatOfItsExtension) {
  for (const char* name : {"out.png", "out.bmp", "out.tif", "out.pcx", "out.tga", "out.ppm", "out.gif"}) {
    const auto file = dir / name;
    const SaveAsResult r = saveWithAnnotations(view, file);
    ASSERT_EQ(r.outcome, SaveAsResult::Saved) << name << ": " << r.error;
    EXPECT_EQ(pixelOf(file, 20, 15), (std::vector<uint8_t>{255, 0, 0})) << name << ": the box is in the file";
    EXPECT_EQ(pixelOf(file, 5, 5), (std::vector<uint8_t>{255, 255, 255})) << name;
    expectViewUntouched();
  }
  const auto jpeg = dir / "out.jpg";
  ASSERT_EQ(saveWithAnnotations(view, jpeg).outcome, SaveAsResult::Saved);
  const std::vector<uint8_t> p = pixelOf(jpeg, 20, 15);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_GT(p[0], 200);
  EXPECT_LT(p[1], 60);
}

TEST_F(SaveAsTest, AFailedWriteOrAFormatWithoutWriterLeavesEverythingAsItWas) {
  const SaveAsResult failed = saveWithAnnotations(view, dir / "missing-folder" / "out.png");
  EXPECT_EQ(failed.outcome, SaveAsResult::WriteFailed);
  EXPECT_FALSE(failed.error.empty());
  expectViewUntouched();

  for (const char* name : {"out.wmf", "out.xyz", "noextension"}) {
    EXPECT_EQ(saveWithAnnotations(view, dir / name).outcome, SaveAsResult::NoWriter) << name;
    EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  }
  expectViewUntouched();
}

}  // namespace
}  // namespace vm
