// Object files through the I/O engine (onto an annotation view, or drawn into a bare bitmap),
// layers-and-objects files, and object undo.
#include <gtest/gtest.h>

#include "image/exception.h"
#include "io/image_io.h"
#include "support/test_support.h"
#include "vect_fixture.h"

namespace vm::test {
namespace {

class IevIOTest : public VectTest {
 protected:
  void SetUp() override {
    installObjectFileImport();
    // A solid red box, not antialiased at its edges, reaching column 29 and row 19.
    view.ObjAntialias = false;
    // The rectangle is inclusive at both ends, so the box covers columns 10..29 and rows 5..19,
    // and a canvas sized to the objects comes out 30 by 20 pixels.
    const int box = view.AddNewObject(iekBOX, TRect{10, 5, 29, 19}, 0x0000FF);
    view.SetObjBrushStyle(box, bsSolid);
    view.SetObjBrushColor(box, 0x0000FF);
    view.SetObjID(box, 11);
    // The line's corners are not in left-top order, and all of its coordinates stay within the
    // box's, so the box alone sets the extents.
    view.AddNewObject(iekLINE, TRect{20, 15, 2, 3}, 0x00FF00);
    // Asserting here stops the test at once if the file could not be written, so no test runs
    // against a file that is not there.
    ASSERT_TRUE(view.SaveToFileIEV(file));
  }
  // The scratch directory is declared before the path built from it, because members are
  // constructed in declaration order.
  ScratchDir dir;
  std::filesystem::path file = dir / "objects.iev";
};

// The ellipse added first must be replaced rather than kept: the count is 2 and handle 0 now
// carries the box's ID 11.
TEST_F(IevIOTest, LoadingOntoAnAnnotationViewPutsTheObjectsOnATransparentCanvas) {
  TImageVect target;
  target.AddNewObject(iekELLIPSE, TRect{0, 0, 5, 5}, 0);
  ASSERT_TRUE(target.IO().LoadFromFile(file, false)) << target.IO().LastError();
  EXPECT_EQ(2, target.ObjectsCount());
  EXPECT_EQ(11, target.ObjID(0));
  const TIEBitmap& canvas = target.Bitmap();
  // 30 is the box's last column, 29, plus one.
  ASSERT_EQ(30, canvas.Width()) << "up to the last column of the box";
  ASSERT_EQ(20, canvas.Height()) << "up to the last row of the box";
  // A white pixel inside the box shows that the objects are kept as objects and are not rendered
  // into the canvas.
  EXPECT_EQ((TRGB{255, 255, 255}), canvas.GetPixels(15, 10)) << "the objects are not drawn into it";
  // Bitmap() returns a const reference, so it is cast to reach AlphaChannel; every alpha value
  // must be 0 across the whole 30x20 canvas.
  TIEBitmap& alpha = *const_cast<TIEBitmap&>(canvas).AlphaChannel();
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) ASSERT_EQ(0, alpha.GetPixels_ie8(x, y)) << x << "," << y;
  EXPECT_EQ(ioIEV, target.IO().Params().FileType);
  EXPECT_EQ(file, target.IO().Params().FileName);
}

// Without an annotation view there is no object list to load into, so the objects end up as
// pixels.
TEST_F(IevIOTest, LoadingIntoABareBitmapDrawsTheObjectsIn) {
  TIEBitmap bitmap;
  TImageIO io(&bitmap);
  // With ioUnknown the format has to be detected, and the FileType check below confirms that IEV
  // was recognised.
  ASSERT_TRUE(io.LoadFromFile(file, ioUnknown)) << io.LastError();  // found by its content
  ASSERT_EQ(30, bitmap.Width());
  ASSERT_EQ(20, bitmap.Height());
  EXPECT_EQ((TRGB{0, 0, 255}), bitmap.GetPixels(20, 12)) << "inside the red box";
  // (29,19) is the box's inclusive bottom-right corner and also the last pixel of the 30x20
  // bitmap.
  EXPECT_EQ((TRGB{0, 0, 255}), bitmap.GetPixels(29, 19)) << "its last pixel";
  EXPECT_EQ(ioIEV, io.Params().FileType);
}

// A box 1<<24 = 16777216 pixels on each side saves fine, but loading must fail before anything in
// the target is replaced.
TEST_F(IevIOTest, ExtentsBeyondThePixelBudgetFailAndChangeNothing) {
  TImageVect huge;
  huge.AddNewObject(iekBOX, TRect{0, 0, 1 << 24, 1 << 24}, 0);
  ASSERT_TRUE(huge.SaveToFileIEV(dir / "huge.iev"));
  TImageVect target;
  target.AddNewObject(iekELLIPSE, TRect{0, 0, 5, 5}, 0);
  EXPECT_FALSE(target.IO().LoadFromFile(dir / "huge.iev", ioIEV));
  EXPECT_EQ(1, target.ObjectsCount());
  EXPECT_EQ(iekELLIPSE, target.ObjKind(0));
  EXPECT_EQ(1, target.Bitmap().Width()) << "the image is not replaced either";
}

// Only a path is given, so the .iev extension chooses the format, and Params().FileType records
// the choice.
TEST_F(IevIOTest, TheEngineSavesObjectFilesFromItsAnnotationViewOnly) {
  TImageVect target;
  ASSERT_TRUE(view.IO().SaveToFile(dir / "again.iev")) << view.IO().LastError();
  EXPECT_EQ(ioIEV, view.IO().Params().FileType);
  ASSERT_TRUE(target.LoadFromFileIEV(dir / "again.iev"));
  EXPECT_EQ(2, target.ObjectsCount());

  TIEBitmap bitmap;
  bitmap.Allocate(4, 4, ie24RGB);
  TImageIO bare(&bitmap);
  // An engine over a bare bitmap has no objects to write: the save fails, sets an error message
  // and creates no file.
  EXPECT_FALSE(bare.SaveToFile(dir / "bare.iev"));
  EXPECT_FALSE(bare.LastError().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "bare.iev"));
}

TEST_F(IevIOTest, LayersAndObjectsKeepTheImageAndTheObjects) {
  TIEBitmap image = noiseBitmap(7, 5, ie24RGB);
  view.IEBitmap()->Assign(image);
  // The .all file keeps both the bitmap and the objects; the reload below checks both, and
  // FileType is then ioALL.
  ASSERT_TRUE(view.IO().SaveToFile(dir / "both.all")) << view.IO().LastError();
  TImageVect target;
  ASSERT_TRUE(target.IO().LoadFromFile(dir / "both.all", false)) << target.IO().LastError();
  EXPECT_TRUE(sameColours(image, target.Bitmap()));
  EXPECT_EQ(2, target.ObjectsCount());
  EXPECT_EQ(ioALL, target.IO().Params().FileType);

  // A file cut inside its objects changes neither the image nor the objects.
  std::vector<uint8_t> bytes = readFile(dir / "both.all");
  bytes.resize(bytes.size() - 3);
  writeFile(dir / "cut.all", bytes);
  TImageVect untouched;
  untouched.AddNewObject(iekELLIPSE, TRect{0, 0, 5, 5}, 0);
  // The load must fail as a whole: the untouched view keeps its one ellipse and its 1-pixel-wide
  // bitmap.
  EXPECT_FALSE(untouched.LoadFromFileAll(dir / "cut.all"));
  EXPECT_EQ(1, untouched.ObjectsCount());
  EXPECT_EQ(1, untouched.Bitmap().Width());
}

TEST_F(IevIOTest, RemovingWithAutoUndoCanBeUndone) {
  // With auto undo on, the removal saves a state, and a single Undo returns to it: the two fixture
  // objects in their old drawing order, without the ellipse added afterwards.
  view.ObjAutoUndo = true;
  view.RemoveAllObjects();
  EXPECT_EQ(0, view.ObjectsCount());
  view.AddNewObject(iekELLIPSE, TRect{0, 0, 5, 5}, 0);
  view.Proc().Undo();
  ASSERT_EQ(2, view.ObjectsCount());
  EXPECT_EQ(11, view.ObjID(view.GetObjFromIndex(0)));
  EXPECT_EQ(iekLINE, view.ObjKind(view.GetObjFromIndex(1)));

  // Removing a single object also saves a state while auto undo is on.
  view.RemoveObject(view.GetObjFromIndex(0));
  EXPECT_EQ(1, view.ObjectsCount());
  view.Proc().Undo();
  EXPECT_EQ(2, view.ObjectsCount());
}

TEST_F(IevIOTest, AnObjectsAndLayersStateBringsBackTheImageAndTheObjects) {
  const TIEBitmap image = noiseBitmap(6, 4, ie24RGB);
  view.IEBitmap()->Assign(image);
  // This state holds both the 6x4 image and the objects. After the image is shrunk to 3x3 and
  // every object is removed, one Undo brings both back.
  view.Proc().SaveUndo(ieuObjectsAndLayers, true);
  view.IEBitmap()->Allocate(3, 3, ie24RGB);
  view.RemoveAllObjects();
  view.Proc().Undo();
  EXPECT_TRUE(sameColours(image, view.Bitmap()));
  EXPECT_EQ(2, view.ObjectsCount());
}

TEST_F(IevIOTest, TheTemplateKeepsItsPictureThroughALoad) {
  // The template's bitmap must survive a load that replaces every object. It is compared with a
  // second noiseBitmap of the same size, so the check relies on noiseBitmap giving equal pixels
  // for equal sizes.
  view.SetObjBitmap(TImageVect::kTemplate, noiseBitmap(3, 3, ie24RGB));
  ASSERT_TRUE(view.LoadFromFileIEV(file));
  ASSERT_NE(nullptr, view.ObjBitmap(TImageVect::kTemplate));
  EXPECT_TRUE(sameColours(noiseBitmap(3, 3, ie24RGB), *view.ObjBitmap(TImageVect::kTemplate)));
}

TEST_F(IevIOTest, WithoutAutoUndoRemovingSavesNoState) {
  view.RemoveAllObjects();
  // Auto undo was never switched on, so the removal leaves the undo count at zero.
  EXPECT_EQ(0, view.Proc().UndoCount());
}

}  // namespace
}  // namespace vm::test
