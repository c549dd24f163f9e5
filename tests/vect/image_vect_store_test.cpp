// The object store: stable handles, invalid handles, removal, drawing order and repaints.
#include <gtest/gtest.h>

#include <climits>

#include "image/exception.h"
#include "vect_fixture.h"

namespace vm::test {
namespace {

using StoreTest = VectTest;

TEST_F(StoreTest, HandlesStayStableAndOnlyTheLastSlotLeavesTheHeap) {
  const int h0 = addBox(10), h1 = addBox(11), h2 = addBox(12);
  ASSERT_EQ((std::vector<int>{0, 1, 2}), (std::vector<int>{h0, h1, h2}));
  // The removal leaves a hole in the heap so that 0 and 2 keep their handles, while the drawing
  // order closes up: index 1 is now handle 2.
  view.RemoveObject(h1);
  EXPECT_EQ(10, view.ObjID(0));
  EXPECT_EQ(12, view.ObjID(2));
  EXPECT_EQ(2, view.ObjectsCount());
  EXPECT_EQ(2, view.GetObjFromIndex(1));
  // Freeing the last slot shrinks the heap, so the next add gets handle 2 again; -2 names the last
  // added object.
  view.RemoveObject(h2);
  EXPECT_EQ(2, addBox(13));  // the freed last slot is used again
  EXPECT_THROW(view.ObjID(1), EIEException);  // the hole stays unused
  EXPECT_EQ(13, view.ObjID(-2));
}

TEST_F(StoreTest, OrderLookupsAnswerMinusOneOutsideTheirRange) {
  const int h0 = addBox(1), h1 = addBox(2);
  EXPECT_EQ(h1, view.GetObjFromIndex(1));
  EXPECT_EQ(1, view.GetIndexFromObj(h1));
  // -2 resolves to the last added object, h1, at index 1.
  EXPECT_EQ(1, view.GetIndexFromObj(-2));
  for (int idx : {-1, 2, INT_MIN, INT_MAX}) EXPECT_EQ(-1, view.GetObjFromIndex(idx)) << idx;
  view.RemoveObject(h0);
  // A removed handle and negative values without a meaning answer -1 instead of raising.
  for (int h : {h0, -1, -3, 5, INT_MIN}) EXPECT_EQ(-1, view.GetIndexFromObj(h)) << h;
}

// Every handle that names no live object: values past the heap, negative values without a
// meaning, and a slot freed by removal. Each operation raises and leaves everything as it was.
class InvalidHandleTest : public VectTest, public ::testing::WithParamInterface<int> {};

TEST_P(InvalidHandleTest, RaisesAndChangesNothing) {
  for (int id = 0; id < 5; ++id) addBox(id);
  view.RemoveObject(1);  // heap: 0, a hole, 2, 3, 4
  view.AddSelObject(0);
  const int bad = GetParam();
  // These values are taken before any failing call, so the checks at the end can prove nothing
  // changed.
  const int updatesBefore = view.updates;
  const int countBefore = view.ObjectsCount();
  const TColor penBefore = view.ObjPenColor(0);

  auto expectInvalid = [&](auto&& op, const char* what) {
    try {
      op();
      ADD_FAILURE() << what << " accepted handle " << bad;
    } catch (const EIEException& e) {
      // Each call must raise EIEException with exactly this message.
      EXPECT_STREQ("Invalid object index", e.what()) << what;
    }
  };
  expectInvalid([&] { view.ObjPenColor(bad); }, "ObjPenColor");
  expectInvalid([&] { view.SetObjPenColor(bad, 0x123456); }, "SetObjPenColor");
  expectInvalid([&] { view.SetObjText(bad, QStringLiteral("x")); }, "SetObjText");
  expectInvalid([&] { view.SetObjFont(bad, TIEFont{}); }, "SetObjFont");
  expectInvalid([&] { view.GetObjRect(bad); }, "GetObjRect");
  expectInvalid([&] { view.RemoveObject(bad); }, "RemoveObject");
  expectInvalid([&] { view.AddSelObject(bad); }, "AddSelObject");
  expectInvalid([&] { view.UnSelObject(bad); }, "UnSelObject");
  expectInvalid([&] { view.SetObjFrontOf(bad, 0); }, "SetObjFrontOf");
  expectInvalid([&] { view.SetObjBackTo(0, bad); }, "SetObjBackTo ref");
  // IsSelObject answers false for a bad handle instead of raising.
  EXPECT_FALSE(view.IsSelObject(bad));

  EXPECT_EQ(updatesBefore, view.updates);
  EXPECT_EQ(countBefore, view.ObjectsCount());
  EXPECT_EQ(1, view.SelObjectsCount());
  for (int i = 0; i < view.ObjectsCount(); ++i) EXPECT_EQ(penBefore, view.ObjPenColor(view.GetObjFromIndex(i)));
}

// -1, -2 and -9 are left out of the list because they name the template, the last added object and
// all selected objects.
INSTANTIATE_TEST_SUITE_P(Handles, InvalidHandleTest,
                         ::testing::Values(1 /* removed slot */, 5 /* heap count */, 6, INT_MAX, -3, -4, -5, -7, -8,
                                           -10, INT_MIN));

TEST_F(StoreTest, LastAddedOnAnEmptyOrEmptiedHeapRaises) {
  // -2 on an empty heap has nothing to name, so it raises.
  EXPECT_THROW(view.ObjPenColor(-2), EIEException);
  EXPECT_THROW(view.RemoveObject(-2), EIEException);
  addBox(0);
  addBox(1);
  view.RemoveAllObjects();
  EXPECT_THROW(view.SetObjPenColor(-2, 0), EIEException);
  // RemoveAllObjects empties the heap, so the next handle is 0 again.
  EXPECT_EQ(0, addBox(2));
}

TEST_F(StoreTest, TheTemplateCannotBeRemovedOrSelected) {
  // -1 names the template, which is neither removed nor selected.
  EXPECT_THROW(view.RemoveObject(-1), EIEException);
  EXPECT_THROW(view.AddSelObject(-1), EIEException);
}

// Setters on the template change the next object only; on an object they repaint.
TEST_F(StoreTest, SettersRepaintExceptOnTheTemplate) {
  const int h = addBox(0);
  const std::vector<std::pair<const char*, std::function<void(int)>>> setters = {
      {"PenColor", [&](int x) { view.SetObjPenColor(x, 0x0000FF); }},
      {"BrushStyle", [&](int x) { view.SetObjBrushStyle(x, bsSolid); }},
      {"Text", [&](int x) { view.SetObjText(x, QStringLiteral("t")); }},
      {"Font", [&](int x) { view.SetObjFont(x, TIEFont{QStringLiteral("Arial"), -11, {}, 0}); }},
      {"FontHeight", [&](int x) { view.SetObjFontHeight(x, -20); }},
      {"Kind", [&](int x) { view.SetObjKind(x, iekELLIPSE); }},
      {"Rect", [&](int x) { view.SetObjRect(x, TRect{1, 2, 3, 4}); }},
      {"Width", [&](int x) { view.SetObjWidth(x, 9); }},
      {"UserDataLength", [&](int x) { view.SetObjUserDataLength(x, 4); }},
  };
  // updates counts repaints: each setter must repaint once on the object and not at all on the
  // template.
  for (const auto& [name, set] : setters) {
    view.updates = 0;
    set(-1);
    EXPECT_EQ(0, view.updates) << name;
    set(h);
    EXPECT_EQ(1, view.updates) << name;
  }
}

TEST_F(StoreTest, AddingAndRemovingRaiseVectorialChangedAndRepaint) {
  int changes = 0;
  // Each add and each removal raises the event with the view as sender; RemoveAllObjects raises it
  // once.
  view.OnVectorialChanged = [&](void* sender) {
    EXPECT_EQ(&view, sender);
    ++changes;
  };
  view.updates = 0;
  const int h = addBox(0);
  addBox(1);
  EXPECT_EQ(2, changes);
  EXPECT_EQ(2, view.updates);
  view.RemoveObject(h);
  EXPECT_EQ(3, changes);
  view.RemoveAllObjects();
  EXPECT_EQ(4, changes);
  EXPECT_EQ(0, view.ObjectsCount());
}

TEST_F(StoreTest, RemovingAllSelectedRemovesExactlyThem) {
  for (int id = 0; id < 4; ++id) addBox(id);
  view.AddSelObject(3);
  view.AddSelObject(1);
  // -9 removes both selected objects, empties the selection and leaves holes at handles 1 and 3.
  view.RemoveObject(-9);
  EXPECT_EQ(0, view.SelObjectsCount());
  EXPECT_EQ(2, view.ObjectsCount());
  EXPECT_EQ(0, view.GetObjFromIndex(0));
  EXPECT_EQ(2, view.GetObjFromIndex(1));
  EXPECT_THROW(view.ObjID(1), EIEException);
  EXPECT_THROW(view.ObjID(3), EIEException);
}

// Lists handles by drawing index, the first drawn first.
std::vector<int> drawingOrder(const TImageVect& view) {
  std::vector<int> order;
  for (int i = 0; i < view.ObjectsCount(); ++i) order.push_back(view.GetObjFromIndex(i));
  return order;
}

TEST_F(StoreTest, FrontOfAndBackToMoveInTheDrawingOrder) {
  for (int id = 0; id < 5; ++id) addBox(id);
  // FrontOf puts 0 just after 3; BackTo below puts 4 just before 1.
  view.SetObjFrontOf(0, 3);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 0, 4}), drawingOrder(view));
  view.SetObjBackTo(4, 1);
  EXPECT_EQ((std::vector<int>{4, 1, 2, 3, 0}), drawingOrder(view));
  view.SetObjFrontOf(2, 2);  // onto itself: nothing moves
  EXPECT_EQ((std::vector<int>{4, 1, 2, 3, 0}), drawingOrder(view));
  // All selected move as a block that keeps its own stacking.
  view.AddSelObject(0);
  view.AddSelObject(4);
  // From 4,1,2,3,0 the selected 4 and 0 move together in front of 2, keeping 4 before 0:
  // 1,2,4,0,3. Moving the block back to 1 then gives 4,0,1,2,3.
  view.SetObjFrontOf(-9, 2);
  EXPECT_EQ((std::vector<int>{1, 2, 4, 0, 3}), drawingOrder(view));
  view.SetObjBackTo(-9, 1);
  EXPECT_EQ((std::vector<int>{4, 0, 1, 2, 3}), drawingOrder(view));
}

}  // namespace
}  // namespace vm::test
