// Objects follow edits of the image's geometry: lines keep their ends on the same pixels,
// shapes their corners where the edit keeps them upright and their centres otherwise, text its
// size; and in a view, an undo turns the image and the objects back together.
#include <gtest/gtest.h>

#include "image/exception.h"
#include "support/test_support.h"
#include "vect/annotation_objects.h"
#include "vect/image_vect.h"
#include "vect/object_placement.h"
#include "../view/qt_app.h"

namespace vm {
namespace {

TIEVObject objectOf(TIEVObjectKind kind, int x1, int y1, int x2, int y2) {
  TIEVObject o;
  o.Kind = kind;
  o.x1 = x1, o.y1 = y1, o.x2 = x2, o.y2 = y2;
  return o;
}

// Applies one edit to one object on a 120 x 80 image. afterWidth and afterHeight are the image
// size after the edit; expected holds the object's x1, y1, x2, y2.
struct PlacementCase {
  const char* what;
  ImageGeometryEdit edit;
  int afterWidth, afterHeight;
  TIEVObject object;  // on an image of 120 x 80
  TRect expected;
};

TEST(ObjectPlacement, EachKindFollowsTheEditAsTheTableSays) {
  const TIERect crop{20, 10, 70, 60};
  // Turning clockwise maps (x, y) to (79 - y, x), so the box's rows 10 and 30 become columns 69
  // and 49, stored smallest first. The line keeps its end order instead: (40, 30) goes to (49,
  // 40). The memo moves only its centre, from (25, 20) to (59, 25), and keeps its 31 x 21 pixels.
  // The crop subtracts (20, 10), and the 45-degree box centred at (60, 40) lands at (71, 71),
  // still 11 x 11.
  const PlacementCase cases[] = {
      {"box, clockwise", {ImageGeometryEdit::Rotate, -90}, 80, 120, objectOf(iekBOX, 10, 10, 40, 30), {49, 10, 69, 40}},
      {"box, counter-clockwise", {ImageGeometryEdit::Rotate, 90}, 80, 120, objectOf(iekBOX, 10, 10, 40, 30), {10, 79, 30, 109}},
      {"box, half", {ImageGeometryEdit::Rotate, 180}, 120, 80, objectOf(iekBOX, 10, 10, 40, 30), {79, 49, 109, 69}},
      {"box, full turn", {ImageGeometryEdit::Rotate, 360}, 120, 80, objectOf(iekBOX, 10, 10, 40, 30), {10, 10, 40, 30}},
      {"line keeps its direction", {ImageGeometryEdit::Rotate, -90}, 80, 120, objectOf(iekLINE, 40, 30, 10, 10), {49, 40, 69, 10}},
      {"memo keeps its size", {ImageGeometryEdit::Rotate, -90}, 80, 120, objectOf(iekMEMO, 10, 10, 40, 30), {44, 15, 74, 35}},
      {"box, horizontal flip", {ImageGeometryEdit::FlipHorizontal}, 120, 80, objectOf(iekBOX, 10, 10, 40, 30), {79, 10, 109, 30}},
      {"line, vertical flip", {ImageGeometryEdit::FlipVertical}, 120, 80, objectOf(iekLINE, 10, 10, 40, 30), {10, 69, 40, 49}},
      {"box, crop", {ImageGeometryEdit::Crop, 0, crop}, 50, 50, objectOf(iekBOX, 30, 20, 40, 30), {10, 10, 20, 20}},
      {"box, half size", {ImageGeometryEdit::Resize}, 60, 40, objectOf(iekBOX, 10, 10, 41, 31), {5, 5, 20, 15}},
      // 45 degrees: the box cannot turn, its centre moves with the image's content.
      {"box, 45 degrees", {ImageGeometryEdit::Rotate, 45}, 142, 142, objectOf(iekBOX, 55, 35, 65, 45), {66, 66, 76, 76}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.what);
    AnnotationObjects objects;
    objects.add(c.object);
    // Only the objects are passed; the mapping is worked out from the sizes before and after.
    followImageEdit(objects, c.edit, 120, 80, c.afterWidth, c.afterHeight);
    const TIEVObject& o = *objects.Heap[0];
    EXPECT_EQ((TRect{o.x1, o.y1, o.x2, o.y2}), c.expected)
        << o.x1 << "," << o.y1 << " " << o.x2 << "," << o.y2;
  }
}

TEST(ObjectPlacement, PositionsStayWithinWhatTheFilesHold) {
  AnnotationObjects objects;
  // Scaled by 1000, ends at ±2^24 would land near ±1.7·10^10, so the result must stay within
  // ±2^24.
  objects.add(objectOf(iekLINE, -(1 << 24), 0, 1 << 24, 5));
  followImageEdit(objects, {ImageGeometryEdit::Resize}, 10, 10, 10000, 10);
  const TIEVObject& o = *objects.Heap[0];
  EXPECT_GE(o.x1, -(1 << 24));
  EXPECT_LE(o.x2, 1 << 24);
}

TEST(ObjectPlacement, AnUndoTurnsTheImageAndTheObjectsBack) {
  test::qtApp();
  TImageVect view;
  view.IEBitmap()->Assign(test::noiseBitmap(120, 80, ie24RGB));
  view.Update();
  const TIEBitmap before(view.Bitmap());
  const int box = view.AddNewObject(iekBOX, TRect{10, 10, 40, 30}, 0xFF0000);
  // EditGeometry runs the image edit passed as the callback and moves the objects with it, keeping
  // both in one undo state.
  view.EditGeometry({ImageGeometryEdit::Rotate, -90}, [&] { view.Proc().Rotate(-90); });
  EXPECT_EQ(view.IEBitmap()->Width(), 80);
  EXPECT_EQ(view.GetObjRect(box).Left, 49);
  EXPECT_EQ(view.Proc().UndoCount(), 1) << "one state holds the image and the objects";
  // Undo(true) restores the pixels and the box together, and Redo repeats both.
  view.Proc().Undo(true);
  EXPECT_TRUE(test::samePixels(before, view.Bitmap()));
  EXPECT_EQ(view.GetObjRect(box).Left, 10);
  view.Proc().Redo(true);
  EXPECT_EQ(view.IEBitmap()->Width(), 80);
  EXPECT_EQ(view.GetObjRect(box).Left, 49);

  // Without objects the edit keeps its own image state.
  view.RemoveAllObjects();
  const TIEBitmap turned(view.Bitmap());
  // With no objects left, the flip must still be undoable on its own.
  view.EditGeometry({ImageGeometryEdit::FlipHorizontal}, [&] { view.Proc().Flip(fdHorizontal); });
  EXPECT_FALSE(test::samePixels(turned, view.Bitmap()));
  view.Proc().Undo(true);
  EXPECT_TRUE(test::samePixels(turned, view.Bitmap()));
}

TEST(ObjectPlacement, AViewShowsTheObjectsOfTheDocumentItShows) {
  test::qtApp();
  TImageVect view;
  // Each Document keeps its own objects. Switching shows only those of the document set, so the
  // second document starts empty and the first returns with its single box.
  const std::shared_ptr<Document> first = view.document();
  view.AddNewObject(iekBOX, TRect{1, 1, 5, 5}, 0);
  EXPECT_TRUE(first->IsModified());
  view.setDocument(std::make_shared<Document>());
  EXPECT_EQ(view.ObjectsCount(), 0);
  view.AddNewObject(iekLINE, TRect{1, 1, 5, 5}, 0);
  view.AddNewObject(iekLINE, TRect{2, 2, 5, 5}, 0);
  view.setDocument(first);
  ASSERT_EQ(view.ObjectsCount(), 1);
  EXPECT_EQ(view.ObjKind(view.GetObjFromIndex(0)), iekBOX);
  EXPECT_THROW(view.ObjKind(1), EIEException) << "the other document's handles mean nothing here";
}

}  // namespace
}  // namespace vm
